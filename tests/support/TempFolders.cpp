/*
 * Gives a test its own folder tree and points the KELVADOR_ environment variables at it, then
 * names the application and resets the log, so the folders are in place before the log starts
 * anew. The destructor goes back to the earlier working directory and removes the tree.
 */
#include "TempFolders.h"

#include "platform/cp_log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolders::TempFolders()
{
    fs::path parent = fs::temp_directory_path();
    const char* outer = getenv("KELVADOR_TEST_ROOT");
    // A death-test child nests its root in the outer one, so removing that clears it even if the
    // child dies before its destructor.
    if (getenv("KELVADOR_TEST_DEATH_CHILD") && outer && fs::is_directory(outer))
        parent = outer;
    std::string pattern = (parent / "kelvador-test-XXXXXX").string();
    root = mkdtemp(pattern.data());
    setenv("KELVADOR_TEST_ROOT", root.c_str(), 1);
    fs::create_directories(root + "/save");
    fs::create_directories(root + "/temp");
    fs::create_directories(root + "/data");
    setenv("KELVADOR_SAVE_DIR", (root + "/save").c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (root + "/temp").c_str(), 1);
    setenv("KELVADOR_DATA", (root + "/data").c_str(), 1);
    previousCwd = fs::current_path().string();
    cp_setAppName("Kelvador Test");
    cp_resetLogForNewRun();
}

TempFolders::~TempFolders()
{
    std::error_code ec;
    // The error_code forms keep a failure here from throwing out of the destructor.
    fs::current_path(previousCwd, ec);
    cp_setAppName("");
    fs::remove_all(root, ec);
}

void writeTextFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readTextFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

#include "installArchive.h"

#include "core/Translator.h"
#include "core/formats/Tar.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "zoom/model/DocumentBudget.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The documents of a content folder (the bulletin, its badge, the catalogue) and its
// translations are read only up to their readers' sizes (DocumentBudget.h, Translator.h): an
// archive that holds a larger one is no content of ours, and a small download cannot unpack
// into one.
uint64_t contentEntryLimit(const char* name)
{
    const std::string_view entry = name;
    if (entry.ends_with(".xml"))
        return DocumentBudget::kBytes;
    if (entry.ends_with(".tr"))
        return Translator::kMaxFileBytes;
    if (entry.ends_with(".csv"))
        return Translator::kMaxTableBytes;
    return kContentMaxBytes;
}

fs::path stagingOf(const fs::path& live)
{
    return fs::path(live.string() + ".staging");
}

fs::path asideOf(const fs::path& live)
{
    return fs::path(live.string() + ".old");
}

// Through the game's own reader and writer, which never wait on a pipe put in either place.
bool copyFile(const std::string& from, const std::string& to)
{
    std::vector<char> bytes;
    return cp_readFile(from.c_str(), bytes, size_t(kContentMaxBytes)) && cp_writeFileAtomic(to.c_str(), bytes.data(), bytes.size());
}

// The files of the live folder that the archive did not bring stay: an archive replaces files
// of the same name and deletes nothing. Hard links where the file system allows, copies else.
bool carryOver(const fs::path& live, const fs::path& staging)
{
    std::error_code ec;
    if (!fs::is_directory(live, ec))
        return true;
    for (auto it = fs::recursive_directory_iterator(live, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = staging / fs::relative(it->path(), live, ec);
        if (ec)
            return false;
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_directory(status)) {
            if (!fs::is_directory(target))
                fs::create_directories(target, ec);
        } else if (fs::is_regular_file(status) && !fs::exists(fs::symlink_status(target))) {
            fs::create_hard_link(it->path(), target, ec);
            if (ec) {
                ec.clear();
                if (!copyFile(it->path().string(), target.string()))
                    return false;
            }
        }
        if (ec)
            return false;
    }
    return !ec;
}

} // namespace

void recoverContentFolder(const std::string& liveFolder)
{
    const fs::path live = liveFolder;
    std::error_code ec;
    fs::remove_all(stagingOf(live), ec);
    if (!fs::exists(live, ec) && fs::is_directory(asideOf(live), ec)) {
        fs::rename(asideOf(live), live, ec);
        cp_log("Downloads: %s restored after an interrupted install\n", live.filename().c_str());
    }
    fs::remove_all(asideOf(live), ec);
}

bool installContentArchive(const void* data, size_t size, const std::string& liveFolder,
                           const std::atomic<bool>* cancel)
{
    recoverContentFolder(liveFolder);
    const fs::path live = liveFolder;
    const fs::path staging = stagingOf(live);
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec) {
        cp_log("Downloads: no staging folder for %s: %s\n", live.filename().c_str(), ec.message().c_str());
        return false;
    }

    Tar::archive archive(data, size, true);
    archive.set_limits({kContentMaxBytes, kContentMaxEntries, cancel, contentEntryLimit});
    const bool unpacked = archive.untar((staging.string() + "/").c_str());
    if (!unpacked || (cancel && cancel->load()) || !carryOver(live, staging)) {
        cp_log("Downloads: the archive for %s was not installed; the folder is unchanged\n", live.filename().c_str());
        fs::remove_all(staging, ec);
        return false;
    }

    // Two renames: should the process end between them, recoverContentFolder puts the old
    // folder back.
    if (fs::exists(live, ec))
        fs::rename(live, asideOf(live), ec);
    if (!ec)
        fs::rename(staging, live, ec);
    if (ec) {
        cp_log("Downloads: %s could not be replaced: %s\n", live.filename().c_str(), ec.message().c_str());
        recoverContentFolder(liveFolder);
        return false;
    }
    fs::remove_all(asideOf(live), ec);
    return true;
}

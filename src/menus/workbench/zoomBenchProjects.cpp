/*
 * Builds a new workbench project by copying the files of a template folder, and installs the demo
 * folder through a directory copy. A project goes through in one pass: the name is checked, the
 * folder is made, then each template file is read whole into memory, changed if its stem is
 * "template", and written out. Failures go to the caller's printer; one bad file is reported and
 * skipped, while a refused name or a folder that cannot be made ends the command before anything
 * is copied.
 */
#include "zoomBenchProjects.h"

#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <cstdio>
#include <strings.h>

namespace {

// A template file is copied whole; this much is plenty for a layout, a script or a note.
constexpr size_t kMaxTemplateFile = size_t(4) << 20;

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a name that itself contains the word does
    // not loop: "template" replaced by "template2" at 0 continues at 9. The searched text must not
    // be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// false: could not open (opened = false) or could not read all.
bool readWhole(const std::string& path, std::string& content, bool& opened)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    opened = file != nullptr;
    if (!file)
        return false;
    char chunk[4096];
    size_t count = 0;
    bool whole = true;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Exactly 4 MiB still passes; one byte more stops the read, leaving a partial text that
        // the caller must discard.
        if (content.size() + count > kMaxTemplateFile) {
            whole = false;
            break;
        }
        content.append(chunk, count);
    }
    // A count of 0 ends the loop at the end of the file and on a read error alike; only ferror
    // tells them apart.
    whole = whole && !std::ferror(file);
    std::fclose(file);
    return whole;
}

} // namespace

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == ':' || path.back() == '\\');
}

bool isPlainProjectName(const std::string& name)
{
    // The ".." test looks anywhere in the name, so "a..b" is refused as well.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

void createBenchProject(const std::string& name, int pathKind, const std::string& workFolder,
                        const std::string& templateFolder, const BenchPrinter& print)
{
    if (!isPlainProjectName(name)) {
        cp_log("ZoomBench: the project name \"%s\" is not a plain folder name; refused\n", name.c_str());
        print("Project names may not hold path separators or \"..\".\n");
        return;
    }
    const std::string folder = cp_path(workFolder.c_str());
    if (!makeSystemDirectory(name.c_str(), pathKind, folder.c_str())) {
        print("Can not create directory for the new project.\n");
        return;
    }
    print("Created '" + name + "' directory\n");
    // A separator is added only where the work folder lacks one: "work" and "demo" give
    // "work\demo", "work/" gives "work/demo".
    const std::string relative = workFolder + (endsWithSeparator(workFolder) ? "" : "\\") + name;
    const std::string projectFolder = cp_getSystemPath(pathKind, cp_path(relative.c_str()).c_str());
    CP_DIR* dir = cp_opendir(cp_path(templateFolder.c_str()).c_str());
    if (!dir)
        return;
    int copied = 0;
    while (CP_DIRENT* entry = cp_readdir(dir)) {
        if (cp_isDirEntry(entry))
            continue;
        const std::string source = cp_path((templateFolder + "\\" + entry->name).c_str());
        std::string content;
        bool opened = false;
        if (!readWhole(source, content, opened)) {
            print((opened ? "Can not read file: " : "Can not open file to read: ") + source + "\n");
            continue;
        }
        std::string destination;
        // The stem matches in any case, but the replacement in the text is case-sensitive:
        // "Template" inside a file stays. The extension is appended directly, so it has to bring
        // its own dot.
        if (strcasecmp(getFileStem(entry->name).c_str(), "template") == 0) {
            destination = projectFolder + "\\" + name + getFileExtension(entry->name);
            content = replaceAll(content, "template", name);
        } else {
            destination = projectFolder + "\\" + entry->name;
        }
        destination = cp_path(destination.c_str());
        FILE* out = cp_fopenForWriting(destination.c_str(), "wb");
        if (!out) {
            print("Can not open file to write: " + destination + "\n");
            continue;
        }
        const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
        // Buffered data may reach the disk only at the close, so a full disk can show up here. The
        // close runs even after a short write, and such a file is not counted.
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed) {
            print("Can not write to file: " + destination + "\n");
            continue;
        }
        ++copied;
    }
    cp_closedir(dir);
    print("Copied " + std::to_string(copied) + " files successfully\n");
}

void installBenchDemos(const std::string& workPath, const std::string& demoFolder, const std::string& demoText,
                       const BenchPrinter& print)
{
    if (copyDirectory(true, cp_path(demoFolder.c_str()).c_str(), workPath.c_str()))
        print("Demo projects copied to: " + workPath + "\n");
    else
        print("Error copying '" + demoText + "' directory.\n");
}

// The screenshot export's device list ("exportscreenshots.csv"). Properties: every line either
// gives a device or is refused; a device has a name that stays inside the export folder; the
// list is ordered without repeats and always holds the entry with the empty name.
#include "common/commonScreenshots.h"
#include "core/pathnames.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzFolders().Data("exportscreenshots.csv");
    writeFuzzFile(path, text);
    readCommonExportScreenshotsList(path.c_str());
    const std::set<CommonExportDevice>& devices = getCommonExportDevices();
    fuzzRequire(!devices.empty() && devices.begin()->name.empty(), "the empty name is always listed");
    for (const CommonExportDevice& d : devices)
        fuzzRequire(d.name.empty() || isContainedPath(d.name.c_str()), "names stay inside the export folder");
    fuzzRequire(devices.size() <= size_t(std::count(text.begin(), text.end(), '\n')) + 2, "a device a line at most");
    return 0;
}

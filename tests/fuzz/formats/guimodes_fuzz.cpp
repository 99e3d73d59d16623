// The GUI-modes file ("gui.tm"): an input is the plain XML, scrambled here as the build does.
// Properties: the modes are at most the elements of the file; every mode has its texts;
// selecting modes keeps the current one in range; file names copied into buffers of every
// small size end inside them.
#include "core/GuiTransformer.h"
#include "core/formats/descramble.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string scrambled(reinterpret_cast<const char*>(data), size);
    scrambleBuffer(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size());
    const std::string path = fuzzFolders().Data("gui.tm");
    writeFuzzFile(path, scrambled);

    GuiTransformer gui;
    for (const char* filter : {static_cast<const char*>(nullptr), "mb", " mb  tv "}) {
        if (!gui.Load(path.c_str(), filter)) {
            fuzzRequire(gui.GetModeCount() == 0, "a file that does not load lists no mode");
            continue;
        }
        const int modes = gui.GetModeCount();
        fuzzRequire(modes <= int(std::count(data, data + size, '<')), "a mode for each element at most");
        for (int i = -1; i <= modes; ++i) {
            fuzzRequire(gui.GetModeKey(i) && gui.GetModeName(i) && gui.GetModeNameUTF8(i) &&
                            gui.GetModeAbbreviation(i) && gui.GetModeDescription(i),
                        "every mode has its texts");
            fuzzRequire(gui.SetMode(i, true) == (i >= 0 && i < modes), "only modes in range are selected");
            fuzzRequire(gui.GetCurrentMode() >= 0 && (modes == 0 || gui.GetCurrentMode() < modes),
                        "the current mode stays in range");
            for (int bufferSize = 1; bufferSize <= 8; ++bufferSize) {
                char buffer[8];
                std::memset(buffer, 'x', sizeof buffer);
                gui.TransformFilenameInto("zoom\\default.xml", buffer, bufferSize);
                fuzzRequire(std::memchr(buffer, '\0', size_t(bufferSize)) != nullptr, "a file name ends in its buffer");
            }
        }
        gui.TakeModeChanged();
    }
    return 0;
}

// PNG files from outside (images of downloaded content, screenshots read back): the header's
// size never decides more memory than the file can fill, what loads is consistent, and an
// RGBA image saves in a form that loads back with the same pixels.
#include "platform/files/cp_png.h"

#include "fuzz/fuzzing.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Temp("fuzz.png");
    writeFuzzFile(path, data, size);
    int width = 0, height = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> pixels;
    if (!cp_loadPNG(path.c_str(), width, height, pitch, format, pixels)) {
        fuzzRequire(pixels.empty(), "a failed load fills nothing");
        return 0;
    }
    fuzzRequire(width >= 1 && width <= 16384 && height >= 1 && height <= 16384, "sides are within the limit");
    fuzzRequire(pitch == width * format.BytesPerPixel(), "rows are packed");
    fuzzRequire(pixels.size() == size_t(pitch) * size_t(height), "the buffer holds every row");
    // The file's data inflates at most 1040-fold, and no pixel grows beyond 32 times its bits.
    fuzzRequire(pixels.size() <= uint64_t(size) * 1040 * 32, "the image is no larger than the file can hold");

    if (format.bitsPerPixel != 32)
        return 0;
    const std::string copy = fuzzFolders().Temp("copy.png");
    fuzzRequire(cp_savePNG(copy.c_str(), width, height, pitch, format, pixels.data(), nullptr), "RGBA saves");
    int w = 0, h = 0, p = 0;
    PixelFormat f;
    std::vector<uint8_t> again;
    fuzzRequire(cp_loadPNG(copy.c_str(), w, h, p, f, again), "what is saved loads back");
    fuzzRequire(w == width && h == height && again.size() == pixels.size(), "the size survives saving");
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            fuzzRequire(again[i + c] == pixels[i + c], "colours survive saving");
    return 0;
}

// Image banks of content and mods: a header (".bbk") that lists the images and a data file
// of their pixels. An input is the plain header text, a zero byte, then the data file; the
// header is scrambled here as the bank builder does, and the data file is found as "fuzz.dat"
// when the header names it. Properties: a loaded bank's images keep within the side limit,
// their rows hold their pixels, and every pixel of every image can be read (a read past the
// bank's data is caught under the sanitizers), raw and formatted alike.
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "core/formats/descramble.h"
#include "platform/cp_log.h"

#include "fuzz/fuzzing.h"

#include <filesystem>
#include <string>

namespace {

void checkImages(const BankFile& bank)
{
    for (const Image* image : bank.GetImages()) {
        fuzzRequire(image->width >= 0 && image->width <= BankFile::kMaxSide && image->height >= 0 &&
                        image->height <= BankFile::kMaxSide,
                    "images keep within the side limit");
        const int rowBytes = image->width * image->format.BytesPerPixel();
        fuzzRequire(image->pitch >= rowBytes, "a row holds its pixels");
        if (!image->pixels || rowBytes == 0 || image->height == 0)
            continue;
        volatile uint8_t touched = image->pixels[0];
        touched = image->pixels[size_t(image->pitch) * size_t(image->height - 1) + size_t(rowBytes) - 1];
        (void)touched;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Banks are named relative to the resource folder, and their fingerprint caches go to the
    // temporary folder, which needs the application's name.
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    std::string header = input.substr(0, split);
    scrambleBuffer(reinterpret_cast<uint8_t*>(header.data()), header.size());
    writeFuzzFile(fuzzFolders().Data("fuzz.bbk"), header);
    writeFuzzFile(fuzzFolders().Data("fuzz.dat"), split < size ? input.substr(split + 1) : std::string());

    const PixelFormat rgba = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    for (bool formatted : {false, true}) {
        BankFile bank;
        if (bank.Load("fuzz.bbk", formatted, &rgba))
            checkImages(bank);
    }
    // Every refused input logs; the log of a long run would fill the disk.
    std::filesystem::remove(fuzzFolders().Save("log.txt"));
    return 0;
}

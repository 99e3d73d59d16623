// BMP and Targa files of content and mods; every input is decoded as both. Properties: a
// decoded image is consistent (size, pitch, pixels), holds no more bytes than its file can
// describe (Targa runs repeat a pixel at most 128 times), and a BMP the image encodes to
// decodes again and encodes to the same bytes.
#include "graphics/images/Image.h"
#include "graphics/images/imageCodecs.h"

#include "fuzz/fuzzing.h"

#include <vector>

namespace {

void checkImage(const Image& image, size_t fileSize)
{
    fuzzRequire(image.width >= 0 && image.height >= 0, "sizes are not negative");
    fuzzRequire(image.pitch >= image.width * image.format.BytesPerPixel(), "a row holds its pixels");
    const size_t bytes = size_t(image.pitch) * size_t(image.height);
    fuzzRequire(bytes == 0 || image.pixels != nullptr, "an image with pixels has them");
    fuzzRequire(bytes <= fileSize * 128 * 4 + 4096, "the image is no larger than its file can describe");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image targa;
    if (decodeTGA(data, size, "fuzz.tga", targa))
        checkImage(targa, size);

    Image bitmap;
    uint8_t palette[1024];
    if (!decodeBMP(data, size, "fuzz.bmp", bitmap, palette))
        return 0;
    checkImage(bitmap, size);
    const std::vector<uint8_t> encoded = encodeBMP(bitmap, nullptr);
    if (encoded.empty())
        return 0;
    Image again;
    fuzzRequire(decodeBMP(encoded.data(), encoded.size(), "again.bmp", again, nullptr), "an encoded image decodes");
    fuzzRequire(again.width == bitmap.width && again.height == bitmap.height, "and keeps its size");
    fuzzRequire(encodeBMP(again, nullptr) == encoded, "and encodes to the same bytes");
    return 0;
}

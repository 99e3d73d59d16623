// Base64 text from outside: decoding any text is bounded, and every result survives the way
// back and forth.
#include "core/formats/base64.h"

#include "fuzz/fuzzing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const std::string decoded = base64Decode(text, size);
    fuzzRequire(decoded.size() <= size / 4 * 3 + 2, "decoding makes at most three bytes of four characters");

    const std::string encoded = base64Encode(decoded.data(), decoded.size());
    fuzzRequire(encoded.size() == (decoded.size() + 2) / 3 * 4, "encoding pads to whole groups of four");
    fuzzRequire(base64Decode(encoded) == decoded, "decoded text encodes and decodes to itself");

    // The input as bytes to encode.
    const std::string bytes(text, size);
    fuzzRequire(base64Decode(base64Encode(bytes.data(), bytes.size())) == bytes, "any bytes survive encoding");
    return 0;
}

// Terrain snapshots of round files and of the other device: an input is a snapshot offered to
// a small generated terrain. Properties: a restore succeeds only with a mask of exactly the
// terrain's size, which the terrain then compares equal to; a refused one leaves the mask as
// it was; a comparison never claims a snapshot that does not restore.
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"
#include "game/match/NetRandom.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <vector>

namespace {

Terrain& terrain()
{
    static Terrain t;
    if (!t.Exists()) {
        getGameRandom().SetSeed(1);
        t.Generate(320, 40, TERRAIN_FLATS, PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    }
    return t;
}

std::vector<uint8_t> maskBytes(const Terrain& t)
{
    const Image& mask = t.Mask();
    return std::vector<uint8_t>(mask.pixels, mask.pixels + size_t(mask.pitch) * size_t(mask.height));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Terrain& t = terrain();
    fuzzRequire(t.Exists(), "the terrain is made");
    const int32_t length = int32_t(size);
    const std::vector<uint8_t> before = maskBytes(t);
    const bool equal = t.CompareSnapshot(data, length);
    if (t.RestoreSnapshot(data, length)) {
        fuzzRequire(t.CompareSnapshot(data, length), "a restored snapshot compares equal");
        std::vector<uint8_t> saved(65536);
        const int32_t savedLength = t.SaveSnapshot(saved.data(), int32_t(saved.size()));
        fuzzRequire(savedLength > 0 && t.CompareSnapshot(saved.data(), savedLength), "the mask saves again");
        fuzzRequire(equal == (maskBytes(t) == before), "a comparison tells the mask it restores");
    } else {
        fuzzRequire(!equal, "a snapshot that does not restore does not compare equal");
        fuzzRequire(maskBytes(t) == before, "a refused snapshot leaves the mask as it was");
    }
    return 0;
}

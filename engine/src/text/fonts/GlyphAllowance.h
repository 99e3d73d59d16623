// The pixels of glyph images that the fonts of one cache may hold together. A font that would
// go past it first has the cache free fonts that no text uses; what still does not fit is
// refused. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

class TTFont;

class GlyphAllowance {
public:
    // freeOne frees one font other than `asking` that no text uses; false when there is none.
    GlyphAllowance(uint64_t pixels, std::function<bool(const TTFont* asking)> freeOne);

    // Takes the pixels for the asking font, freeing unused fonts while they do not fit; false,
    // taking nothing, when they cannot fit.
    bool Take(uint64_t pixels, const TTFont* asking);
    void Give(uint64_t pixels);
    // Frees one unused font for room elsewhere (a full glyph sheet); false when none is left.
    bool FreeOne(const TTFont* asking) { return freeOne(asking); }
    uint64_t GetUsed() const { return used; }
    uint64_t GetLimit() const { return limit; }

private:
    uint64_t limit = 0;
    uint64_t used = 0;
    std::function<bool(const TTFont*)> freeOne;
};

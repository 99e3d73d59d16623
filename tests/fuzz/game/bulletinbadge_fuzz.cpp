// Bulletin badge files as the download server sends them. Properties: a badge that parses has
// a colour text the colour reader takes, and parsing it again gives the same badge.
#include "menus/bulletin/bulletinBadge.h"

#include "core/Color.h"
#include "fuzz/fuzzing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    BulletinBadge badge;
    if (!parseBulletinBadge(text, badge))
        return 0;
    Color color;
    fuzzRequire(color.Parse(badge.color), "the badge's colour is a colour text");
    BulletinBadge again;
    fuzzRequire(parseBulletinBadge(text, again), "a badge parses again");
    fuzzRequire(again.id == badge.id && again.text == badge.text && again.color == badge.color,
                "the same badge both times");
    return 0;
}

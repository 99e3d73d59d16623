#include "menuTexts.h"

#include "common/commonTranslation.h"
#include "core/Translator.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The maker's web site. The game has no site of its own yet: the address is a reserved example
// domain, so no page of anyone else is ever opened.
constexpr const char* kMakerSite = "https://kelvador.example";

const char* ordinalSuffix(int day)
{
    if (day % 100 >= 11 && day % 100 <= 13)
        return "th";
    switch (day % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

} // namespace

const char* const kBuiltInCopyright = "Kelvador (c) the Kelvador team. Made with care for tanks everywhere.";

const char* const kBuiltInScroller =
    "Welcome to Kelvador! Two tanks, one landscape and a pack full of weapons. Play against the computer, "
    "pass the device between two players, meet a friend on your local network or take your turn online. "
    "Dig, bounce, burn and blast your way to the highest score. Press play to begin!";

const char* const kBuiltInAboutTheAuthor =
    "Kelvador grew out of long evenings of lobbing shells across pixel hills. Every weapon is a small "
    "script, every landscape is drawn anew, and every match is yours to win or lose by a few degrees. "
    "Thank you for playing, and may the wind be kind to you.";

const char* const kBuiltInCredits =
    "-- Credits --\n\n\n%s\n%s\n%s\n\n\n%s\n\n\n"
    "The Kelvador team\n"
    "kelvador.example\n\n"
    "Design, code and weapons: the Kelvador team\n"
    "Music and sound: made by the game's own sound tools\n"
    "Art: drawn for the game, partly by its own art tools\n"
    "\n\n\n\n\n-- Legal --\n\n\n%s may use some of the following open source software:\n\n%s\n";

const char* const kOpenSourceList =
    "Lua 5.4, Boost, SDL2, Mesa (OpenGL ES), OpenAL Soft, Tremor, stb_image, FreeType, libpng, zlib, utfcpp, "
    "Lato (SIL Open Font License), DejaVu fonts";

std::string translatedOr(const char* key, const char* builtIn)
{
    const char* translated = getCommonTranslator().Translate(key);
    if (!translated || (std::strlen(translated) == std::strlen(key) && strcasecmp(translated, key) == 0))
        return builtIn;
    return translated;
}

std::string makerPage(const char* path)
{
    return std::string(kMakerSite) + (path ? path : "");
}

std::string buildDateText()
{
    // __DATE__ is "Mmm dd yyyy".
    static constexpr const char* kMonths[12][2] = {
        {"Jan", "January"}, {"Feb", "February"}, {"Mar", "March"},     {"Apr", "April"},
        {"May", "May"},     {"Jun", "June"},     {"Jul", "July"},      {"Aug", "August"},
        {"Sep", "September"}, {"Oct", "October"}, {"Nov", "November"}, {"Dec", "December"}};
    const char* date = __DATE__;
    const char* month = date;
    for (const auto& names : kMonths)
        if (std::strncmp(date, names[0], 3) == 0)
            month = names[1];
    int day = 0, year = 0;
    std::sscanf(date + 3, "%d %d", &day, &year);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d%s, %d", month, day, ordinalSuffix(day), year);
    return text;
}

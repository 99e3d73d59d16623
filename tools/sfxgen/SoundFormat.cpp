/*
 * Checks one sound format setting against its allowed range and stores it in the format. The
 * result and the error text carry separate answers: false means an unknown key, with both format
 * and error untouched.
 */
#include "SoundFormat.h"

#include "recipeLines.h"

bool readSoundFormatSetting(const std::string& key, const std::string& value, SoundFormat& format,
                            std::string& error)
{
    double number = 0;
    const bool numeric = parseRecipeNumber(value, number);
    bool ok = numeric;
    if (key == "rate") {
        ok = ok && number >= 1000 && number <= 192000;
        format.rate = int(number);
    } else if (key == "channels") {
        ok = ok && number >= 1 && number <= 8;
        format.channels = int(number);
    } else if (key == "bits") {
        ok = ok && (number == 0 || number == 8 || number == 16 || number == 24 || number == 32);
        format.bits = int(number);
    } else if (key == "quality") {
        ok = ok && number >= -0.1 && number <= 1;
        format.quality = float(number);
    } else if (key == "peak") {
        ok = ok && number > 0 && number <= 1;
        format.peak = number;
    } else {
        return false;
    }
    // A known key with a bad value, such as 12 bits or text that is no number, still returns true,
    // so callers must look at error too.
    if (!ok)
        error = "bad value \"" + value + "\" for \"" + key + "\"";
    return true;
}

/*
 * Turns the text of a weapon section into field values, one token at a time. Each reader advances
 * the shared position, leaves the token in the shared buffer and converts it; a refused value has
 * still been consumed, so the next read starts behind it. Faults are reported at the start of the
 * last token, which is why the position and that start move together.
 */
#include "SectionReader.h"

#include "common/sound/SoundCache.h"
#include "core/tokens.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponpacks.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// A whole number with an optional sign, optionally followed by a fraction that is dropped
// ("12.7" is 12, as the packs have always written such keys); nothing else may follow.
bool parseInteger(const char* text, int32_t& value)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    // strtoll would skip leading blanks; asking for a digit right after the sign refuses those, as
    // well as an empty text and ".5".
    if (*p < '0' || *p > '9')
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    // The fraction is skipped, not rounded: "-12.7" gives -12, and "12." passes too.
    if (*end == '.') {
        ++end;
        while (*end >= '0' && *end <= '9')
            ++end;
    }
    if (*end)
        return false;
    value = int32_t(v);
    return true;
}

bool parseReal(const char* text, double& value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod accepts "inf" and "nan" and turns "1e999" into infinity; the finite test refuses all
    // three, and the end test refuses "1.5x".
    if (*end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

SectionReader::SectionReader(const char* text, std::string section)
    : position(text), tokenAt(text), section(std::move(section))
{
}

bool SectionReader::Next()
{
    position = getNextToken(position, token, -1, nullptr, sizeof token);
    // The token ends at the position; it began its length before.
    tokenAt = position - std::strlen(token);
    return token[0] != '\0';
}

bool SectionReader::ReadInteger(const char* key, int32_t& field)
{
    Next();
    int32_t value = 0;
    if (!parseInteger(token, value)) {
        Fault("%s \"%s\" is not a whole number; the value is kept", key, token);
        return false;
    }
    field = value;
    return true;
}

bool SectionReader::ReadIntegerAsReal(const char* key, double& field)
{
    int32_t value = 0;
    if (!ReadInteger(key, value))
        return false;
    field = value;
    return true;
}

bool SectionReader::ReadReal(const char* key, double& field)
{
    Next();
    double value = 0;
    if (!parseReal(token, value)) {
        Fault("%s \"%s\" is not a finite number; the value is kept", key, token);
        return false;
    }
    field = value;
    return true;
}

void SectionReader::ReadFlag(const char* key, bool& field)
{
    Next();
    field = TokenIs("TRUE");
    if (!field && !TokenIs("FALSE"))
        Fault("%s \"%s\" is neither TRUE nor FALSE; it is taken as FALSE", key, token);
}

bool SectionReader::ReadName(const char* key, char* field, size_t size)
{
    Next();
    // One place is needed for the terminator: a field of 32 takes at most 31 characters, so the
    // copy below fits.
    if (std::strlen(token) >= size) {
        Fault("%s \"%s\" is longer than %d characters; the value is kept", key, token, int(size) - 1);
        return false;
    }
    std::strcpy(field, token);
    return true;
}

void SectionReader::ReadLine(const char* key, char* field, size_t size)
{
    tokenAt = position;
    position = getLine(position, token, -1, nullptr, sizeof token);
    if (std::strlen(token) >= size) {
        Fault("%s \"%s\" is longer than %d characters; it is cut", key, token, int(size) - 1);
        // The cut comes after the report, so the log shows the line before it was shortened.
        token[size - 1] = '\0';
    }
    std::strcpy(field, token);
}

void SectionReader::ReadSound(const char* key, bool& flag, int32_t& handle)
{
    Next();
    // Flag and handle both stay as they were.
    if (TokenIs("NONE"))
        return;
    const std::string path = weaponDataPath(token);
    const int index = path.empty() ? -1 : getSoundCache().CacheAdd(resolveDataPath(path.c_str()).c_str());
    // A file the cache refuses is no sound: its index -1 would play the cache's first sound.
    if (index < 0) {
        Fault("%s \"%s\" cannot be added to the sound cache", key, token);
        return;
    }
    flag = true;
    handle = index;
}

// Both bounds are allowed values, and low must not exceed high: with 0 .. 10, 12 becomes 10 and -3
// becomes 0.
int32_t SectionReader::Clamped(const char* key, int32_t value, int32_t low, int32_t high)
{
    if (value >= low && value <= high)
        return value;
    const int32_t kept = value < low ? low : high;
    Fault("%s %d lies outside %d .. %d; it is taken as %d", key, value, low, high, kept);
    return kept;
}

bool SectionReader::ReadImageList(const char* key, Image** slots, int capacity, int32_t& count)
{
    // Clearing comes before the first token is read, so "NONE" also leaves an empty list rather
    // than the earlier pictures.
    count = 0;
    for (int i = 0; i < capacity; ++i)
        slots[i] = nullptr;
    Next();
    if (TokenIs("NONE"))
        return false;
    bool full = false;
    while (!TokenIs("DONE")) {
        // At the end of the text the token stays empty and would never become "DONE"; without this
        // test the loop would not end.
        if (!token[0]) {
            Fault("%s has no DONE before the end of the text", key);
            break;
        }
        // Names past the capacity are still consumed up to "DONE", or they would be taken for
        // keys, but they are not loaded. With room for 2 and the names A B C D, C is logged, D
        // passes silently and the count is 2.
        if (count == capacity) {
            if (!full)
                Fault("%s names more than %d images; the rest are passed over", key, capacity);
            full = true;
        } else if (Image* image = loadWeaponImage(token)) {
            slots[count++] = image;
        } else {
            Fault("%s \"%s\" does not load; it is passed over", key, token);
        }
        Next();
    }
    return true;
}

void SectionReader::Fault(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The finished message goes in as an argument, not as the format, so a percent sign in a token
    // is printed as it stands. Text beyond 1023 characters is cut.
    reportPackFault(tokenAt, "%s: %s", section.c_str(), message);
}

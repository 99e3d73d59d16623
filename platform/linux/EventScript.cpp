/*
 * Turns the text of an event file into a list of scheduled input events and push notifications.
 * loadEventScript reads the file line by line and hands each line with content to parseEventLine,
 * which passes PUSH lines on to parsePushLine and splits the others into eight fields. The small
 * read functions each check one field and return false when it does not fit; the line parsers turn
 * that into a reason, which ends up in the log. A parsed line is stored in the caller's
 * ScheduledEvent only once the whole of it has been accepted.
 */
#include "EventScript.h"

#include "platform/cp_log.h"

#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <strings.h>
#include <utf8cpp/utf8.h>

namespace {

// One row of the tables below, pairing a word allowed in the script with the constant it stands
// for.
struct Name {
    const char* text;
    int32_t value;
};

constexpr Name kEventTypes[] = {
    {"KEYDOWN", CP_EVENT_KEYDOWN},       {"KEYUP", CP_EVENT_KEYUP},         {"CHAR", CP_EVENT_CHAR},
    {"POINTERMOVE", CP_EVENT_POINTERMOVE}, {"BUTTONDOWN", CP_EVENT_BUTTONDOWN}, {"BUTTONUP", CP_EVENT_BUTTONUP},
    {"WHEEL", CP_EVENT_WHEEL},           {"TOUCHDOWN", CP_EVENT_TOUCHDOWN}, {"TOUCHMOVE", CP_EVENT_TOUCHMOVE},
    {"TOUCHUP", CP_EVENT_TOUCHUP},       {"SYSTEM", CP_EVENT_SYSTEM},
};

constexpr Name kKeys[] = {
    {"SCROLLLOCK", CP_KEY_SCROLLLOCK}, {"LSHIFT", CP_KEY_LSHIFT},     {"RSHIFT", CP_KEY_RSHIFT},
    {"LCONTROL", CP_KEY_LCONTROL},     {"RCONTROL", CP_KEY_RCONTROL}, {"PRINTSCREEN", CP_KEY_PRINTSCREEN},
    {"BACKSPACE", CP_KEY_BACKSPACE},   {"TAB", CP_KEY_TAB},           {"RETURN", CP_KEY_RETURN},
    {"LALT", CP_KEY_LALT},             {"RALT", CP_KEY_RALT},         {"SHIFT", CP_KEY_SHIFT},
    {"CONTROL", CP_KEY_CONTROL},       {"ALT", CP_KEY_ALT},           {"END", CP_KEY_END},
    {"HOME", CP_KEY_HOME},             {"LEFT", CP_KEY_LEFT},         {"UP", CP_KEY_UP},
    {"RIGHT", CP_KEY_RIGHT},           {"DOWN", CP_KEY_DOWN},         {"INSERT", CP_KEY_INSERT},
    {"ESCAPE", CP_KEY_ESCAPE},         {"PAGEDOWN", CP_KEY_PAGEDOWN}, {"PAGEUP", CP_KEY_PAGEUP},
    {"PAUSE", CP_KEY_PAUSE},           {"CAPSLOCK", CP_KEY_CAPSLOCK}, {"SPACE", CP_KEY_SPACE},
    {"DELETE", CP_KEY_DELETE},
};

constexpr Name kSystemCodes[] = {
    {"RESTART_CLOCK", CP_SYSTEM_RESTART_CLOCK},
    {"VIDEO_MODE_CHANGED", CP_SYSTEM_VIDEO_MODE_CHANGED},
};

constexpr Name kModifiers[] = {
    {"SHIFT", CP_MOD_SHIFT}, {"LSHIFT", CP_MOD_LSHIFT},     {"RSHIFT", CP_MOD_RSHIFT},
    {"CONTROL", CP_MOD_CONTROL}, {"LCONTROL", CP_MOD_LCONTROL}, {"RCONTROL", CP_MOD_RCONTROL},
    {"ALT", CP_MOD_ALT},     {"LALT", CP_MOD_LALT},         {"RALT", CP_MOD_RALT},
    {"NUMLOCK", CP_MOD_NUMLOCK}, {"CAPSLOCK", CP_MOD_CAPSLOCK},
};

// Taking the array by reference lets one function search tables of different lengths. The whole
// word must match, and `value` is left alone when nothing does.
template <size_t N>
bool lookUp(const Name (&names)[N], const std::string& text, int32_t* value)
{
    for (const Name& n : names) {
        if (strcasecmp(n.text, text.c_str()) == 0) {
            *value = n.value;
            return true;
        }
    }
    return false;
}

// A whole field as a decimal number within [low, high].
bool readNumber(const std::string& text, long long low, long long high, long long* value)
{
    long long v = 0;
    const char* end = text.data() + text.size();
    // from_chars takes neither leading blanks nor a plus sign, so "+5" fails, as does an empty
    // field. Comparing `stop` with the end rejects trailing text such as "12a", and a number too
    // large for the type comes back as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc() || stop != end || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool readNumber32(const std::string& text, int32_t* value)
{
    long long v = 0;
    if (!readNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
        return false;
    *value = int32_t(v);
    return true;
}

// One character between single quotes, as UTF-8.
bool readQuotedCharacter(const std::string& text, uint32_t* codePoint)
{
    // Three bytes is the least possible: two quotes around one ASCII character. 'é' takes four,
    // since its UTF-8 form has two bytes.
    if (text.size() < 3 || text.front() != '\'' || text.back() != '\'')
        return false;
    const std::string inner = text.substr(1, text.size() - 2);
    auto it = inner.begin();
    try {
        *codePoint = utf8::next(it, inner.end());
    } catch (const utf8::exception&) {
        return false;
    }
    // Anything left after the first code point means more than one character, so 'ab' is refused.
    // The output has been written by then, so callers must look at the result before using it.
    return it == inner.end();
}

// "F1" to "F12".
bool readFunctionKey(const std::string& text, int32_t* key)
{
    // The number is an offset from F1: "F5" reads 5 and gives CP_KEY_F1 + 4. This relies on the
    // twelve key codes following one another, as does the upper limit.
    long long n = 0;
    if (text.size() < 2 || std::toupper(static_cast<unsigned char>(text[0])) != 'F' ||
        !readNumber(text.substr(1), 1, CP_KEY_F12 - CP_KEY_F1 + 1, &n))
        return false;
    *key = CP_KEY_F1 + int32_t(n) - 1;
    return true;
}

bool readCode(const std::string& text, int32_t type, int32_t* code)
{
    // Numbers are tried first, so a bare 5 is key code 5, while the digit key is written '5' and
    // gives 53.
    if (readNumber32(text, code))
        return true;
    if (type == CP_EVENT_SYSTEM)
        return lookUp(kSystemCodes, text, code);
    // Beyond key and system events there are no names for the code column, so it has to be a
    // number.
    if (type != CP_EVENT_KEYDOWN && type != CP_EVENT_KEYUP)
        return false;
    uint32_t c = 0;
    if (readQuotedCharacter(text, &c)) {
        // Key codes are unshifted ASCII with letters in upper case.
        if (c < 33 || c > 126)
            return false;
        *code = std::toupper(int(c));
        return true;
    }
    return readFunctionKey(text, code) || lookUp(kKeys, text, code);
}

bool readModifiers(const std::string& text, int32_t* mods)
{
    if (readNumber32(text, mods))
        return true;
    int32_t all = 0;
    std::istringstream parts(text);
    std::string part;
    // A doubled plus, as in "SHIFT++ALT", yields an empty part that matches no name and fails the
    // line.
    while (std::getline(parts, part, '+')) {
        int32_t one = 0;
        if (!lookUp(kModifiers, part, &one))
            return false;
        all |= one;
    }
    *mods = all;
    // getline does not report an empty part after a final '+', so "SHIFT+" would pass the loop; an
    // empty text would skip it altogether. Both are refused here. No modifiers at all is written
    // as 0.
    return !text.empty() && text.back() != '+';
}

// Values outside -32768 to 32767 are refused rather than cut down to 16 bits.
bool readCoordinate(const std::string& text, int16_t* value)
{
    long long v = 0;
    if (!readNumber(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), &v))
        return false;
    *value = int16_t(v);
    return true;
}

// The fields of a push line after the frame and "PUSH": key=value or key="value with blanks".
bool readPushFields(const std::string& text, CP_PUSH_DICT& push, std::string* error)
{
    auto aps = std::make_shared<CP_PUSH_DICT>();
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t\r", at)) != std::string::npos) {
        // The '=' must come before the next blank and must have a key in front of it, so "a b=c"
        // and "=c" both fail. Later '=' signs belong to the value.
        const size_t equals = text.find('=', at);
        const size_t blank = text.find_first_of(" \t\r", at);
        if (equals == std::string::npos || (blank != std::string::npos && blank < equals) || equals == at) {
            *error = "a push field is not key=value";
            return false;
        }
        const std::string key = text.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        if (at < text.size() && text[at] == '"') {
            // There is no escape for a quote inside a quoted value: the next quote closes it, and
            // scanning goes on right behind it.
            const size_t close = text.find('"', at + 1);
            if (close == std::string::npos) {
                *error = "the value of " + key + " has no closing quote";
                return false;
            }
            value = text.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            // An unquoted value runs to the next blank or the end of the line and may be empty, as
            // in "key=".
            const size_t end = text.find_first_of(" \t\r", at);
            value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end;
        }
        if (key == "badge") {
            int32_t badge = 0;
            if (!readNumber32(value, &badge)) {
                *error = "the badge \"" + value + "\" is not a number";
                return false;
            }
            aps->emplace_back(key, CP_PUSH_VALUE(double(badge)));
        } else if (key == "alert") {
            aps->emplace_back(key, CP_PUSH_VALUE(value));
        } else {
            push.emplace_back(key, CP_PUSH_VALUE(value));
        }
    }
    // Alert and badge are gathered while the fields are read and added as one "aps" entry after
    // the other keys. Without either of them there is no such entry.
    if (!aps->empty())
        push.emplace_back("aps", CP_PUSH_VALUE(aps));
    return true;
}

bool parsePushLine(const std::string& line, ScheduledEvent* scheduled, std::string* error)
{
    std::istringstream fields(line);
    std::string frame, type;
    fields >> frame >> type;
    long long pass = 0;
    if (!readNumber(frame, 0, std::numeric_limits<long long>::max(), &pass)) {
        *error = "the pass \"" + frame + "\" is not a number of 0 or more";
        return false;
    }
    // What follows the word PUSH is kept as raw text, because splitting it at blanks would break
    // quoted values apart. An empty rest is accepted and gives a notification without entries.
    std::string rest;
    std::getline(fields, rest);
    auto push = std::make_shared<CP_PUSH_DICT>();
    if (!readPushFields(rest, *push, error))
        return false;
    *scheduled = ScheduledEvent{uint64_t(pass), {}, push};
    return true;
}

} // namespace

bool parseEventLine(const std::string& line, ScheduledEvent* scheduled, std::string* error)
{
    std::istringstream fields(line);
    std::string frame, type;
    // PUSH lines are recognised before the fields are counted, since they may have any number of
    // them.
    if (fields >> frame >> type && strcasecmp(type.c_str(), "PUSH") == 0)
        return parsePushLine(line, scheduled, error);
    // On a line with fewer than two words the reads above have failed, and seekg does nothing
    // while the stream is in that state. Clearing it first lets the eight fields be read from the
    // start.
    fields.clear();
    fields.seekg(0);
    // Fields are split at blanks, even between quotes, so a typed space has to be given by its
    // code point, 32.
    std::array<std::string, 8> f;
    for (std::string& field : f) {
        if (!(fields >> field)) {
            *error = "it needs eight fields: pass type code mods x y dx dy";
            return false;
        }
    }
    std::string extra;
    if (fields >> extra) {
        *error = "it has more than eight fields";
        return false;
    }

    ScheduledEvent s = {0, {}, nullptr};
    long long pass = 0;
    if (!readNumber(f[0], 0, std::numeric_limits<long long>::max(), &pass)) {
        *error = "the pass \"" + f[0] + "\" is not a number of 0 or more";
        return false;
    }
    s.frame = uint64_t(pass);
    CP_EVENT& e = s.event;
    // A numeric type must lie in the same range as the named ones. The type is settled before the
    // code and position columns because both are read according to it.
    if (!(readNumber32(f[1], &e.type) || lookUp(kEventTypes, f[1], &e.type)) || e.type < CP_EVENT_KEYDOWN ||
        e.type > CP_EVENT_SYSTEM) {
        *error = "\"" + f[1] + "\" is no event type";
        return false;
    }
    if (!readCode(f[2], e.type, &e.code)) {
        *error = "\"" + f[2] + "\" is no code of this event type";
        return false;
    }
    if (!readModifiers(f[3], &e.mods)) {
        *error = "\"" + f[3] + "\" are no modifiers";
        return false;
    }
    if (e.type == CP_EVENT_CHAR) {
        long long number = 0;
        uint32_t c = 0;
        // A bare number is a code point, so 65 types 'A', while the digit six is written '6' in
        // quotes.
        if (readNumber(f[4], 0, std::numeric_limits<uint32_t>::max(), &number))
            c = uint32_t(number);
        else if (!readQuotedCharacter(f[4], &c)) {
            *error = "\"" + f[4] + "\" is no character";
            return false;
        }
        // The y column carries nothing for a character, yet it must still be a valid number for
        // the line to be accepted.
        int16_t unused = 0;
        if (!readCoordinate(f[5], &unused)) {
            *error = "the y column is not a 16-bit number";
            return false;
        }
        cp_setEventChar(e, c);
    } else if (!readCoordinate(f[4], &e.x) || !readCoordinate(f[5], &e.y)) {
        *error = "the position is not two 16-bit numbers";
        return false;
    }
    if (!readCoordinate(f[6], &e.dx) || !readCoordinate(f[7], &e.dy)) {
        *error = "the movement is not two 16-bit numbers";
        return false;
    }
    // A sideways turn of -1 becomes 65535 in the modifiers, replacing what the mods column held,
    // which is the same form CPViewController::mouseWheel sends. The movement is cleared only
    // after both turns have been taken from it. With both columns at 0 the event stays as written.
    if (e.type == CP_EVENT_WHEEL && (e.dx != 0 || e.dy != 0)) {
        // A wheel moves nothing: its movement columns are the turn, sideways and away from the user.
        e.mods = int32_t(uint32_t(uint16_t(e.dx)));
        cp_setEventWheel(e, e.dy);
        e.dx = e.dy = 0;
    }
    *scheduled = s;
    return true;
}

std::vector<ScheduledEvent> loadEventScript(const std::string& path)
{
    std::vector<ScheduledEvent> events;
    std::ifstream in(path);
    if (!in) {
        cp_log("ERROR: Unable to read the event file %s\n", path.c_str());
        return events;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a warning matches the line in
        // the file.
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        ScheduledEvent s;
        std::string error;
        if (parseEventLine(line, &s, &error))
            events.push_back(s);
        else
            cp_log("Warning: event file %s line %d is malformed and skipped: %s\n", path.c_str(), number,
                   error.c_str());
    }
    // Events stay in the order of the file; they are not sorted by frame.
    return events;
}

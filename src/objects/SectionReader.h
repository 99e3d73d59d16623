// Reads the keys of one weapon-object section of a weapon pack: "KEY: value" tokens up to the
// closing "}". Every class reads its section through a table of SectionKey entries, one per
// key, built from the helpers below; the keys that every class shares (the launch sound and
// the five hooks) come with the class's table. A value that does not read as its key expects
// is refused with a log line naming the pack's file and line, and the field keeps its value.
#pragma once

#include "weapons/weaprecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

class Image;

class SectionReader {
public:
    // text: the position behind the section's header line; section: its keyword and name, for
    // the log ("BULLET: \"Big Shot\"").
    SectionReader(const char* text, std::string section);

    // Reads the next token; false (the token empty) at the end of the text.
    bool Next();
    const char* Token() const { return token; }
    bool TokenIs(const char* text) const { return std::strcmp(token, text) == 0; }
    // Where the last token began, for fault reports.
    const char* TokenAt() const { return tokenAt; }
    // Behind the last token.
    const char* Position() const { return position; }

    // Each reads the value token of key and stores it, or refuses it with a log line. An
    // integer may carry a fraction, which is dropped; a real must be a finite number; a flag is
    // true only for "TRUE" (any other word is false, and one other than "FALSE" is logged).
    bool ReadInteger(const char* key, int32_t& field);
    bool ReadIntegerAsReal(const char* key, double& field);
    bool ReadReal(const char* key, double& field);
    void ReadFlag(const char* key, bool& field);
    // Copies the value unchanged; one longer than the field can hold is refused.
    bool ReadName(const char* key, char* field, size_t size);
    // The rest of the current line (up to a tab, a comment or the line's end); a line longer
    // than the field can hold is cut to fit, with a log line.
    void ReadLine(const char* key, char* field, size_t size);
    // A file of the weapon data folder loaded into the sound cache: "NONE" leaves the flag
    // false, a file the cache takes sets the flag and stores its index.
    void ReadSound(const char* key, bool& flag, int32_t& handle);

    // The value kept inside low .. high; one outside is logged and clamped.
    int32_t Clamped(const char* key, int32_t value, int32_t low, int32_t high);
    // Pictures of the weapon data folder up to the word "DONE", into slots[0 .. capacity - 1]
    // (cleared first) with their count; a name that does not load, and any past the capacity,
    // are passed over with a log line. False, reading nothing more, for the word "NONE".
    bool ReadImageList(const char* key, Image** slots, int capacity, int32_t& count);

    // A fault of the section at the last token, with the section named.
    void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    const char* position;
    const char* tokenAt;
    std::string section;
    char token[1000] = {};
};

// One key of a section: reads its value tokens into the record.
template <class Record>
struct SectionKey {
    const char* key;
    std::function<void(SectionReader&, Record&)> read;
};

// A word of an enumerated key and the value it stands for.
struct SectionWord {
    const char* word;
    int32_t value;
};

template <class Record>
SectionKey<Record> integerKey(const char* key, int32_t Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadInteger(key, record.*field); }};
}

// A whole number that must lie inside low .. high: one outside is clamped, with a log line.
template <class Record>
SectionKey<Record> clampedIntegerKey(const char* key, int32_t Record::*field, int32_t low, int32_t high)
{
    return {key, [key, field, low, high](SectionReader& r, Record& record) {
                int32_t value = 0;
                if (r.ReadInteger(key, value))
                    record.*field = r.Clamped(key, value, low, high);
            }};
}

// An unsigned field (a time in milliseconds): a negative number is refused.
template <class Record>
SectionKey<Record> integerKey(const char* key, uint32_t Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                int32_t value = 0;
                if (!r.ReadInteger(key, value))
                    return;
                if (value < 0)
                    r.Fault("%s %d is below 0; the value is kept", key, int(value));
                else
                    record.*field = uint32_t(value);
            }};
}

// A real field whose key takes a whole number: any fraction is dropped.
template <class Record>
SectionKey<Record> integerKey(const char* key, double Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadIntegerAsReal(key, record.*field); }};
}

template <class Record>
SectionKey<Record> realKey(const char* key, double Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadReal(key, record.*field); }};
}

template <class Record>
SectionKey<Record> flagKey(const char* key, bool Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadFlag(key, record.*field); }};
}

// A name copied as it stands: "NONE" is kept as the text "NONE", which launches nothing.
template <class Record, size_t N>
SectionKey<Record> nameKey(const char* key, char (Record::*field)[N])
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadName(key, record.*field, N); }};
}

// A name for which "NONE" stores the empty name.
template <class Record, size_t N>
SectionKey<Record> nameOrNoneKey(const char* key, char (Record::*field)[N])
{
    return {key, [key, field](SectionReader& r, Record& record) {
                if (r.ReadName(key, record.*field, N) && std::strcmp(record.*field, "NONE") == 0)
                    (record.*field)[0] = '\0';
            }};
}

// A word of the list; a word outside it leaves the field and is refused with a log line.
template <class Record>
SectionKey<Record> wordKey(const char* key, int32_t Record::*field, std::initializer_list<SectionWord> words)
{
    std::vector<SectionWord> list(words);
    return {key, [key, field, list](SectionReader& r, Record& record) {
                r.Next();
                for (const SectionWord& w : list)
                    if (r.TokenIs(w.word)) {
                        record.*field = w.value;
                        return;
                    }
                r.Fault("%s \"%s\" is not one of its words; the value is kept", key, r.Token());
            }};
}

// A word of the list; any other word stands for otherValue (the key's documented default).
template <class Record>
SectionKey<Record> wordKey(const char* key, int32_t Record::*field, std::initializer_list<SectionWord> words,
                           int32_t otherValue)
{
    std::vector<SectionWord> list(words);
    return {key, [field, list, otherValue](SectionReader& r, Record& record) {
                r.Next();
                record.*field = otherValue;
                for (const SectionWord& w : list)
                    if (r.TokenIs(w.word))
                        record.*field = w.value;
            }};
}

// A text that takes the rest of its line, blanks and all.
template <class Record, size_t N>
SectionKey<Record> lineKey(const char* key, char (Record::*field)[N])
{
    return {key, [key, field](SectionReader& r, Record& record) { r.ReadLine(key, record.*field, N); }};
}

template <class Record>
SectionKey<Record> soundKey(const char* key, bool Record::*flag, int32_t Record::*handle)
{
    return {key, [key, flag, handle](SectionReader& r, Record& record) {
                r.ReadSound(key, record.*flag, record.*handle);
            }};
}

// Three integers, red, green and blue, each stored as its low byte; the flags byte is left.
template <class Record>
SectionKey<Record> paletteKey(const char* key, PALETTEENTRY Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                const PALETTEENTRY old = record.*field;
                int32_t rgb[3] = {old.peRed, old.peGreen, old.peBlue};
                for (int32_t& c : rgb)
                    r.ReadInteger(key, c);
                (record.*field).peRed = uint8_t(rgb[0]);
                (record.*field).peGreen = uint8_t(rgb[1]);
                (record.*field).peBlue = uint8_t(rgb[2]);
            }};
}

// Three integers, red, green and blue, packed as 0x00BBGGRR.
template <class Record>
SectionKey<Record> packedColorKey(const char* key, uint32_t Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                const uint32_t old = record.*field;
                int32_t rgb[3] = {int32_t(old & 0xff), int32_t(old >> 8 & 0xff), int32_t(old >> 16 & 0xff)};
                for (int32_t& c : rgb)
                    r.ReadInteger(key, c);
                record.*field = uint32_t(rgb[0] & 0xff) | uint32_t(rgb[1] & 0xff) << 8 | uint32_t(rgb[2] & 0xff) << 16;
            }};
}

// "EMITTER_TYPE:" (or the class's own name for it): the particle list an emitter feeds;
// another word leaves the field.
template <class Record>
SectionKey<Record> emitterTypeKey(int32_t Record::*field, const char* key = "EMITTER_TYPE:")
{
    return wordKey(key, field, {{"NOGRAV_MASK", 0}, {"NOGRAV", 1}, {"GRAV_MASK", 2}, {"GRAV", 3}});
}

// A flag that only the word "TRUE" sets; any other word leaves it as it was.
template <class Record>
SectionKey<Record> setOnlyFlagKey(const char* key, bool Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                bool value = false;
                r.ReadFlag(key, value);
                if (value)
                    record.*field = true;
            }};
}

// A flag stored inverted: "TRUE" stores false, any other word true.
template <class Record>
SectionKey<Record> invertedFlagKey(const char* key, bool Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                bool value = false;
                r.ReadFlag(key, value);
                record.*field = !value;
            }};
}

// A real whose whole part is kept ("BURN_TIME: 1500.7" is 1500); for an unsigned field a
// negative number is refused.
template <class Record, class Field>
    requires std::is_same_v<Field, int32_t> || std::is_same_v<Field, uint32_t>
SectionKey<Record> wholeRealKey(const char* key, Field Record::*field)
{
    return {key, [key, field](SectionReader& r, Record& record) {
                double value = 0;
                if (!r.ReadReal(key, value))
                    return;
                const double low = std::is_same_v<Field, uint32_t> ? 0.0 : -2147483648.0;
                const double high = std::is_same_v<Field, uint32_t> ? 4294967295.0 : 2147483647.0;
                if (value < low || value >= high + 1)
                    r.Fault("%s %g is out of range; the value is kept", key, value);
                else
                    record.*field = Field(value);
            }};
}

// "PLASMA_TYPE:": the plasma layer a fire or fog is stamped into; any other word is layer 1.
template <class Record>
SectionKey<Record> plasmaTypeKey(int32_t Record::*field)
{
    return wordKey("PLASMA_TYPE:", field, {{"FIRE", 0}, {"FOG", 2}, {"CUSTOM1", 3}, {"CUSTOM2", 4}}, 1);
}

// "BLIT_MODE:": how a frame is stamped; any other word is 0.
template <class Record>
SectionKey<Record> blitModeKey(int32_t Record::*field)
{
    return wordKey("BLIT_MODE:", field, {{"TRANS", 0}, {"BLIT", 1}, {"SOLID", 2}}, 0);
}

// Reads the keys of one weapon-object section of a weapon pack: "KEY: value" tokens up to the
// closing "}". Every class reads its section through a table of SectionKey entries, one per
// key, built from the helpers below; the keys that every class shares (the launch sound and
// the five hooks) come with the class's table. A value that does not read as its key expects
// is refused with a log line naming the pack's file and line, and the field keeps its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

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

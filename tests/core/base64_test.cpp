/*
 * Checks the encoder and decoder against fixed texts and against the base64 command of the system,
 * so both directions are compared with an independent implementation. Further cases pin down where
 * decoding stops: at the first character outside the alphabet, keeping the whole bytes gathered up
 * to there.
 */
#include "core/formats/base64.h"

#include "support/TempFolders.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string encode(const std::string& s)
{
    return base64Encode(s.data(), s.size());
}

// Output of a shell command (the coreutils tool).
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

std::string allBytes()
{
    std::string bytes;
    // As 37 is odd, each round of 256 steps meets every byte value once, in mixed order; three
    // rounds give 768 bytes.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 256; ++i)
            bytes += char((i * 37 + r) & 0xFF);
    return bytes;
}

} // namespace

TEST(Base64, KnownTexts)
{
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}};
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.plain), c.text);
        EXPECT_EQ(base64Decode(std::string(c.text)), c.plain);
    }
}

TEST(Base64, DecodingStopsAtTheFirstForeignCharacter)
{
    // Two characters carry 12 bits, one whole byte and 4 spare bits, so YW gives just "a". The
    // explicit length 4 keeps the zero byte in the last text.
    const struct {
        std::string text;
        std::string plain;
    } cases[] = {
        {"YWI", "ab"},          // no pad
        {"Y", ""},              // a single leftover character
        {"YWJj\nYWJj", "abc"},  // a line break ends it
        {"YWJj YWJj", "abc"},   // so does a blank
        {"YW*j", "a"},          // and anything else
        {"YR==", "a"},          // spare bits do not count
        {"YWI=YWJj", "ab"},     // the pad ends it too
        {std::string("YW\0j", 4), "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.text), c.plain) << c.text;
    EXPECT_EQ(base64Decode(nullptr, 3), "");
}

TEST(Base64, AgreesWithCoreutilsBothWays)
{
    TempFolders folders;
    const std::string bytes = allBytes();
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(100), bytes.size()}) {
        const std::string plain = bytes.substr(0, length);
        writeTextFile(folders.Temp("plain"), plain);
        // The option -w 0 turns off line wrapping, which would otherwise add line breaks that
        // encode does not produce.
        const std::string theirs = run("base64 -w 0 " + folders.Temp("plain"));
        EXPECT_EQ(encode(plain), theirs) << length;

        writeTextFile(folders.Temp("text"), encode(plain));
        EXPECT_EQ(run("base64 -d " + folders.Temp("text")), plain) << length;
        EXPECT_EQ(base64Decode(theirs), plain) << length;
    }
}

/*
 * Checks several small independent helpers: colour spans, text formatting, version comparison and
 * a sort that moves parallel arrays along with their keys. Many of them write into memory the
 * caller owns, so the tests also look at the bytes that must stay unchanged.
 */
#include "core/colorSpans.h"
#include "core/containers/sortByKey.h"
#include "core/textFormat.h"
#include "core/versionNumbers.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(ColorSpans, GradientStopsOneStepShortAndRunsEitherWay)
{
    std::vector<uint8_t> row(4 * 8, 0xEE);
    // From pixel 0 to 3 the colour runs from (0, 100, 200) towards (100, 100, 0). The difference
    // is divided by the 4 pixels, so red grows by 25 and stops at 75, and the end colour itself is
    // not reached.
    fillGradientSpan(row.data(), 0, 3, 0, 100, 200, 100, 100, 0);
    const int red[] = {0, 25, 50, 75};
    const int blue[] = {200, 150, 100, 50};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(row[4 * x + 0], red[x]) << x;
        EXPECT_EQ(row[4 * x + 1], 100) << x;
        EXPECT_EQ(row[4 * x + 2], blue[x]) << x;
        EXPECT_EQ(row[4 * x + 3], 0xEE) << x; // alpha untouched
    }
    EXPECT_EQ(row[4 * 4], 0xEE);

    std::vector<uint8_t> back(4 * 8, 0xEE);
    // The ends are given in reverse; pixels 2 to 5 are filled, both included.
    fillGradientSpan(back.data(), 5, 2, 9, 9, 9, 9, 9, 9);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(back[4 * x], (x >= 2 && x <= 5) ? 9 : 0xEE) << x;

    uint8_t rgba[4];
    setRGBA(rgba, 1, 2, 3, 4);
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(rgba[3], 4);
}

TEST(TextFormat, UpperCaseOnlyTouchesAsciiLetters)
{
    char text[] = "abz-AZ 09\xc3\xa9";
    EXPECT_TRUE(strToUpper(text));
    EXPECT_STREQ(text, "ABZ-AZ 09\xc3\xa9");
    char empty[] = "";
    EXPECT_TRUE(strToUpper(empty));
    EXPECT_FALSE(strToUpper(nullptr));
}

TEST(TextFormat, ThousandsSeparators)
{
    // The size counts the terminator: "123,456" has 7 characters and needs 8, and with 7 the
    // result is empty. INT_MIN is listed because its positive value does not fit an int.
    struct Case {
        int value;
        int size;
        const char* text;
    } cases[] = {
        {1234567, 32, "1,234,567"}, {-1000, 32, "-1,000"},        {999, 32, "999"},
        {0, 32, "0"},               {123456, 7, ""},              {123456, 8, "123,456"},
        {-5, 1, ""},                {-5, 2, "-"},                 {-5, 3, "-5"},
        {INT_MIN, 32, "-2,147,483,648"}, {1000, 6, "1,000"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        // The filler leaves no zero byte in the buffer, so a missing terminator would show up in
        // the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(formatThousands(c.value, buffer, c.size), c.text) << c.value << " in " << c.size;
    }
}

TEST(TextFormat, UrlEncodeKeepsOnlyLettersAndDigits)
{
    EXPECT_EQ(urlEncode("a b-c"), "a%20b%2Dc");
    EXPECT_EQ(urlEncode("x.y_z~"), "x%2Ey%5Fz%7E");
    // Encoding goes byte by byte, so one two-byte UTF-8 character becomes two escapes.
    EXPECT_EQ(urlEncode("\xc3\xa9/"), "%C3%A9%2F");
    EXPECT_EQ(urlEncode(""), "");
}

TEST(VersionNumbers, ShorterListIsPaddedInPlace)
{
    // The missing part counts as 0, and the shorter argument itself is lengthened, so the caller's
    // vector changes.
    std::vector<int> a{2, 7}, b{2, 7, 0};
    EXPECT_EQ(compareVersionNumbers(a, b), 0);
    EXPECT_EQ(a, (std::vector<int>{2, 7, 0}));

    // Parts compare as numbers, 10 above 9, and the first difference decides; the extra 5 has no
    // effect.
    std::vector<int> c{2, 10}, d{2, 9, 5};
    EXPECT_EQ(compareVersionNumbers(c, d), 1);
    EXPECT_EQ(compareVersionNumbers(d, c), -1);
    std::vector<int> e, f;
    EXPECT_EQ(compareVersionNumbers(e, f), 0);
}

TEST(SortByKey, MovesEveryParallelArrayAlong)
{
    int32_t keys[] = {3, 1, 2};
    // No element size is passed to sortByKey: a and b must have 48 bytes per element and c 12.
    uint8_t a[3][48], b[3][48], c[3][12];
    for (int i = 0; i < 3; ++i) {
        std::memset(a[i], keys[i], 48);
        std::memset(b[i], 10 + keys[i], 48);
        std::memset(c[i], 20 + keys[i], 12);
    }
    sortByKey(3, false, keys, a, b, c);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys[i], i + 1);
        EXPECT_EQ(a[i][47], i + 1);
        EXPECT_EQ(b[i][0], 10 + i + 1);
        EXPECT_EQ(c[i][11], 20 + i + 1);
    }
}

TEST(SortByKey, RecordsAndMissingArrays)
{
    // With the second argument true the keys sit at the start of 12-byte records, which move as a
    // whole.
    struct Record {
        int32_t key;
        int32_t tag;
        int32_t spare;
    };
    std::vector<Record> records;
    unsigned seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Only 17 different keys for 200 records guarantee many duplicates. The fixed seed repeats
        // the same data on each run, and tag remembers the original position.
        records.push_back({int32_t((seed >> 16) % 17), i, 0});
    }
    std::vector<Record> before = records;
    std::vector<uint8_t> c(200 * 12);
    for (int i = 0; i < 200; ++i)
        std::memcpy(&c[size_t(i) * 12], &i, sizeof i);
    sortByKey(200, true, records.data(), nullptr, nullptr, c.data());
    for (int i = 0; i < 200; ++i) {
        if (i > 0) {
            EXPECT_LE(records[i - 1].key, records[i].key);
        }
        int original;
        std::memcpy(&original, &c[size_t(i) * 12], sizeof original);
        EXPECT_EQ(original, records[i].tag); // the parallel array followed its record
        // The order among equal keys is not checked, only that each record and its entry in c
        // stayed together.
        EXPECT_EQ(before[size_t(original)].key, records[i].key);
    }

    int32_t two[] = {5, 5};
    sortByKey(2, false, two, nullptr, nullptr, nullptr);
    // With a count of zero even the keys may be null.
    sortByKey(0, false, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(two[0], 5);
}

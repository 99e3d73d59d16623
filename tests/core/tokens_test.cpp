/*
 * Exercises the two text scanners of the core: one that cuts plain text into tokens, lines and
 * delimited pieces, and one that reads XML tags one at a time. Each scanner returns the place
 * where it stopped, so a caller reads on by passing that pointer to the next call. The token
 * functions write into a buffer of the caller and are held to its size, to an optional limit and
 * to an optional running counter. The tag reader fills an XmlTag that can be handed in again, and
 * the end pointer bounds its scan instead of a NUL.
 */
#include "core/tokens.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(Tokens, NextTokenSkipsBlanksAndComments)
{
    const char* text = "   // note\n  WORD rest";
    char out[64];
    int counter = 0;
    // The counter takes in what was skipped as well as the token: 3 blanks, the 7 characters of
    // the comment, the line break, 2 blanks and WORD make 17, which is also the distance to the
    // returned pointer.
    const char* end = getNextToken(text, out, -1, &counter, sizeof out);
    EXPECT_STREQ(out, "WORD");
    EXPECT_EQ(*end, ' ');
    EXPECT_EQ(counter, int(end - text));

    getNextToken("abc//x", out, -1, nullptr, sizeof out);
    EXPECT_STREQ(out, "abc");
    // In the text itself this is two backslashes, so a doubled backslash opens a comment just as a
    // doubled slash does.
    getNextToken("\\\\ comment\r\na/b\\c d", out, -1, nullptr, sizeof out);
    EXPECT_STREQ(out, "a/b\\c") << "single separators belong to the token";
}

TEST(Tokens, LongTokensAreCutButConsumed)
{
    const char* text = "abcdef next";
    char out[4];
    // Four bytes hold three characters and the closing NUL. The returned pointer still passes all
    // six characters, otherwise the next call would deliver "def" as a token of its own.
    const char* end = getNextToken(text, out, -1, nullptr, sizeof out);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(end, text + 6);
}

TEST(Tokens, LimitAndAnExistingCounterShortenTheScan)
{
    char out[16];
    getNextToken("abcdef", out, 3, nullptr, sizeof out);
    EXPECT_STREQ(out, "abc");
    // The limit is compared with the running counter, not with this call's length: starting at 2
    // with a limit of 3 leaves room for one character.
    int counter = 2;
    getNextToken("abcdef", out, 3, &counter, sizeof out);
    EXPECT_STREQ(out, "a");
}

TEST(Tokens, RestOfLine)
{
    // A tab ends the value, a line holding just a comment is passed over, and one trailing blank
    // is removed, not all of them.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  A value with spaces \n", "A value with spaces"},
        {"x\ty", "x"},
        {"// c\n  value // trailing comment\nnext", "value"},
        {"two spaces  \n", "two spaces "},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        getLine(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char out[64];
    const char* text = "value // comment\nnext";
    EXPECT_EQ(*getRestOfLine(text, out), '\n') << "the line break is not consumed";
}

TEST(Tokens, DelimitedAndSpaces)
{
    char out[16];
    const char* text = ",,a,b";
    // Leading delimiters are skipped rather than read as empty fields. The pointer stops on the
    // comma after "a" at index 3, so that comma is left for the next call.
    const char* end = getDelimitedToken(',', text, out, -1, nullptr, sizeof out);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(end, text + 3);
    EXPECT_EQ(*skipSpaces("  \tx"), '\t');
    // The count caps the skipping: two of the four blanks are passed and the pointer rests on the
    // third.
    EXPECT_EQ(*skipSpaces("    x", 2), ' ');
}

TEST(XmlTags, OpeningTagWithAttributesAndContentThenClosing)
{
    const std::string text = "<EMITTER name=\"a\" x = \"1\">text</EMITTER>";
    const char* end = text.data() + text.size();
    XmlTag tag;
    const char* p = readXmlTag(text.data(), &tag, end);
    EXPECT_STREQ(tag.name, "EMITTER");
    ASSERT_EQ(tag.count, 2);
    EXPECT_STREQ(tag.Attribute("name"), "a");
    EXPECT_STREQ(tag.Attribute("x"), "1");
    // The content points into the source text and has no NUL of its own, so it must be read
    // together with its length.
    EXPECT_EQ(std::string(tag.content, size_t(tag.contentLength)), "text");
    p = readXmlTag(p, &tag, end);
    EXPECT_STREQ(tag.name, "/EMITTER");
    EXPECT_TRUE(tag.closing);
    EXPECT_EQ(p, end);
    // Reading at the end is allowed and gives an empty name, which a loop over tags can use as its
    // stop.
    readXmlTag(p, &tag, end);
    EXPECT_STREQ(tag.name, "");
    EXPECT_EQ(tag.content, end);
}

TEST(XmlTags, SelfClosingCommentsAndLongNames)
{
    std::string text = "<a b=\"1\"/>rest";
    XmlTag tag;
    const char* p = readXmlTag(text.data(), &tag, text.data() + text.size());
    EXPECT_TRUE(tag.selfClosing);
    EXPECT_STREQ(p, "rest");

    text = "<!-- note -->";
    p = readXmlTag(text.data(), &tag, text.data() + text.size());
    EXPECT_STREQ(tag.name, "!--");
    // A comment gets no treatment of its own: its opening characters become the name, and the scan
    // rests on the closing bracket.
    EXPECT_EQ(*p, '>');

    text = "<" + std::string(300, 'n') + ">";
    readXmlTag(text.data(), &tag, text.data() + text.size());
    EXPECT_EQ(std::strlen(tag.name), 255u);

    text = "<tag unterminated=\"value";
    readXmlTag(text.data(), &tag, text.data() + text.size());
    EXPECT_EQ(tag.content, text.data() + text.size()) << "a tag cut off by the end stops there";
}

TEST(XmlTags, TheAttributeArrayGrowsAndIsReused)
{
    std::string text = "<t a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\"><u/>";
    XmlTag tag;
    const char* p = readXmlTag(text.data(), &tag, text.data() + text.size());
    EXPECT_EQ(tag.count, 5);
    EXPECT_EQ(tag.capacity, 8);
    EXPECT_STREQ(tag.Attribute("e"), "5");
    readXmlTag(p, &tag, text.data() + text.size());
    EXPECT_EQ(tag.count, 0);
    // The second read resets the count but keeps the storage. Attributes of the earlier tag must
    // not be found any more, though their slots are still there.
    EXPECT_EQ(tag.capacity, 8);
    EXPECT_EQ(tag.Attribute("a"), nullptr);
}

TEST(XmlTags, NulBytesInsideATagDoNotStallTheScan)
{
    // A binary or damaged file: the scan must reach the end instead of adding attributes
    // forever at the NUL byte.
    static const char raw[] = "<t a=\"1\" \0>x";
    // The length is given explicitly because building the string from the bare pointer would stop
    // at the embedded NUL and leave nothing to test.
    const std::string text(raw, sizeof raw - 1);
    XmlTag tag;
    const char* end = text.data() + text.size();
    const char* p = readXmlTag(text.data(), &tag, end);
    EXPECT_STREQ(tag.name, "t");
    EXPECT_EQ(tag.count, 2) << "the NUL starts an attribute that runs to the end";
    EXPECT_STREQ(tag.Attribute("a"), "1");
    EXPECT_EQ(p, end);
}

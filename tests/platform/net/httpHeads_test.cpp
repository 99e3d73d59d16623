// The two readers of HTTP header text: the caller's "Name: value" lines, and the head of an
// answer as the network delivers it.
#include "platform/net/HttpResponseHead.h"
#include "platform/net/cp_http.h"
#include "platform/net/httpHeaderLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Passes header text to two parsers and compares what they keep. parseHeaderLines takes a complete
// list in one call, while HttpResponseHead takes one line at a time and holds its state between
// calls, so a test can spread one answer over several feeds. feed returns the result of the last
// line alone; a test that cares about a point in the middle stops feeding there and checks.
HttpResponseHead::Result feed(HttpResponseHead& head, const std::vector<std::string>& lines)
{
    HttpResponseHead::Result result = HttpResponseHead::Result::More;
    for (const std::string& line : lines)
        result = head.AddLine(line.data(), line.size());
    return result;
}

} // namespace

TEST(HeaderLines, SplitAtTheFirstSeparatorOnly)
{
    // The separator is a colon followed by a space, so "C:no-space" is dropped, and so is the line
    // without a name. Of the seven lines five remain, and "a" merges into "A", which leaves four
    // fields.
    const std::vector<std::string> lines = {"A: 1", "B: x: y", "a: 2", "C:no-space", "D: ", ": nameless", "E:  two"};
    const std::vector<HttpHeaderField> fields = parseHeaderLines(&lines);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].name, "A");
    // Names match without regard to case. The later value takes the earlier field's place and its
    // spelling of the name.
    EXPECT_EQ(fields[0].value, "2"); // replaced by the later "a"
    EXPECT_EQ(fields[1].value, "x: y");
    EXPECT_EQ(fields[2].name, "D");
    EXPECT_EQ(fields[2].value, "");
    EXPECT_EQ(fields[3].value, " two");
    EXPECT_TRUE(parseHeaderLines(nullptr).empty());
}

TEST(HeaderLines, LineBreaksAndBadNamesAreLeftOut)
{
    // The explicit length of 6 keeps the zero byte and the "b" after it; a plain literal would end
    // at "X: a". A bad line is left out whole, so "Y: b" cannot turn into a header of its own.
    const std::vector<std::string> lines = {"X: a\r\nY: b", "X: a\nb",   std::string("X: a\0b", 6),
                                            "Two Words: v", "Na\tme: v", "X-Ok: fine"};
    const std::vector<HttpHeaderField> fields = parseHeaderLines(&lines);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "X-Ok");
}

TEST(ResponseHead, ReadsStatusFieldsAndTheEnd)
{
    HttpResponseHead head;
    EXPECT_EQ(feed(head, {"HTTP/1.1 200 OK\r\n", "Content-Length: 12\r\n", "X-Colon:  a: b \r\n", "Set-Cookie: a=1\r\n",
                          "set-cookie: b=2\r\n", "X-Folded: first\r\n", "   second\r\n"}),
              HttpResponseHead::Result::More);
    EXPECT_EQ(feed(head, {"\r\n"}), HttpResponseHead::Result::Complete);
    EXPECT_EQ(head.Code(), 200);
    EXPECT_EQ(head.ContentLength(), 12);
    // A repeated field is joined to the first with a comma, where parseHeaderLines would replace
    // it. Spaces around a value are trimmed, and a line that begins with spaces continues the one
    // before.
    const std::vector<std::string> expected = {"Content-Length: 12", "X-Colon: a: b", "Set-Cookie: a=1, b=2",
                                               "X-Folded: first second"};
    EXPECT_EQ(head.Lines(), expected);
    // Trailers after the end change nothing.
    EXPECT_EQ(feed(head, {"X-Trailer: t\r\n"}), HttpResponseHead::Result::Complete);
    EXPECT_EQ(head.Lines().size(), 4u);
}

TEST(ResponseHead, InterimAnswersAreDropped)
{
    HttpResponseHead head;
    // The empty line ends the interim head, yet the result is More because the final answer is
    // still to come. Its code and fields are forgotten.
    EXPECT_EQ(feed(head, {"HTTP/1.1 100 Continue\r\n", "X-Interim: 1\r\n", "\r\n"}), HttpResponseHead::Result::More);
    EXPECT_EQ(feed(head, {"HTTP/2 404\r\n", "\r\n"}), HttpResponseHead::Result::Complete);
    EXPECT_EQ(head.Code(), 404);
    EXPECT_TRUE(head.Lines().empty());
    // -1 means that no length was given, which keeps it apart from a length of 0.
    EXPECT_EQ(head.ContentLength(), -1);
}

TEST(ResponseHead, HostileHeadsAreRefused)
{
    const std::vector<std::vector<std::string>> refused = {
        {"Content-Length: 1\r\n"}, // no status line
        {"HTTP/1.1 2000 OK\r\n"},  // not a three-digit code
        {"HTTP/1.1 099 Low\r\n"},  // outside 100..599
        {"HTTP/1.1 abc\r\n"},
        {"HTTP/1.1\r\n"},
        {"HTTP/1.1 200 OK\r\n", std::string(HttpResponseHead::kMaxBytes, 'a') + ": b\r\n"},
    };
    for (const auto& lines : refused) {
        HttpResponseHead head;
        EXPECT_EQ(feed(head, lines), HttpResponseHead::Result::Refused) << lines[0];
        EXPECT_FALSE(head.Refusal().empty());
    }
    HttpResponseHead many;
    // The names differ on purpose: repeated ones would be joined into one line and not raise the
    // count. Exactly the limit is accepted, and one more is refused.
    feed(many, {"HTTP/1.1 200 OK\r\n"});
    for (size_t i = 0; i < kHttpMaxHeaderLines; ++i)
        feed(many, {"X-" + std::to_string(i) + ": v\r\n"});
    EXPECT_EQ(many.Lines().size(), kHttpMaxHeaderLines);
    EXPECT_EQ(feed(many, {"X-One-Too-Many: v\r\n"}), HttpResponseHead::Result::Refused);
}

TEST(ResponseHead, ControlCharactersLeaveTheValues)
{
    HttpResponseHead head;
    feed(head,
         {"HTTP/1.1 200 OK\r\n", std::string("X-A: a\x01\x1b[2Jb\x7f\tc\r\n"), "Content-Length: 12x\r\n", "\r\n"});
    ASSERT_EQ(head.Lines().size(), 2u);
    // The bytes 0x01, 0x1b and 0x7f vanish and the tab becomes a space. "[2J" stays because it is
    // ordinary text once the escape byte is gone.
    EXPECT_EQ(head.Lines()[0], "X-A: a[2Jb c");
    // "12x" is not read as 12: the field stays in the list, but the length counts as not given.
    EXPECT_EQ(head.ContentLength(), -1);
}

/*
 * Checks checkOggPages against one whole stereo stream and against copies of it broken in known
 * ways. The page offsets found by scanning the good stream decide where some copies are cut or
 * altered. Each bad input must be refused with a reason that contains the expected words.
 */
#include "SoundTestSupport.h"

#include "platform/audio/oggPages.h"

#include <gtest/gtest.h>

namespace {

// Where each page starts.
std::vector<size_t> pageStarts(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> starts;
    // Adding 4 to i, instead of taking 4 from the size, keeps the bound from wrapping when there
    // are fewer than four bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S')
            starts.push_back(i);
    return starts;
}

} // namespace

TEST(OggPages, AcceptsAWholeStreamAndNamesWhatIsWrongWithABrokenOne)
{
    const std::vector<uint8_t> good = readBytes(soundFixture("tone1k_stereo.ogg"));
    const std::vector<size_t> starts = pageStarts(good);
    // Fatal, because the cases below index starts[2] and call starts.back().
    ASSERT_EQ(starts.size(), 3u) << "two header pages and one of samples";
    std::string why;
    EXPECT_TRUE(checkOggPages(good.data(), good.size(), &why)) << why;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "the file is empty"});
    cases.push_back({"not Ogg", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not an Ogg stream"});
    cases.push_back({"cut inside the first page header", {good.begin(), good.begin() + 20}, "page 1 is cut short"});
    cases.push_back({"cut inside a page", {good.begin(), good.begin() + long(good.size() / 2)}, "is cut short"});
    cases.push_back({"cut where the last page starts", {good.begin(), good.begin() + long(starts.back())},
                     "the stream is cut short after page"});
    std::vector<uint8_t> flipped = good;
    // XOR with a nonzero value is certain to change the byte.
    flipped[(starts[2] + good.size()) / 2] ^= 0x5A; // inside the third page's samples
    cases.push_back({"a changed byte in the third page", flipped, "page 3 is damaged"});
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    cases.push_back({"a stray byte after the end", trailing, "page 4 is damaged"});

    for (const Case& c : cases) {
        // Cleared so that the previous case's reason cannot satisfy this one.
        why.clear();
        EXPECT_FALSE(checkOggPages(c.bytes.data(), c.bytes.size(), &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

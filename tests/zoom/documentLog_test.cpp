// A document's log is bounded line by line, whichever layer writes its lines: the interface's
// log, and the process's log and console that the fonts and pictures write to while one of its
// elements works. The minute the bound counts in is the game clock's.
#include "ZoomFixture.h"
#include "occurrences.h"

#include "platform/cp_log.h"
#include "support/StillClock.h"
#include "zoom/model/DocumentBudget.h"

#include <functional>

namespace {

const char* const kRefusal = "lines a minute; its further lines are counted, not written";

} // namespace

TEST_F(ZoomTest, ADocumentsLinesAreCountedOneByOneWhicheverLayerWritesThemWithinAMinuteOfTheGameClock)
{
    struct Writer {
        const char* name;
        std::function<void(Zoom&, const char*)> write;
    };
    // Every writer a document's element can reach: the interface's log and the process's two.
    const std::vector<Writer> writers = {
        {"the interface's log", [](Zoom& zoom, const char* text) { zoom.Print("%s", text); }},
        {"the process's log", [](Zoom&, const char* text) { cp_log("%s", text); }},
        {"the process's console", [](Zoom&, const char* text) { cp_consolePrintf("%s", text); }},
    };
    const StillClock still;
    constexpr uint64_t kMessages = DocumentBudget::kLogLinesPerMinute / 3 + 7;
    for (size_t row = 0; row < writers.size(); ++row) {
        const Writer& writer = writers[row];
        SCOPED_TRACE(writer.name);
        // A document of its own, so a budget of its own.
        const std::string id = "x" + std::to_string(row);
        ASSERT_TRUE(LoadText(document("<OBJECT id=\"" + id + "\"/>"), false, "zoom/doc" + id + ".xml")) << Log();
        const ZmlProject* project = Object(id).GetProject();
        NewLog();
        ::testing::internal::CaptureStderr();
        {
            const Zoom::LogScope scope(zoom.get(), project);
            for (uint64_t i = 0; i < kMessages; ++i)
                writer.write(*zoom, "three\nlines\nof a message\n");
        }
        std::string written = NewLog() + ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(written, "of a message\n"), DocumentBudget::kLogLinesPerMinute / 3)
            << "each line of a message counts";
        EXPECT_EQ(occurrences(written, kRefusal), 1u);

        // The next minute begins afresh, saying first how many lines the last one left out.
        cp_advanceSimulatedClock(60000);
        ::testing::internal::CaptureStderr();
        {
            const Zoom::LogScope scope(zoom.get(), project);
            writer.write(*zoom, "one more\n");
        }
        written = NewLog() + ::testing::internal::GetCapturedStderr();
        const uint64_t leftOut = (kMessages - DocumentBudget::kLogLinesPerMinute / 3) * 3;
        EXPECT_NE(written.find("(" + std::to_string(leftOut) + " more lines of a document were left out of the log)\n"),
                  std::string::npos)
            << written;
        EXPECT_EQ(occurrences(written, "one more\n"), 1u);
        EXPECT_EQ(occurrences(written, kRefusal), 0u) << "the bound is said once a document";
    }
}

// The count of the lines a minute left out is written once the minute is over, in the first
// frame after it, whether the document logs again or not; and only once.
TEST_F(ZoomTest, TheLinesAMinuteLeftOutAreCountedInTheLogOnceItIsOverThoughTheDocumentSaysNoMore)
{
    const StillClock still;
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"x\"/>"), false)) << Log();
    const ZmlProject* project = Object("x").GetProject();
    {
        const Zoom::LogScope scope(zoom.get(), project);
        for (uint64_t i = 0; i < DocumentBudget::kLogLinesPerMinute + 5; ++i)
            zoom->Print("a line\n");
    }
    zoom->Update(0.016, 0.016);
    EXPECT_EQ(NewLog().find("more lines of a document"), std::string::npos) << "the minute goes on";

    cp_advanceSimulatedClock(60000);
    zoom->Update(0.016, 0.016);
    EXPECT_NE(NewLog().find("(5 more lines of a document were left out of the log)\n"), std::string::npos);
    cp_advanceSimulatedClock(60000);
    zoom->Update(0.016, 0.016);
    {
        const Zoom::LogScope scope(zoom.get(), project);
        zoom->Print("a line\n");
    }
    EXPECT_EQ(NewLog(), "a line\n") << "said once";
}

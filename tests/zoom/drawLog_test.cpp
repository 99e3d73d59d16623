// What a document makes the game log while it draws counts against its one log allowance, as
// what it logs while it is read and updated does: an element that has a line logged in every
// frame it draws fills at most the allowance of a minute, however many frames it is drawn in.
#include "ZoomFixture.h"
#include "occurrences.h"

#include "support/StillClock.h"
#include "zoom/model/DocumentBudget.h"

TEST_F(ZoomTest, ADocumentThatHasALineLoggedInEveryFrameItDrawsLogsWithinItsAllowance)
{
    // The root lives as long as the interface: each try to destroy it is refused with a line.
    ASSERT_TRUE(LoadText(document(
        R"(<OBJECT id="top"><Scripts><OnDraw>
            local root = self
            while root.parent do root = root.parent end
            zoom:DestroyObject(root)
        </OnDraw></Scripts></OBJECT>)")))
        << Log();
    NewLog();
    const StillClock still;
    constexpr uint64_t kFrames = DocumentBudget::kLogLinesPerMinute * 2;
    for (uint64_t frame = 0; frame < kFrames; ++frame)
        zoom->Draw();
    const std::string log = NewLog();
    EXPECT_EQ(occurrences(log, "the root object cannot be destroyed"), DocumentBudget::kLogLinesPerMinute) << log;
    EXPECT_EQ(occurrences(log, "lines a minute; its further lines are counted, not written"), 1u) << log;
}

// A copy of a document's element (an instance a script or the game makes of it) belongs to the
// same document: for every kind of element that keeps geometry, what its copies keep is taken
// from the document's one allowance, the copies past it keep nothing, and a copy that goes
// gives back what it kept.
#include "ZoomFixture.h"
#include "pictureFiles.h"
#include "rgbaDisplay.h"

#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/ZRectangle.h"
#include "zoom/widgets/ZShape.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct CopiedKind {
    // One element "a" costing a few thousand units of geometry.
    std::string element;
    // The units the element keeps of its document's allowance.
    std::function<uint64_t(ZObject&)> kept;
    // Whether the element draws its fallback: its geometry was refused.
    std::function<bool(ZObject&)> fallback;
};

std::vector<CopiedKind> copiedKinds()
{
    std::string triangle = "M0,0";
    for (int i = 1; i < 300; ++i)
        triangle += " L" + std::to_string(i) + "," + std::to_string(i % 2 ? 200 : 190);
    return {
        {"<RECTANGLE id=\"a\" width=\"300\" height=\"200\" radius=\"40\" cornerSteps=\"90\"/>",
         [](ZObject& o) { return static_cast<ZRectangle&>(o).geometry.claim.Held(); },
         [](ZObject& o) { return static_cast<ZRectangle&>(o).geometry.shape.segments.count == 0; }},
        {"<SHAPE id=\"a\" width=\"200\" height=\"200\" polygonFillMode=\"stretch\" color=\"red\" polygon=\"" +
             triangle + " Z\"/>",
         [](ZObject& o) { return static_cast<ZShape&>(o).shape.claim.Held(); },
         [](ZObject& o) { return static_cast<ZShape&>(o).shape.fitted.segments.count == 0; }},
        {"<IMAGE id=\"a\" source=\"dot.png\" fillMode=\"tile\" width=\"40\" height=\"40\"/>",
         [](ZObject& o) { return static_cast<ZImage&>(o).renderer.geometryClaim.Held(); },
         [](ZObject& o) { return static_cast<ZImage&>(o).renderer.DrawingMesh().Empty(); }},
    };
}

class CopiedElementTest : public ZoomTest {
protected:
    static void SetUpTestSuite() { RgbaDisplaySuite::Use(); }
    static void TearDownTestSuite() { RgbaDisplaySuite::Restore(); }
};

TEST_F(CopiedElementTest, CopiesOfAnElementKeepTheirGeometryFromItsDocumentsAllowance)
{
    std::filesystem::create_directories(folders.Data("zoom"));
    ASSERT_TRUE(writeGreyPng(folders.Data("zoom/dot.png"), 1, 1));
    constexpr int kMostCopies = 200;
    for (const CopiedKind& kind : copiedKinds()) {
        SCOPED_TRACE(kind.element.substr(0, 30));
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(kind.element), false)) << Log();
        zoom->Update(0.016, 0.016);
        ZObject& original = Object("a");
        const DocumentBudget& budget = *original.GetProject()->Budget();
        const uint64_t each = kind.kept(original);
        ASSERT_GT(each, 0u);

        std::vector<ZObject*> copies;
        uint64_t held = each;
        int keeping = 0;
        while (copies.size() < kMostCopies) {
            ZObject* copy = zoom->Instantiate(&original, true, true);
            ASSERT_NE(copy, nullptr);
            copies.push_back(copy);
            zoom->Update(0.016, 0.016);
            held += kind.kept(*copy);
            if (kind.fallback(*copy))
                break;
            EXPECT_EQ(kind.kept(*copy), each);
            ++keeping;
        }
        EXPECT_GE(keeping, 1) << "a copy keeps what the original keeps while the allowance has room";
        EXPECT_LT(copies.size(), size_t(kMostCopies)) << "the copies count in the document's allowance";
        EXPECT_EQ(budget.Held(DocumentBudget::GEOMETRY), held) << "what each keeps is counted once";
        EXPECT_LE(held, DocumentBudget::kGeometryUnits);

        // The copies that go give back what they kept, and a new copy keeps its own again.
        for (ZObject* copy : copies)
            zoom->DestroyObject(copy, 0);
        zoom->Update(0.016, 0.016);
        EXPECT_EQ(budget.Held(DocumentBudget::GEOMETRY), each);
        ZObject* again = zoom->Instantiate(&original, true, true);
        ASSERT_NE(again, nullptr);
        zoom->Update(0.016, 0.016);
        EXPECT_FALSE(kind.fallback(*again));
        EXPECT_EQ(kind.kept(*again), each);
    }
}

} // namespace

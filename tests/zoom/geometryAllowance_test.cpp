// The geometry of a document's elements is bounded as a whole: for every kind of element that
// keeps geometry, copies of one costly element in a document and a document nested in it take
// their shared allowance in turn, those past it keep nothing and show their fallback, the
// document says so once, and another document has an allowance of its own.
#include "ZoomFixture.h"
#include "pictureFiles.h"
#include "rgbaDisplay.h"

#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/ZRectangle.h"
#include "zoom/widgets/ZShape.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A closed path of `count` points round a circle: an outline that triangulates, written short
// (whole numbers, the lines implied) so that sixty fit in a document.
std::string circlePath(int count)
{
    std::string path = "M";
    for (int i = 0; i < count; ++i) {
        const double turn = 2 * M_PI * i / count;
        path += " " + std::to_string(std::lround(1000 + 1000 * std::cos(turn))) + "," +
                std::to_string(std::lround(1000 - 1000 * std::sin(turn)));
    }
    return path + " Z";
}

struct GeometryKind {
    std::string tag;
    // One element, whose id is %, costing a few thousand units.
    std::string element;
    // The units the element keeps of its document's allowance.
    std::function<uint64_t(ZObject&)> kept;
    // Whether the element draws its fallback: its geometry was refused.
    std::function<bool(ZObject&)> fallback;
};

std::vector<GeometryKind> geometryKinds()
{
    return {
        {"SHAPE", "<SHAPE id=\"%\" width=\"200\" height=\"200\" polygonFillMode=\"stretch\" color=\"red\" polygon=\"" +
                      circlePath(400) + "\"/>",
         [](ZObject& o) { return static_cast<ZShape&>(o).shape.claim.Held(); },
         [](ZObject& o) { return static_cast<ZShape&>(o).shape.fitted.segments.count == 0; }},
        {"RECTANGLE", "<RECTANGLE id=\"%\" width=\"300\" height=\"200\" radius=\"40\" cornerSteps=\"90\"/>",
         [](ZObject& o) { return static_cast<ZRectangle&>(o).geometry.claim.Held(); },
         [](ZObject& o) { return static_cast<ZRectangle&>(o).geometry.shape.segments.count == 0; }},
        {"IMAGE", "<IMAGE id=\"%\" source=\"dot.png\" fillMode=\"tile\" width=\"40\" height=\"40\"/>",
         [](ZObject& o) { return static_cast<ZImage&>(o).renderer.geometryClaim.Held(); },
         [](ZObject& o) { return static_cast<ZImage&>(o).renderer.DrawingMesh().Empty(); }},
    };
}

std::string repeat(const std::string& element, const std::string& prefix, int from, int to)
{
    std::string body;
    for (int i = from; i < to; ++i) {
        std::string copy = element;
        copy.replace(copy.find('%'), 1, prefix + std::to_string(i));
        body += copy;
    }
    return body;
}

class GeometryAllowanceTest : public ZoomTest {
protected:
    static void SetUpTestSuite() { RgbaDisplaySuite::Use(); }
    static void TearDownTestSuite() { RgbaDisplaySuite::Restore(); }
};

TEST_F(GeometryAllowanceTest, ADocumentAndTheDocumentsNestedInItShareOneAllowanceOfGeometry)
{
    std::filesystem::create_directories(folders.Data("zoom"));
    ASSERT_TRUE(writeGreyPng(folders.Data("zoom/dot.png"), 1, 1));
    constexpr int kCopies = 60;
    for (const GeometryKind& kind : geometryKinds()) {
        SCOPED_TRACE(kind.tag);
        zoom->Reset();
        NewLog();
        // Half the copies stand in the document, half in a document nested in it.
        ASSERT_TRUE(LoadText(document(repeat(kind.element, "a", 0, kCopies / 2) + "<ZML version=\"1\">" +
                                      repeat(kind.element, "a", kCopies / 2, kCopies) + "</ZML>"),
                             false))
            << Log();
        for (int frame = 0; frame < 2; ++frame)
            zoom->Update(0.016, 0.016);

        uint64_t held = 0;
        int keeping = 0;
        for (int i = 0; i < kCopies; ++i) {
            ZObject& element = Object("a" + std::to_string(i));
            held += kind.kept(element);
            if (!kind.fallback(element) && keeping == i)
                ++keeping;
        }
        EXPECT_GE(keeping, 2) << "the first elements keep their geometry";
        EXPECT_LT(keeping, kCopies / 2) << "the nested document's elements count in the outer one's allowance";
        EXPECT_LE(held, DocumentBudget::kGeometryUnits);
        EXPECT_EQ(held, Object("a0").GetProject()->Budget()->Held(DocumentBudget::GEOMETRY)) << "what each keeps is counted once";
        for (int i = keeping; i < kCopies; ++i)
            EXPECT_TRUE(kind.fallback(Object("a" + std::to_string(i)))) << i << " past the allowance";
        const std::string log = NewLog();
        const std::string line = "the " + kind.tag + " \"a" + std::to_string(keeping) +
                                 "\" would take its document's geometry past 65536 units";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_EQ(log.find("would take its document's geometry", log.find(line) + line.size()), std::string::npos)
            << "said once for the document: " << log;

        // Another document has an allowance of its own.
        ASSERT_TRUE(LoadText(document(repeat(kind.element, "b", 0, 2)), false, "zoom/next.xml")) << Log();
        zoom->Update(0.016, 0.016);
        EXPECT_FALSE(kind.fallback(Object("b0")));
        EXPECT_FALSE(kind.fallback(Object("b1")));
    }
}

// A copy of a document's element (an instance a script or the game makes of it) belongs to the
// same document: what its copies keep is taken from the document's one allowance, the copies past
// it keep nothing, and a copy that goes gives back what it kept.
TEST_F(GeometryAllowanceTest, CopiesOfAnElementKeepTheirGeometryFromItsDocumentsAllowance)
{
    std::filesystem::create_directories(folders.Data("zoom"));
    ASSERT_TRUE(writeGreyPng(folders.Data("zoom/dot.png"), 1, 1));
    constexpr int kMostCopies = 200;
    for (const GeometryKind& kind : geometryKinds()) {
        SCOPED_TRACE(kind.tag);
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(repeat(kind.element, "a", 0, 1)), false)) << Log();
        zoom->Update(0.016, 0.016);
        ZObject& original = Object("a0");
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

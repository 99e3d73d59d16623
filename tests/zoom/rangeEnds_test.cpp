// What the ranges of attributes are for, held by their effect rather than by their table: a
// document whose every element kind has every attribute its catalogues declare at an end of
// its range loads and draws at a cost of the order of the shipped bulletin's, and leaves no
// element holding a number that is not finite, lists of numbers with NaN and infinities in
// them included. The kinds and attributes come from the code's own lists, so a new one is
// set to its ends too.
#include "GlTestScreen.h"
#include "attributeNumbers.h"
#include "pictureFiles.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "platform/cp_usage.h"
#include "support/TempFolders.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/zmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kEndFrames = 3;
// What a document at the ends may cost, in bulletins: the dearest (43 scroll bars, each drawn
// 3 times) takes five to twelve; with outlines a thousand units wide it took fifty to a hundred
// and forty.
constexpr double kBulletins = 25;

// The text at one end of a range: a number's lowest or highest, a text empty or as long as it
// may be.
std::string endOf(const ZValueRange& range, bool high)
{
    if (range.kind == ZValueRange::NUMBER)
        return formatNumber(high ? range.high : range.low);
    if (range.kind == ZValueRange::TEXT && high)
        return std::string(range.maxBytes, 'x');
    return "";
}

using Attributes = std::map<std::string, std::string>;

// A flag: a state (dragging, flicking, pressed) that is as much a document's to set as a number.
bool isFlag(const ZAttributeDescriptor& entry)
{
    const std::string text = entry.defaultText;
    return text == "TRUE" || text == "FALSE";
}

// On the screen, so that what it draws is drawn.
const Attributes kOnScreen = {{"x", "20"}, {"y", "20"}, {"width", "240"}, {"height", "400"}};

// The elements of the kind at one end, by their attributes: one with all of its own attributes
// there, one for each attribute every object has (which place and size it, so each is there
// alone), and one whose numbers are lists holding what is not a finite number, with every flag
// set and the left button held, as in a drag, whose state reads such lists.
std::vector<Attributes> kindAtEnd(const ZAttributeCatalogue& object, const ZAttributeCatalogue* own, bool high)
{
    std::vector<Attributes> elements = {kOnScreen};
    if (own)
        for (const ZAttributeDescriptor& entry : own->Entries())
            if (entry.range.kind != ZValueRange::FREE)
                elements[0][entry.name] = endOf(entry.range, high);
    for (const ZAttributeDescriptor& entry : object.Entries())
        if (entry.range.kind != ZValueRange::FREE) {
            elements.push_back(kOnScreen);
            elements.back()[entry.name] = endOf(entry.range, high);
        }
    Attributes lists = kOnScreen;
    for (const ZAttributeCatalogue* catalogue : {&object, own}) {
        if (!catalogue)
            continue;
        for (const ZAttributeDescriptor& entry : catalogue->Entries()) {
            if (entry.range.kind == ZValueRange::NUMBER && !kOnScreen.count(entry.name))
                lists[entry.name] = high ? "1 nan inf" : "-inf nan 1";
            else if (isFlag(entry))
                lists[entry.name] = "TRUE";
            else if (std::string(entry.name).ends_with("Buttons"))
                lists[entry.name] = "LEFTBUTTON";
        }
    }
    elements.push_back(lists);
    return elements;
}

std::string documentOf(const std::string& kind, const std::vector<Attributes>& elements)
{
    std::string text = "<ZOOM version=\"1\">\n";
    for (const Attributes& attributes : elements) {
        text += "<" + kind;
        for (const auto& [name, value] : attributes)
            text += " " + name + "=\"" + value + "\"";
        text += "/>\n";
    }
    return text + "</ZOOM>\n";
}

// Each number the document set that its element holds as one that is not finite.
std::string notFinite(const ZObject& root, const std::vector<Attributes>& elements)
{
    const std::vector<ZObject*>& objects = root.GetChildren();
    if (objects.size() != elements.size())
        return std::to_string(objects.size()) + " elements, not " + std::to_string(elements.size());
    std::string faults;
    for (size_t i = 0; i < objects.size(); ++i)
        for (const auto& [name, value] : elements[i]) {
            const std::string held = objects[i]->GetAttribute(name);
            for (double number : numbersOf(held))
                if (!std::isfinite(number)) {
                    faults += " " + name + "=\"" + value.substr(0, 20) + "\" holds " + held + ";";
                    break;
                }
        }
    return faults;
}

class RangeEndsTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        std::filesystem::current_path(folders.Data());
        std::filesystem::create_directories(folders.Data("news"));
        std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
        std::filesystem::copy_file(std::string(SOURCE_DATA) + "/bulletin/content.xml",
                                   folders.Data("news/bulletin.xml"));
        view.Create(800, 480, 1024);
        view.ComputeTransform(kWidth, kHeight);
        brushSheet.Create(kWidth, kHeight, 64);
        brush.Create(8, 8, &kPictureRgba);
        std::memset(brush.pixels, 0xFF, size_t(brush.pitch) * 8);
        brush.AddToSpriteSheet(&brushSheet, false);
        brushSheet.RecreateTextures(true);
    }
    void TearDown() override
    {
        zoom.reset();
        GlScreenTest::TearDown();
    }

    // A fresh interface, as the news screen's, shows the document for some frames: what that
    // took of the processor, in seconds.
    double Show(const std::string& name)
    {
        zoom = std::make_unique<Zoom>();
        zoom->SetLogFile("zoomlog.txt");
        zoom->Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
        const CP_PROCESS_USAGE before = cp_processUsage();
        loaded = zoom->Load(("news\\" + name).c_str(), false, false);
        for (int frame = 0; frame < kEndFrames; ++frame) {
            zoom->Update(0.016, 0.016);
            cp_3d_clear(0, 0, 0, 1);
            zoom->Draw();
        }
        CP_SNAPSHOT shot = {};
        cp_3d_getSnapshot(&shot); // waits for the drawing to be done
        return double(cp_processUsage().cpuNanoseconds - before.cpuNanoseconds) / 1e9;
    }

    TempFolders folders;
    SpriteSheet view, brushSheet;
    Image brush;
    std::unique_ptr<Zoom> zoom;
    bool loaded = false;
};

TEST_F(RangeEndsTest, EveryAttributeAtTheEndsOfItsRangeDrawsAtABulletinsCostAndHoldsFiniteNumbers)
{
    // One element of each kind tells the catalogues it reads.
    std::string probe;
    for (const std::string& kind : Zoom::ElementKinds())
        probe += "<" + kind + "/>\n";
    writeTextFile(folders.Data("news/probe.xml"), "<ZOOM version=\"1\">\n" + probe + "</ZOOM>\n");
    Show("probe.xml");
    ASSERT_TRUE(loaded);
    std::map<std::string, const ZAttributeCatalogue*> own;
    for (const ZObject* object : zoom->Root().GetChildren())
        own[object->GetTag()] = object->ClassCatalogue();
    ASSERT_EQ(own.size(), Zoom::ElementKinds().size());

    // The bulletin's cost once its letters are drawn, taken before the documents and after
    // them, the lesser standing for it: a busy machine makes one run dearer than another.
    Show("bulletin.xml");
    const double bulletinBefore = Show("bulletin.xml");
    ASSERT_TRUE(loaded);
    std::map<std::string, double> costs;
    for (const auto& [kind, catalogue] : own)
        for (bool high : {false, true}) {
            const std::string name = kind + (high ? "-high.xml" : "-low.xml");
            const std::vector<Attributes> elements = kindAtEnd(ZObject::attributeCatalogue(), catalogue, high);
            writeTextFile(folders.Data("news/" + name), documentOf(kind, elements));
            costs[name] = Show(name);
            EXPECT_TRUE(loaded) << name;
            EXPECT_EQ(notFinite(zoom->Root(), elements), "") << name;
        }
    const double bulletin = std::min(bulletinBefore, Show("bulletin.xml"));
    for (const auto& [name, seconds] : costs)
        EXPECT_LE(seconds, kBulletins * bulletin) << name << " against the bulletin's " << bulletin << " s";
}

} // namespace

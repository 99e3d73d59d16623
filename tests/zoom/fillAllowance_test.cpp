// What a document paints in one frame is bounded as a whole: of a stack of layers that each
// cover the screen, the first ones up to the allowance are drawn and the rest are left out of
// the frame, which the document says once; the allowance is whole again in every frame, and
// another document has one of its own. A download (read without its scripts) has a smaller
// one than the game's own screens. Checked by reading the pixels back.
#include "GlTestScreen.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "support/TempFolders.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/Zoom.h"

#include <filesystem>

namespace {

// The colour of layer i: each layer of a stack its own.
Rgba layerColour(int i)
{
    return {4 * i, 255 - 4 * i, 0x80, 255};
}

class FillAllowanceTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        std::filesystem::current_path(folders.Data());
        std::filesystem::create_directories(folders.Data("zoom"));
        std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
        ASSERT_TRUE(view.Create(kWidth, kHeight, 1024));
        view.ComputeTransform(kWidth, kHeight);
        brush.CreateDefault(4, 4);
        zoom.SetLogFile("zoomlog.txt");
        zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    }
    // `count` opaque rectangles that each cover the screen, one above the other.
    std::string Layers(int count, const std::string& prefix)
    {
        std::string body;
        for (int i = 0; i < count; ++i) {
            const Rgba c = layerColour(i);
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%02X%02X%02XFF", c[0], c[1], c[2]);
            body += "<RECTANGLE id=\"" + prefix + std::to_string(i) + "\" width=\"" + std::to_string(kWidth) +
                    "\" height=\"" + std::to_string(kHeight) + "\" color=\"" + colour + "\"/>";
        }
        return body;
    }
    void Load(const std::string& name, const std::string& body, bool scripts = false)
    {
        writeTextFile(folders.Data("zoom/" + name), "<ZOOM version=\"1\">" + body + "</ZOOM>\n");
        ASSERT_TRUE(zoom.Load(("zoom\\" + name).c_str(), false, scripts));
    }
    // The layer whose colour the middle of the screen shows after a frame.
    Rgba Frame()
    {
        cp_3d_clear(0, 0, 0, 1);
        zoom.Update(0.016, 0.016);
        zoom.Draw();
        return readPixel(kWidth / 2, kHeight / 2);
    }
    size_t Refusals()
    {
        const std::string log = readTextFile(folders.Save("zoomlog.txt"));
        size_t count = 0;
        for (size_t at = log.find("paints in a frame past"); at != std::string::npos;
             at = log.find("paints in a frame past", at + 1))
            ++count;
        return count;
    }

    TempFolders folders;
    SpriteSheet view;
    Image brush;
    Zoom zoom;
};

TEST_F(FillAllowanceTest, LayersPastADocumentsCoverOfAFrameAreLeftOutOfEachFrame)
{
    const struct {
        bool scripts;
        int allowed;
    } kinds[] = {{true, int(DocumentBudget::kPaintScreens)}, {false, int(DocumentBudget::kDownloadPaintScreens)}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.scripts ? "the game's own document" : "a download");
        zoom.Reset();
        const std::string name = kind.scripts ? "own.xml" : "download.xml";
        Load(name, Layers(kind.allowed + 40, kind.scripts ? "o" : "d"), kind.scripts);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(nearRgba(Frame(), layerColour(kind.allowed - 1), 1))
                << "the last layer within the allowance, frame " << frame;
    }
    EXPECT_EQ(Refusals(), 2u) << "said once for each document";
}

TEST_F(FillAllowanceTest, EachFrameAndEachDocumentHasTheWholeAllowance)
{
    const int allowed = int(DocumentBudget::kDownloadPaintScreens);
    Load("first.xml", Layers(allowed, "a"));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(nearRgba(Frame(), layerColour(allowed - 1), 1)) << "every layer of a full allowance, frame " << frame;
    // Another document drawn above the first: its layers take its own allowance.
    Load("second.xml", Layers(allowed / 2, "b"));
    ASSERT_NE(zoom.Root().FindById("a0", 0, 0), nullptr) << "both documents are there";
    EXPECT_TRUE(nearRgba(Frame(), layerColour(allowed / 2 - 1), 1));
    EXPECT_EQ(Refusals(), 0u);
}

// What an element paints is charged to the document that made it, also once SetParent moved it
// under another document's object (as the news screen moves the downloaded page into its
// viewer): a download past its allowance leaves out its own elements, never the screen's own
// drawn after it (its way back).
TEST_F(FillAllowanceTest, AnElementMovedUnderAnotherDocumentPaintsOfItsOwnDocument)
{
    Load("screen.xml", "<OBJECT id=\"holder\"/><RECTANGLE id=\"last\" width=\"" + std::to_string(kWidth) +
                           "\" height=\"" + std::to_string(kHeight) + "\" color=\"#FF00FFFF\"/>",
         true);
    Load("page.xml", "<OBJECT id=\"page\">" + Layers(40, "p") + "</OBJECT>");
    ZObject* page = zoom.Root().FindById("page", 0, 0);
    ASSERT_NE(page, nullptr);
    zoom.SetParent(page, zoom.Root().FindById("holder", 0, 0), true);
    EXPECT_TRUE(nearRgba(Frame(), Rgba{255, 0, 255, 255}, 1)) << "the screen's own element is drawn over the page";
    EXPECT_EQ(Refusals(), 1u) << "the page, past its allowance";
}

// Every element drawn counts, however small its box, and a text counts the letters it paints,
// which reach past its box: a download of many tiny elements or of large letters in tiny boxes
// reaches its allowance as one of large boxes does.
TEST_F(FillAllowanceTest, TinyBoxesAndTheLettersPastThemCountAgainstTheFrame)
{
    const struct {
        const char* shape;
        std::string element;
        int count;
    } rows[] = {
        {"one-pixel rectangles", "<RECTANGLE width=\"1\" height=\"1\" color=\"#FF0000FF\"/>", 2000},
        {"letters at the largest size in one-pixel boxes",
         "<TEXT width=\"1\" height=\"1\" pointSize=\"200\" text=\"WWW\"/>", 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shape);
        zoom.Reset();
        std::filesystem::remove(folders.Save("zoomlog.txt"));
        std::string body;
        for (int i = 0; i < row.count; ++i)
            body += row.element;
        Load("tiny.xml", body);
        Frame();
        EXPECT_EQ(Refusals(), 1u);
    }
}

} // namespace

// What a document paints in one frame is bounded as a whole: of a stack of layers that each
// cover the screen, the first ones up to the allowance are drawn and the rest are left out of
// the frame, which the document says once; the allowance is whole again in every frame, and
// another document has one of its own. Checked by reading the pixels back.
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
        writeTextFile(folders.Data("fallback_unicode.ttf"), "font");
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
    void Load(const std::string& name, const std::string& body)
    {
        writeTextFile(folders.Data("zoom/" + name), "<ZOOM version=\"1\">" + body + "</ZOOM>\n");
        ASSERT_TRUE(zoom.Load(("zoom\\" + name).c_str(), false, false));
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
    const int allowed = int(DocumentBudget::kPaintScreens);
    Load("many.xml", Layers(allowed + 40, "m"));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(nearRgba(Frame(), layerColour(allowed - 1), 1)) << "the last layer within the allowance, frame " << frame;
    EXPECT_EQ(Refusals(), 1u) << "said once for the document";
}

TEST_F(FillAllowanceTest, EachFrameAndEachDocumentHasTheWholeAllowance)
{
    const int allowed = int(DocumentBudget::kPaintScreens);
    Load("first.xml", Layers(allowed, "a"));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(nearRgba(Frame(), layerColour(allowed - 1), 1)) << "every layer of a full allowance, frame " << frame;
    // Another document drawn above the first: its layers take its own allowance.
    Load("second.xml", Layers(allowed / 2, "b"));
    ASSERT_NE(zoom.Root().FindById("a0", 0, 0), nullptr) << "both documents are there";
    EXPECT_TRUE(nearRgba(Frame(), layerColour(allowed / 2 - 1), 1));
    EXPECT_EQ(Refusals(), 0u);
}

} // namespace

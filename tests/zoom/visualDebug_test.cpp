// The visual-debug overlays drawn over the frame: checked by reading pixels of the headless
// screen back (KELVADOR_VDEBUG_SHOT=file.png keeps a screenshot of the design overlays).
#include "GlTestScreen.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_input.h"
#include "platform/files/cp_png.h"
#include "support/TempFolders.h"
#include "text/fonts/TTFont.h"
#include "zoom/model/Zoom.h"
#include "zoom/widgets/ZText.h"
#include "zoom/widgets/ZTextEdit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const PixelFormat kWhiteFormat = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// A panel at depth 1 holding a button at depth 2, turned and moved off its place.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZOOM version="1"><OBJECT id="panel" x="40" y="60" width="240" height="200" colliderType="object">
  <OBJECT id="button" x="60" y="80" width="100" height="40" rotation="20" translateX="10" translateY="30"
          colliderType="circle" colliderCircleRadius="30"/>
  <OBJECT id="plain" x="20" y="150" width="40" height="30"/>
</OBJECT></ZOOM>)";

class VisualDebugTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        std::filesystem::current_path(folders.Data());
        std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
        ASSERT_TRUE(view.Create(kWidth, kHeight, 1024));
        view.ComputeTransform(kWidth, kHeight);
        ASSERT_TRUE(brushSheet.Create(kWidth, kHeight, 64));
        ASSERT_TRUE(brush.Create(8, 8, &kWhiteFormat));
        std::memset(brush.pixels, 0xFF, size_t(brush.pitch) * 8);
        ASSERT_TRUE(brush.AddToSpriteSheet(&brushSheet, false));
        ASSERT_TRUE(brushSheet.RecreateTextures(true));
        zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
        std::filesystem::create_directories(folders.Data("zoom"));
        FILE* file = std::fopen(folders.Data("zoom/debug.xml").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(kDocument, file);
        std::fclose(file);
        ASSERT_TRUE(zoom.Load(folders.Data("zoom/debug.xml").c_str(), false, true));
        zoom.Update(0.01, 0.01);
        ASSERT_TRUE(font.Load(FONT_DEJAVU_SANS, 10, 72, nullptr, nullptr));
        ASSERT_TRUE(fontSheet.Create(kWidth, kHeight, 512));
        font.AttachSpriteSheet(&fontSheet, false);
        ASSERT_TRUE(fontSheet.RecreateTextures(true));
    }
    // Replaces the document with another.
    void LoadDocument(const char* xml)
    {
        zoom.Reset();
        FILE* file = std::fopen(folders.Data("zoom/other.xml").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(xml, file);
        std::fclose(file);
        ASSERT_TRUE(zoom.Load(folders.Data("zoom/other.xml").c_str(), false, true));
        zoom.Update(0.01, 0.01);
        zoom.Update(0.01, 0.01);
    }
    CP_SNAPSHOT Overlays(uint32_t flags)
    {
        cp_3d_clear(0, 0, 0, 1);
        zoom.DrawObjectInspector(&font, &brush, flags, 1);
        CP_SNAPSHOT shot = {};
        EXPECT_TRUE(cp_3d_getSnapshot(&shot));
        return shot;
    }
    static int litPixels(const CP_SNAPSHOT& shot)
    {
        int lit = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                lit += pixelAt(shot, x, y)[0] > 0 ? 1 : 0;
        return lit;
    }

    TempFolders folders;
    SpriteSheet view, brushSheet, fontSheet;
    Image brush;
    TTFont font;
    Zoom zoom;
};

} // namespace

TEST_F(VisualDebugTest, TheDesignWordShowsLabelsRectanglesOutlinesOriginsAndTranslations)
{
    EXPECT_EQ(litPixels(Overlays(0)), 0) << "no flags, nothing drawn";

    const CP_SNAPSHOT shot = Overlays(VDEBUG_DESIGN);
    // The panel's layout rectangle, faintly filled; its white outline on the edge.
    const Rgba inside = pixelAt(shot, 150, 240);
    EXPECT_GT(inside[0], 10);
    EXPECT_LT(inside[0], 60);
    EXPECT_GT(pixelAt(shot, 40, 200)[0], 200) << "outline";
    // The label above the panel's top-left corner, on its dark box.
    int labelInk = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 120; ++x)
            labelInk += pixelAt(shot, x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(labelInk, 20);
    // The button's translation draws grey lines from its place to where it went.
    int grey = 0;
    for (int y = 140; y < 240; ++y)
        for (int x = 100; x < 220; ++x) {
            const Rgba p = pixelAt(shot, x, y);
            grey += p[0] > 40 && p[0] < 200 && p[0] == p[2] ? 1 : 0;
        }
    EXPECT_GT(grey, 0);

    if (const char* path = std::getenv("KELVADOR_VDEBUG_SHOT"))
        cp_savePNG(path, shot.width, shot.height, shot.pitch, shot.format, shot.pixels, nullptr);
}

TEST_F(VisualDebugTest, OnlyObjectsWithAColliderDrawOne)
{
    const CP_SNAPSHOT shot = Overlays(VDEBUG_COLLIDER);
    EXPECT_GT(litPixels(shot), 0) << "the panel's outline and the button's circle";
    // The plain object has no collider: nothing inside or on its edges.
    int plain = 0;
    for (int y = 209; y <= 241; ++y)
        for (int x = 59; x <= 101; ++x)
            plain += pixelAt(shot, x, y)[0] > 0 ? 1 : 0;
    EXPECT_EQ(plain, 0);
}

TEST_F(VisualDebugTest, TheInspectorBoxesTheObjectUnderThePointer)
{
    const CP_POINT pointer = {60, 230}; // over the plain object
    cp_setTouchPositions(&pointer, 1);
    const CP_SNAPSHOT shot = Overlays(VDEBUG_MOUSE_INFO);
    // The box of coordinates goes 25 below and right of the pointer.
    int ink = 0;
    for (int y = 255; y < 330; ++y)
        for (int x = 85; x < 300; ++x)
            ink += pixelAt(shot, x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(ink, 50);
    EXPECT_EQ(pixelAt(shot, 30, 30)[0], 0) << "nothing near the corner";
    const CP_POINT away = {0, 0};
    cp_setTouchPositions(&away, 1);
}

// A grid of three squares, a scroll bar and a mouse area side by side, and two texts, on the
// 320 x 480 screen.
const char* const kWidgets = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZOOM version="1"><OBJECT id="widgets" width="320" height="480">
  <LAYOUT id="grid" x="20" y="20" width="90" height="90" gridLineSize="2" horizontalSpacing="10" verticalSpacing="10">
    <OBJECT width="40" height="40"/><OBJECT width="40" height="40"/><OBJECT width="40" height="40"/>
  </LAYOUT>
  <SCROLLBAR id="bar" x="130" y="20" width="40" height="200" size="0.25" position="0.5"/>
  <MOUSEAREA id="area" x="200" y="20" width="100" height="100" colliderType="object"/>
  <TEXT id="label" x="20" y="300" width="200" height="50" text="Label"/>
  <TEXTEDIT id="field" x="20" y="380" width="200" height="50" text="Field"/>
</OBJECT></ZOOM>)";

TEST_F(VisualDebugTest, LayoutsScrollBarsAndMouseAreasDrawTheirOwnOverlays)
{
    LoadDocument(kWidgets);
    // Each widget's overlay shows in its place under its own bit, and only under it.
    const struct {
        const char* widget;
        uint32_t bit;
        int x1, y1, x2, y2;
    } cases[] = {
        {"layout", VDEBUG_LAYOUT, 20, 20, 110, 110},
        {"scroll bar", VDEBUG_SCROLLBAR, 130, 20, 170, 220},
        {"mouse area", VDEBUG_MOUSEAREA, 200, 20, 300, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        for (uint32_t flags : {uint32_t(VDEBUG_LAYOUT), uint32_t(VDEBUG_SCROLLBAR), uint32_t(VDEBUG_MOUSEAREA)}) {
            const CP_SNAPSHOT shot = Overlays(flags);
            int lit = 0;
            for (int y = c.y1; y <= c.y2; ++y)
                for (int x = c.x1; x <= c.x2; ++x)
                    lit += pixelAt(shot, x, y)[2] > 0 ? 1 : 0;
            if (flags == c.bit)
                EXPECT_GT(lit, 100);
            else
                EXPECT_EQ(lit, 0) << "under bit " << flags;
        }
    }
    // The mouse area in steel blue, its inside filled more faintly than its edge.
    const CP_SNAPSHOT shot = Overlays(VDEBUG_MOUSEAREA);
    const Rgba inside = pixelAt(shot, 250, 70);
    EXPECT_GT(inside[2], inside[0]);
    EXPECT_GT(inside[2], 40);
    EXPECT_GT(pixelAt(shot, 200, 70)[2], inside[2]);

    if (const char* path = std::getenv("KELVADOR_VDEBUG_SHOT")) {
        const CP_SNAPSHOT all = Overlays(VDEBUG_LAYOUT | VDEBUG_SCROLLBAR | VDEBUG_MOUSEAREA);
        cp_savePNG((std::string(path) + ".widgets.png").c_str(), all.width, all.height, all.pitch, all.format,
                   all.pixels, nullptr);
    }
}

TEST_F(VisualDebugTest, ANewWordMakesTheTextsLayTheirTextOutAgain)
{
    LoadDocument(kWidgets);
    auto& label = dynamic_cast<ZText&>(*zoom.LookUpById("label"));
    auto& field = dynamic_cast<ZTextEdit&>(*zoom.LookUpById("field"));
    // The boxes of the laid-out characters are gone as if never made; only a new layout
    // brings them back.
    for (EzText* block : {&label.block, &field.engine.block})
        const_cast<std::vector<Matrix4::Rect>&>(block->GetCharBoxes()).clear();
    zoom.SetVisualDebugFlags(VDEBUG_DESIGN);
    EXPECT_EQ(label.block.GetCharBoxes().size(), 6u) << "\"Label\" and its end";
    EXPECT_EQ(field.engine.block.GetCharBoxes().size(), 6u);
}

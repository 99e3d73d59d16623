// The demonstration document of the resource folder draws every widget: checked by reading
// pixels of the headless screen back (KELVADOR_WIDGETS_SHOT=file.png keeps a screenshot).
#include "GlTestScreen.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "platform/files/cp_png.h"
#include "platform/input/cp_input.h"
#include "support/TempFolders.h"
#include "zoom/model/ZScene.h"
#include "zoom/model/Zoom.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The four masks cover all 32 bits, one byte each, so filling the pixels with 0xFF bytes sets
// every channel to its full value.
const PixelFormat kWidgetFormat = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// Shared set-up and pixel readers for the tests below. Each test keeps its sheets, brush and Zoom
// as locals declared in that order. They are destroyed in reverse, so the Zoom goes before the
// view and the brush whose addresses Init was given.
class WidgetsDrawTest : public GlScreenTest {
protected:
    // A view of the screen's size and an opaque white line brush on a sheet of its own, as
    // the game's is.
    void SetUpRoot(Zoom& zoom, SpriteSheet& view, SpriteSheet& brushSheet, Image& brush)
    {
        ASSERT_TRUE(view.Create(kWidth, kHeight, 1024));
        view.ComputeTransform(kWidth, kHeight);
        ASSERT_TRUE(brushSheet.Create(kWidth, kHeight, 64));
        ASSERT_TRUE(brush.Create(8, 8, &kWidgetFormat));
        std::memset(brush.pixels, 0xFF, size_t(brush.pitch) * 8);
        ASSERT_TRUE(brush.AddToSpriteSheet(&brushSheet, false));
        ASSERT_TRUE(brushSheet.RecreateTextures(true));
        zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    }

    // The panel's top, where the title stands, as drawn from a cleared screen.
    static std::vector<Rgba> titleOnScreen(Zoom& zoom)
    {
        cp_3d_clear(0, 0, 0, 1);
        zoom.Draw();
        CP_SNAPSHOT shot = {};
        std::vector<Rgba> pixels;
        // A failed snapshot gives an empty list. The caller has to check for that, as two empty
        // lists compare as equal.
        if (!cp_3d_getSnapshot(&shot))
            return pixels;
        for (int y = 12; y < 66; ++y)
            for (int x = 12; x < 308; ++x)
                pixels.push_back(pixelAt(shot, x, y));
        return pixels;
    }

    // The brightest red, green and blue met in a box of the snapshot.
    static Rgba brightest(const CP_SNAPSHOT& shot, int x1, int y1, int x2, int y2)
    {
        // Each channel's maximum is kept by itself, so the result can be a colour no pixel has:
        // (200, 0, 0) and (0, 200, 0) give (200, 200, 0). This suits text and thin lines, where
        // the box is known but not the exact pixel. Alpha is not measured and stays 255.
        Rgba best = {0, 0, 0, 255};
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const Rgba p = pixelAt(shot, x, y);
                for (int c = 0; c < 3; ++c)
                    best[size_t(c)] = std::max(best[size_t(c)], p[size_t(c)]);
            }
        return best;
    }
};

size_t differingPixels(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
{
    // Lists of unequal length count as wholly different: against an empty list, the 54 rows of 296
    // pixels from titleOnScreen give 15984.
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

Rgba opaqueRgb(int r, int g, int b)
{
    return {r, g, b, 255};
}

} // namespace

TEST_F(WidgetsDrawTest, TheDemonstrationDocumentDrawsEveryWidget)
{
    TempFolders folders;
    std::filesystem::current_path(folders.Data());
    std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
    SpriteSheet view, brushSheet;
    Image brush;
    Zoom zoom;
    SetUpRoot(zoom, view, brushSheet, brush);
    ASSERT_TRUE(zoom.Load((std::string(DATA_SOURCES) + "/zoom/widgets.xml").c_str(), false, true));

    cp_3d_clear(0, 0, 0, 1);
    zoom.Update(0.01, 0.01);
    zoom.Update(0.01, 0.01);
    zoom.Draw();

    CP_SNAPSHOT shot = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&shot));
    // The tile points step by 70 across and 50 down from the first at (40, 320). The third is at
    // 40 + 2 * 70 = 180, and the fifth is one row down in the second of three columns, at (110,
    // 370). The gap is probed at 75, midway between two columns.
    struct Case {
        const char* where;
        int x, y;
        Rgba colour;
    } cases[] = {
        {"panel", 290, 118, opaqueRgb(0x20, 0x40, 0x60)},
        {"panel's white border", 10, 60, opaqueRgb(0xFF, 0xFF, 0xFF)},
        {"outside the panel's rounded corner", 10, 10, opaqueRgb(0, 0, 0)},
        {"star", 95, 235, opaqueRgb(0xFF, 0xD0, 0x00)},
        {"beside the star", 20, 150, opaqueRgb(0, 0, 0)},
        {"first tile", 40, 320, opaqueRgb(0xC0, 0x40, 0x20)},
        {"third tile", 180, 320, opaqueRgb(0x40, 0x40, 0xC0)},
        {"fifth tile", 110, 370, opaqueRgb(0x20, 0xC0, 0xC0)},
        {"between tiles", 75, 320, opaqueRgb(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearRgba(pixelAt(shot, c.x, c.y), c.colour, 2)) << c.where;

    // The title in white and the name in light yellow over the panel.
    EXPECT_TRUE(nearRgba(brightest(shot, 20, 16, 150, 50), opaqueRgb(255, 255, 255), 8));
    const Rgba name = brightest(shot, 20, 70, 200, 105);
    EXPECT_GT(name[0], 200);
    EXPECT_GT(name[1], 200);
    // The scroll bar's translucent background and its brighter bar.
    const Rgba track = pixelAt(shot, 274, 200);
    // The panel's red is 0x20, or 32, so a value above 40 cannot be the bare panel, and one below
    // 200 cannot be solid white.
    EXPECT_GT(track[0], 40);
    EXPECT_LT(track[0], 200);
    // The star's red outline around its yellow fill.
    bool red = false;
    for (int y = 165; y < 180; ++y)
        for (int x = 90; x < 110; ++x) {
            // One matching pixel in the box is enough. The yellow fill fails on green, which is
            // 0xD0 or 208, and the black background fails on red.
            const Rgba p = pixelAt(shot, x, y);
            red = red || (p[0] > 200 && p[1] < 80 && p[2] < 80);
        }
    EXPECT_TRUE(red);

    // The checks above use EXPECT, which does not end the test, so the picture is written even
    // when one of them has failed.
    if (const char* path = std::getenv("KELVADOR_WIDGETS_SHOT"))
        cp_savePNG(path, shot.width, shot.height, shot.pitch, shot.format, shot.pixels, nullptr);
}

TEST_F(WidgetsDrawTest, ClicksOnTheDemonstrationPanelAreCountedInItsTitleOnScreen)
{
    TempFolders folders;
    std::filesystem::current_path(folders.Data());
    std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
    const std::string document = std::string(DATA_SOURCES) + "/zoom/widgets.xml";
    std::vector<Rgba> unclicked, clicked, expected;
    {
        SpriteSheet view, brushSheet;
        Image brush;
        Zoom zoom;
        SetUpRoot(zoom, view, brushSheet, brush);
        ASSERT_TRUE(zoom.Load(document.c_str(), false, true));
        zoom.Update(0.01, 0.01);
        unclicked = titleOnScreen(zoom);
        // Right of the name field, inside the panel; a second apart, so no double click.
        for (int click = 0; click < 2; ++click) {
            for (int32_t type : {CP_EVENT_BUTTONDOWN, CP_EVENT_BUTTONUP}) {
                CP_EVENT event = {};
                event.type = type;
                event.mods = 1;
                event.x = 280;
                event.y = 40;
                cp_setMousePos(event.x, event.y);
                zoom.HandleInputEvent(event);
                zoom.Update(0.01, 0.01);
            }
            // 100 steps of 0.01 make up the second between the clicks.
            for (int i = 0; i < 100; ++i)
                zoom.Update(0.01, 0.01);
        }
        EXPECT_FALSE(zoom.IsScriptingSuspended());
        EXPECT_EQ(zoom.LookUpById("demo.title")->GetAttribute("text"), "Clicked 2");
        clicked = titleOnScreen(zoom);
    }
    // What the title looks like when it is given "Clicked 2" directly, with no click.
    {
        SpriteSheet view, brushSheet;
        Image brush;
        Zoom zoom;
        SetUpRoot(zoom, view, brushSheet, brush);
        ASSERT_TRUE(zoom.Load(document.c_str(), false, true));
        ZObject* title = zoom.LookUpById("demo.title");
        title->SetAttribute("text", "Clicked 2");
        // This only marks the title; the Update that follows serves the mark before the title is
        // drawn.
        title->NotifyUpdate();
        zoom.Update(0.01, 0.01);
        expected = titleOnScreen(zoom);
    }
    // Without this, two failed snapshots would count as zero differences and pass the last check.
    ASSERT_FALSE(clicked.empty());
    EXPECT_GT(differingPixels(clicked, unclicked), 100);
    EXPECT_EQ(differingPixels(clicked, expected), 0);
}

TEST_F(WidgetsDrawTest, TheSceneDocumentDrawsAGradientPicturesAndAPlaceholder)
{
    TempFolders folders;
    std::filesystem::current_path(folders.Data());
    SpriteSheet view, brushSheet;
    Image brush;
    Zoom zoom;
    SetUpRoot(zoom, view, brushSheet, brush);
    ASSERT_TRUE(zoom.Load((std::string(ZOOM_FIXTURES) + "/pictures.xml").c_str(), false, true));
    // The cast gives null both for an id that is not found and for an object that is not a ZScene,
    // so one check covers both.
    auto* scene = dynamic_cast<ZScene*>(zoom.LookUpById("pictures_demo"));
    ASSERT_NE(scene, nullptr);
    scene->Init();

    cp_3d_clear(0, 0, 0, 1);
    zoom.Update(0.01, 0.01);
    zoom.Draw();
    CP_SNAPSHOT shot = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&shot));
    // Half way down, the sky is the mean of its ends: green 0xC0 / 2 = 0x60, blue (0x80 + 0xFF) /
    // 2 = 0xBF. Tiles repeat every 20 pixels, so the first one's black point at 175 returns in the
    // seventh at 175 + 6 * 20 = 295. The eighth is cut somewhere between 302, still white, and
    // 308, already bare. The tolerance is 0 where nothing is drawn.
    struct Case {
        const char* where;
        int x, y;
        Rgba colour;
        int tolerance;
    } cases[] = {
        {"sky at the top", 160, 0, opaqueRgb(0, 0, 0x80), 3},
        {"sky half way", 160, 100, opaqueRgb(0x40, 0x60, 0xBF), 4},
        {"sky at the bottom", 160, 199, opaqueRgb(0x80, 0xC0, 0xFF), 4},
        {"below the sky", 160, 210, opaqueRgb(0, 0, 0), 0},
        {"badge, tinted by the scene's start", 80, 250, opaqueRgb(0xFF, 0xD0, 0x00), 2},
        {"first tile's white square", 165, 225, opaqueRgb(255, 255, 255), 2},
        {"first tile's black square", 175, 225, opaqueRgb(0, 0, 0), 2},
        {"seventh tile's black square", 295, 225, opaqueRgb(0, 0, 0), 2},
        {"eighth tile, clipped at the right", 302, 225, opaqueRgb(255, 255, 255), 2},
        {"past the tiles", 308, 225, opaqueRgb(0, 0, 0), 0},
        {"inside the placeholder, off its diagonals", 70, 340, opaqueRgb(0, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearRgba(pixelAt(shot, c.x, c.y), c.colour, c.tolerance)) << c.where;
    // The missing picture's outline and its two diagonals, in white.
    EXPECT_TRUE(nearRgba(brightest(shot, 16, 366, 24, 374), opaqueRgb(255, 255, 255), 2)) << "left edge";
    EXPECT_TRUE(nearRgba(brightest(shot, 66, 366, 74, 374), opaqueRgb(255, 255, 255), 2)) << "crossing";

    if (const char* path = std::getenv("KELVADOR_PICTURES_SHOT"))
        cp_savePNG(path, shot.width, shot.height, shot.pitch, shot.format, shot.pixels, nullptr);
}

// A screen built from a document draws through the frame drive: positions carried down the
// tree, children below zOrder 0 under their parent, invisible objects left out, and a
// clipping object's children cut to its box. Checked by reading the pixels back.
#include "GlTestScreen.h"

#include "core/Color.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/files/cp_png.h"
#include "support/TempFolders.h"
#include "zoom/model/Zoom.h"

#include <filesystem>

namespace {

class ZoomDrawTest : public GlScreenTest {};

// Paints the object's rectangle, mapped to the screen, in the colour of its attribute.
bool paint(ZObject& object, const Kwargs&)
{
    Color color;
    color.Parse(object.GetAttribute("color"));
    Matrix4::Point first = {0, 0};
    Matrix4::Point last = {object.renderWidth - 1, object.renderHeight - 1};
    object.objectToScreen.TransformPoint(first);
    object.objectToScreen.TransformPoint(last);
    cp_3d_fillRect(int(first.x), int(first.y), int(last.x), int(last.y), color.r, color.g, color.b, color.a);
    return false;
}

Rgba rgb(int r, int g, int b)
{
    return {r, g, b, 255};
}

} // namespace

TEST_F(ZoomDrawTest, AScreenFromADocumentDrawsInTreeOrderWithinItsClips)
{
    TempFolders folders;
    std::filesystem::current_path(folders.Data());
    writeTextFile(folders.Data("fallback_unicode.ttf"), "font");
    SpriteSheet view;
    ASSERT_TRUE(view.Create(kWidth, kHeight, 1024));
    view.ComputeTransform(kWidth, kHeight);
    Image brush;
    brush.CreateDefault(4, 4);
    Zoom zoom;
    zoom.Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    zoom.RegisterNativeFunction("paint", paint);
    ASSERT_TRUE(zoom.Load((std::string(ZOOM_FIXTURES) + "/scene.xml").c_str(), false, true));

    cp_3d_clear(0, 0, 0, 1);
    zoom.Update(0.004, 0.004);
    zoom.Draw();

    struct Case {
        const char* where;
        int x, y;
        Rgba colour;
    } cases[] = {
        {"backdrop", 5, 5, rgb(0x20, 0x30, 0x40)},
        {"panel", 45, 65, rgb(0xC0, 0x40, 0x20)},
        {"shadow, under the panel", 100, 100, rgb(0xC0, 0x40, 0x20)},
        {"shadow, beside the panel", 285, 100, rgb(0, 0, 0)},
        {"shadow, below the panel", 100, 265, rgb(0, 0, 0)},
        {"button", 100, 220, rgb(0x20, 0xC0, 0x40)},
        {"hidden button", 190, 220, rgb(0xC0, 0x40, 0x20)},
        {"window", 50, 310, rgb(0x40, 0x40, 0xC0)},
        {"overflow inside the window", 120, 370, rgb(0xE0, 0xE0, 0x20)},
        {"overflow beyond the window", 200, 370, rgb(0x20, 0x30, 0x40)},
        {"overflow below the window", 120, 420, rgb(0x20, 0x30, 0x40)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearRgba(readPixel(c.x, c.y), c.colour, 1)) << c.where;

    if (const char* path = std::getenv("KELVADOR_ZOOM_SHOT")) {
        CP_SNAPSHOT shot = {};
        ASSERT_TRUE(cp_3d_getSnapshot(&shot));
        cp_savePNG(path, shot.width, shot.height, shot.pitch, shot.format, shot.pixels, nullptr);
    }
}

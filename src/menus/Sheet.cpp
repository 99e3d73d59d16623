/*
 * Shows the common sheet's pages on a cleared screen, a screenful at a time. Draw does the main
 * work: it passes the one stored view to Navigate, which applies the frame's input and bounds the
 * result, and then draws the page from the offset this leaves. Update handles only the exits and
 * the timing, so paging and scrolling depend on Draw being called.
 */
#include "Sheet.h"

#include "menuCommon.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "game/settings/mainSettings.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_inputstate.h"
#include "platform/display/cp_screen.h"
#include "scene/SceneManager.h"

#include <algorithm>

namespace {

constexpr int kBackslash = 92, kComma = 44, kPeriod = 46;

Sheet::View g_view;

// A 1024 page on an 800 screen scrolls from 0 to 224; a page that fits stays at 0. Testing the
// sizes first also keeps std::clamp's upper bound from falling below its lower one, which is
// undefined.
int32_t clampScroll(int32_t scroll, int pageSize, int screenSize)
{
    return pageSize >= screenSize ? std::clamp(scroll, 0, pageSize - screenSize) : 0;
}

} // namespace

Sheet& getSheet()
{
    static Sheet scene;
    return scene;
}

Sheet::Sheet()
{
    SetName("SHEET");
}

Sheet::~Sheet() = default;

Sheet::View& Sheet::GetView()
{
    return g_view;
}

void Sheet::Init()
{
    // The pages in the display's format, those a graphics reset took read again from the sprite cache.
    getCommonNativeSheet().ConvertToDisplayFormat();
    stopCommonMusic();
}

void Sheet::Update()
{
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE)) {
        // The normal way out, so the settings are written.
        saveConfig();
        getSceneManager().RequestQuit();
    }
    if (cp_inputGetKeyHit(kBackslash))
        getSceneManager().SwitchTo("TITLE");
    takeCommonFixedSteps(kMenuStep);
}

bool Sheet::Navigate(View& view, int pageCount, int pageSize, int screenWidth, int screenHeight)
{
    if (cp_inputGetKeyHit(kComma))
        --view.page;
    if (cp_inputGetKeyHit(kPeriod))
        ++view.page;
    // With no pages the upper bound is max(-1, 0) = 0, so the range stays valid.
    view.page = std::clamp<int64_t>(view.page, 0, std::max(pageCount - 1, 0));

    bool started = false;
    if (cp_inputGetMouseButton()) {
        CP_INPUT_POS pointer{0, 0};
        cp_inputGetMousePos(&pointer);
        // The press's first frame only records the pointer, or the page would jump by the distance
        // from the last drag's end.
        if (view.dragging) {
            view.scrollX += view.lastX - pointer.x;
            view.scrollY += view.lastY - pointer.y;
        } else {
            started = true;
        }
        view.lastX = pointer.x;
        view.lastY = pointer.y;
        view.dragging = true;
    } else {
        view.dragging = false;
    }
    if (cp_inputGetKeyDown(CP_KEY_LEFT))
        view.scrollX -= kKeyStep;
    if (cp_inputGetKeyDown(CP_KEY_RIGHT))
        view.scrollX += kKeyStep;
    if (cp_inputGetKeyDown(CP_KEY_UP))
        view.scrollY -= kKeyStep;
    if (cp_inputGetKeyDown(CP_KEY_DOWN))
        view.scrollY += kKeyStep;
    // Bounded after drag and arrows alike. The pointer was stored unbounded, so dragging back from
    // an edge moves the page at once.
    view.scrollX = clampScroll(view.scrollX, pageSize, screenWidth);
    view.scrollY = clampScroll(view.scrollY, pageSize, screenHeight);
    return started;
}

void Sheet::Draw()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight(), pageSize = sheet.GetPageSize();
    if (Navigate(g_view, sheet.GetPageCount(), pageSize, width, height))
        playClick();
    cp_3d_clear(0, 0, 0, 1);
    if (sheet.GetPageCount() == 0)
        return;
    const int texture = sheet.GetPageTexture(int32_t(g_view.page));
    if (texture < 0)
        return;
    // The page as it is stored, transparent texels included: blending would hide how the
    // sprites' borders were packed.
    const CP_BLENDFUNC blend = cp_3d_getBlendFunc();
    cp_3d_setBlendMode(0);
    const int w = std::min(width, pageSize), h = std::min(height, pageSize);
    cp_3d_drawTexture(texture, g_view.scrollX, g_view.scrollY, g_view.scrollX + w, g_view.scrollY + h, w / 2.0,
                      h / 2.0, 0, 1, 1, 1, 1, 1, 1);
    // The returns above come before the blend change, so only this path has to restore it.
    cp_3d_setBlendFunc(blend.source, blend.destination, blend.equation);
}

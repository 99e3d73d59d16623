#include "Sheet.h"

#include "menuCommon.h"

#include "app/Application.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "game/settings/mainSettings.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_app.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBackslash = 92, kComma = 44, kPeriod = 46;

Sheet::View g_view;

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
    // Leaving OpenGL ES drops every texture; without a software screen to show instead, the
    // display stays as it is.
    if (cp_hasSoftwareScreen())
        cp_switchGraphicsMode(CP_GRAPHICS_SOFTWARE);
    else
        cp_log("Sheet: this platform has no software screen; backslash returns to the title\n");
    getCommonNativeSheet().ConvertToDisplayFormat();
    stopCommonMusic();
}

void Sheet::Update()
{
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE)) {
        // The normal way out, so the settings are written.
        saveConfig();
        requestQuit();
    }
    if (cp_inputGetKeyHit(kBackslash)) {
        cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
        getSceneManager().SwitchTo("TITLE");
    }
    takeCommonFixedSteps(kMenuStep);
}

bool Sheet::Navigate(View& view, int pageCount, int pageSize, int screenWidth, int screenHeight)
{
    if (cp_inputGetKeyHit(kComma))
        --view.page;
    if (cp_inputGetKeyHit(kPeriod))
        ++view.page;
    view.page = std::clamp<int64_t>(view.page, 0, std::max(pageCount - 1, 0));

    bool started = false;
    if (cp_inputGetMouseButton()) {
        CP_INPUT_POS pointer{0, 0};
        cp_inputGetMousePos(&pointer);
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
    view.scrollX = clampScroll(view.scrollX, pageSize, screenWidth);
    view.scrollY = clampScroll(view.scrollY, pageSize, screenHeight);
    return started;
}

void Sheet::Draw()
{
    if (cp_getGraphicsMode() != CP_GRAPHICS_SOFTWARE)
        return;
    void* screen = cp_lockScreen();
    if (!screen)
        return;
    const SpriteSheet& sheet = getCommonNativeSheet();
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight(), pageSize = sheet.GetPageSize();
    if (Navigate(g_view, sheet.GetPageCount(), pageSize, width, height))
        playClick();
    const int pitch = width * 4;
    std::memset(screen, 0, size_t(pitch) * size_t(height));
    if (sheet.GetPageCount() > 0) {
        const SpritePage& page = sheet.GetPage(int32_t(g_view.page));
        if (page.pixels) {
            const int w = std::min(width, pageSize), h = std::min(height, pageSize);
            for (int row = 0; row < h; ++row)
                std::memcpy(static_cast<uint8_t*>(screen) + size_t(row) * size_t(pitch),
                            page.pixels.get() + size_t(g_view.scrollY + row) * size_t(pageSize) + size_t(g_view.scrollX),
                            size_t(w) * 4);
        }
    }
    cp_unlockScreen();
}

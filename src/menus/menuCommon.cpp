/*
 * Helpers shared by the menu scenes for button sounds, screen margins, alarm text and scene
 * layouts kept in the common Zoom. startSceneLayout and stopSceneLayout form a pair: the first
 * loads a layout if needed and activates it, the second terminates and deactivates it.
 * leaveScriptedScreen builds on the second and also hides the scene and stops its sounds.
 */
#include "menuCommon.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/commonTranslation.h"
#include "core/GuiTransformer.h"
#include "game/match/gameApi.h"
#include "game/settings/mainSettings.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/input/cp_event.h"
#include "scene/SceneManager.h"
#include "zoom/model/ZScene.h"
#include "zoom/model/commonZoom.h"

#include <cstring>
#include <strings.h>

void playClick()
{
    playSfx(getCommonSound(COMMON_SOUND_BUTTON));
}

void playTransitionClick()
{
    if (!mainSettings().silenceButtonSfx)
        playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
}

void playWarning()
{
    playSfx(getCommonSound(COMMON_SOUND_WARN));
}

void playTick()
{
    playSfx(getCommonSound(COMMON_SOUND_TICK));
}

// "shop" comes back unchanged, while "shop 3", an empty string and null all give an empty result.
std::string singleAlarmWord(const char* alarm)
{
    // Blanks separate words, so a blank anywhere (leading and trailing ones too) makes more
    // than one word.
    if (!alarm || !*alarm || std::strchr(alarm, ' '))
        return "";
    return alarm;
}

int visibleDesignBottom()
{
    return int(getCommonNativeSheet().GetVisibleDesignRect().y2);
}

int safeAreaTop()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeAreaInView(&left, &top, &right, &bottom);
    return top;
}

int safeAreaBottom()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getCommonSafeAreaInView(&left, &top, &right, &bottom);
    return bottom;
}

ZObject* layoutObject(const char* id)
{
    return getCommonZoom().LookUpById(id);
}

ZObject* startSceneLayout(const char* sceneId, const char* file)
{
    cp_assertGameThread("startSceneLayout");
    Zoom& zoom = getCommonZoom();
    loadCommonDefaultZoomScene();
    // The file is read only when the id is unknown, so a later visit reuses the layout already
    // loaded.
    if (!zoom.LookUpById(sceneId)) {
        char path[1024];
        getCommonGuiTransformer().TransformFilenameInto(file, path, sizeof path);
        zoom.Load(path, true, true);
    }
    ZObject* object = zoom.LookUpById(sceneId);
    // The cast gives null for a missing object or one that is not a scene, and activation is then
    // skipped. The object is still returned, so callers may receive null.
    if (ZScene* scene = dynamic_cast<ZScene*>(object)) {
        scene->Init();
        scene->SetActiveFlag(true);
        scene->NotifyUpdate();
    }
    return object;
}

void leaveScriptedScreen(const char* sceneId)
{
    cp_assertGameThread("leaveScriptedScreen");
    stopSceneLayout(sceneId);
    if (ZObject* scene = layoutObject(sceneId))
        scene->SetVisibleFlag(false);
    stopCommonSounds();
    const char* next = getSceneManager().GetNextSceneName();
    // Music is stopped only when the game comes next; on the way to another menu it is left alone
    // here.
    if (next && strcasecmp(next, "GAME") == 0)
        stopCommonMusic();
}

void setViewerContentSize(ZObject* content, double width, double height)
{
    ZObject* viewer = content ? content->GetParent() : nullptr;
    // The parent counts as a viewer only if it declares contentHeight; otherwise nothing is
    // changed.
    if (!viewer || !viewer->DeclaresAttribute("contentHeight"))
        return;
    viewer->SetAttribute("contentWidth", std::to_string(width));
    viewer->SetAttribute("contentHeight", std::to_string(height));
    viewer->NotifyUpdate();
}

void clearScriptedScreenFrame()
{
    if (!cp_3d_isReady())
        return;
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setTextureFilter(0);
    cp_3d_beginFrame();
}

int leaveForTitleOnEscape(const CP_EVENT& event)
{
    if (event.type != CP_EVENT_KEYDOWN || (event.code & 0xFF) != 27)
        return 0;
    getSceneManager().SwitchTo("TITLE");
    return 1;
}

void stopSceneLayout(const char* sceneId)
{
    cp_assertGameThread("stopSceneLayout");
    if (ZScene* scene = dynamic_cast<ZScene*>(getCommonZoom().LookUpById(sceneId))) {
        scene->Terminate();
        scene->SetActiveFlag(false);
    }
}

std::vector<std::string> splitAlarmAtSpaces(const char* alarm)
{
    // Starts with one empty part, so null and "" both give a single empty string. Each blank opens
    // a new part, so two blanks between "a" and "b" give "a", "", "b".
    std::vector<std::string> parts(1);
    for (const char* c = alarm ? alarm : ""; *c; ++c) {
        if (*c == ' ')
            parts.emplace_back();
        else
            parts.back() += *c;
    }
    return parts;
}

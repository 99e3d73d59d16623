#include "MoreGames.h"

#include "catalog.h"

#include "menus/downloads/contentDownloads.h"
#include "menus/menuCommon.h"

#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "common/commonTranslation.h"
#include "common/sound/commonSound.h"
#include "core/Translator.h"
#include "core/formats/Preferences.h"
#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/input/cp_input.h"
#include "platform/net/cp_web.h"
#include "scene/SceneManager.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZObject.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/commonZoom.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace {

constexpr const char* kMoreGamesSceneId = "moregames_scene";
constexpr const char* kContainerId = "moregames_gamescontainerarea";
constexpr const char* kPrototypeId = "moregames_gameprototype";
// The container's copies go at the next fixed step.
constexpr double kCopyDestroyDelay = 0.000001;

void setChildAttribute(ZObject* copy, const char* id, const char* name, const std::string& value)
{
    if (ZObject* child = copy->FindById(id, 0, 0)) {
        child->SetAttribute(name, value);
        child->NotifyUpdate();
    }
}

// The prototype is the object of its id outside the container: its copies keep the id.
ZObject* findPrototype(const ZObject* container)
{
    std::vector<ZObject*> found;
    getCommonZoom().LookUpAllById(found, kPrototypeId);
    for (ZObject* object : found)
        if (object->GetParent() != container)
            return object;
    return nullptr;
}

} // namespace

MoreGames& getMoreGames()
{
    static MoreGames scene;
    return scene;
}

MoreGames::MoreGames()
{
    SetName("MOREGAMES");
}

MoreGames::~MoreGames() = default;

void MoreGames::Init()
{
    clearCommonTransitionSound();
    playCommonMusic("music\\kelvador.m4a");
    cp_flushInput();
    Reset();
    resetCommonTiming();
}

void MoreGames::Reset()
{
    // Hidden until the layout's start sends "showscene".
    if (ZObject* scene = layoutObject(kMoreGamesSceneId))
        scene->SetVisibleFlag(false);
    startSceneLayout(kMoreGamesSceneId, "zoom\\moregames.xml");
    if (!BuildGameList(downloadedContentFile("moregames", "catalog.xml")))
        BuildGameList(shippedContentFile("moregames", "catalog.xml"));
    getCommonSaveData().SetInt("moreGames.viewedCount", countCatalogGames(), true);
}

bool MoreGames::BuildGameList(const std::string& path)
{
    std::lock_guard<std::mutex> guard(moreGamesLock());
    std::vector<CatalogGame> games;
    if (!readCatalogFile(path, games))
        return false;
    entries.clear();

    const std::string folder = getFileDirectory(path.c_str());
    const std::string table = folder + "/languages.tr";
    if (cp_isRegularFile(table.c_str())) {
        loadCommonTranslator(table.c_str(), false);
        translatorReplaced = true;
    }

    Zoom& zoom = getCommonZoom();
    ZObject* container = zoom.LookUpById(kContainerId);
    ZObject* prototype = container ? findPrototype(container) : nullptr;
    if (container && prototype) {
        // What the catalogue makes the game log (a picture name refused, a text cut) is the
        // layout's: its lines count in its document's bound, each time the screen opens.
        const Zoom::LogScope scope(&zoom, prototype->GetProject());
        for (ZObject* child : std::vector<ZObject*>(container->GetChildren()))
            if (child != prototype)
                zoom.DestroyObject(child, kCopyDestroyDelay);
        // The pictures of a catalogue are one document's: they share one allowance afresh,
        // whatever the catalogues shown before spent.
        if (const ZmlProject* layout = prototype->GetProject())
            layout->Budget()->Renew(DocumentBudget::PICTURES);
        const double rowHeight = std::atof(prototype->GetAttribute("height").c_str());
        double h = 0;
        for (const CatalogGame& game : games) {
            if (game.hidden)
                continue;
            ZObject* copy = zoom.Instantiate(prototype, true, false);
            if (!copy)
                break;
            zoom.SetParent(copy, container, false);
            copy->SetActiveFlag(true);
            copy->SetVisibleFlag(true);
            copy->SetAttribute("y", std::to_string(h));
            copy->NotifyUpdate();
            setChildAttribute(copy, "moregames_gamevignette", "source", catalogPicturePath(folder, game.vignette));
            setChildAttribute(copy, "moregames_gameicon", "source", catalogPicturePath(folder, game.icon));
            setChildAttribute(copy, "moregames_gamename", "text", game.name);
            setChildAttribute(copy, "moregames_gamedescriptiontext", "text", game.description);

            GameEntry entry;
            entry.platformText = copy->FindById("moregames_gameosplatformtext", 0, 0);
            if (entry.platformText)
                entry.formatText = entry.platformText->GetAttribute("text");
            if (game.selected >= 0) {
                const CatalogPlatform& platform = game.platforms[size_t(game.selected)];
                if (ZObject* badge = copy->FindById("moregames_gameosbadge", 0, 0)) {
                    badge->SetAttribute("source", catalogPicturePath(folder, platform.badge));
                    badge->SetAttribute("url", platform.url);
                    badge->NotifyUpdate();
                }
            }
            for (const CatalogPlatform& platform : game.platforms)
                entry.osNames.push_back(platform.name);
            entries.push_back(std::move(entry));
            h += rowHeight;
            container->SetAttribute("height", std::to_string(h + 150));
            container->NotifyUpdate();
        }
        setViewerContentSize(container, std::atof(container->GetAttribute("width").c_str()),
                             std::atof(container->GetAttribute("height").c_str()));
    }
    UpdatePlatformTexts();
    cp_log("MoreGames: %zu games listed from %s\n", entries.size(), path.c_str());
    return true;
}

void MoreGames::UpdatePlatformTexts()
{
    const Translator& translator = getCommonTranslator();
    for (const GameEntry& entry : entries)
        if (entry.platformText) {
            entry.platformText->SetAttribute("text", formatPlatformText(entry.formatText, entry.osNames, translator));
            entry.platformText->NotifyUpdate();
        }
}

void MoreGames::Terminate()
{
    leaveScriptedScreen(kMoreGamesSceneId);
    if (translatorReplaced) {
        reloadCommonTranslator();
        translatorReplaced = false;
    }
}

void MoreGames::Update()
{
    takeCommonFixedSteps(kMenuStep);
}

void MoreGames::Draw()
{
    clearScriptedScreenFrame();
}

void MoreGames::OnRetranslate()
{
    UpdatePlatformTexts();
    resetCommonTiming();
}

int MoreGames::HandleEvent(const CP_EVENT& event)
{
    return leaveForTitleOnEscape(event);
}

void MoreGames::OnAlarm(const char* name)
{
    const std::vector<std::string> parts = splitAlarmAtSpaces(name);
    if (parts.size() == 1 && strcasecmp(parts[0].c_str(), "showscene") == 0) {
        if (ZObject* scene = layoutObject(kMoreGamesSceneId)) {
            scene->SetVisibleFlag(true);
            scene->NotifyUpdate();
        }
    } else if (parts.size() == 1 && strcasecmp(parts[0].c_str(), "moregames_backbutton") == 0) {
        playTransitionClick();
        getSceneManager().SwitchTo("TITLE");
    } else if (parts.size() == 2 && strcasecmp(parts[0].c_str(), "gameselected") == 0 && !parts[1].empty()) {
        // The address comes from the catalogue: only http and https reach the browser.
        cp_openWebPage(parts[1].c_str(), false);
    }
}

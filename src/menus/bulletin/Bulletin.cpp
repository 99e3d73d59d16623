/*
 * Runs the news screen around a layout and a separately loaded content document. Reset hides the
 * scene, starts the layout and loads the content, which LoadContent moves into the layout's viewer
 * while this class takes over its project records. From then on control comes back through
 * OnAlarm, which shows the scene, leaves it or opens a link. Update keeps checking whether the
 * shown document has been refused.
 */
#include "Bulletin.h"

#include "bulletinBadge.h"

#include "menus/downloads/contentDownloads.h"
#include "menus/menuCommon.h"

#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "platform/files/cp_contentFault.h"
#include "platform/input/cp_input.h"
#include "platform/net/cp_web.h"
#include "scene/SceneManager.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZObject.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/commonZoom.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr const char* kBulletinSceneId = "bulletin_scene";
constexpr const char* kImportId = "bulletin_import";
constexpr const char* kViewerContentId = "bulletin_viewercontent";
constexpr const char* kOpenLinkFunction = "bulletinOpenLink";

// The link's address is read from its attribute when it is clicked and travels as the
// alarm's text: nothing of it ever becomes code.
bool openLink(ZObject& object, const Kwargs&)
{
    getCommonZoom().SendAlarm("URL " + object.GetAttribute("url"), DispatchMode::SIGNAL, 0);
    return true;
}

} // namespace

Bulletin& getBulletin()
{
    static Bulletin scene;
    return scene;
}

Bulletin::Bulletin()
{
    SetName("BULLETIN");
}

Bulletin::~Bulletin() = default;

void Bulletin::Init()
{
    clearCommonTransitionSound();
    playCommonMusic("music\\kelvador.m4a");
    cp_flushInput();
    Reset();
    resetCommonTiming();
}

void Bulletin::Reset()
{
    // Hidden until the layout's start sends "showscene_makevisible".
    if (ZObject* scene = layoutObject(kBulletinSceneId))
        scene->SetVisibleFlag(false);
    startSceneLayout(kBulletinSceneId, "zoom\\bulletin.xml");
    // A load that fails returns false after the previous content is already destroyed, so the
    // shipped copy fills an empty viewer.
    if (!LoadContent(downloadedContentFile("bulletin", "content.xml")))
        LoadContent(shippedContentFile("bulletin", "content.xml"));
    // isBulletinUnviewed compares against this same id, so the two agree until another badge is
    // installed.
    getCommonSaveData().SetInt("bulletin.viewedId", readBulletinBadge(nullptr, nullptr), true);
}

void Bulletin::DestroyContent()
{
    if (ZObject* content = layoutObject(kImportId))
        getCommonZoom().DestroyObject(content, 0);
}

bool Bulletin::LoadContent(const std::string& path)
{
    Zoom& zoom = getCommonZoom();
    DestroyContent();
    // The records of the content before last go: its objects were destroyed a load ago.
    while (contentProjects.size() > 1)
        contentProjects.erase(contentProjects.begin());

    // Marks where this load's records begin: with 3 projects before and 4 after, index 3 is the
    // new one.
    const size_t before = zoom.Projects().size();
    bool loaded = false;
    {
        // An install of a new bulletin does not replace the files while they are read.
        std::lock_guard<std::mutex> guard(bulletinLock());
        // The badge reader takes this same lock and std::mutex is not recursive, so it must be
        // free again before Reset reads the badge.
        loaded = zoom.Load(path.c_str(), false, false);
    }
    if (!loaded)
        return false;
    contentPath = path;

    ZObject* viewerContent = zoom.LookUpById(kViewerContentId);
    ZObject* import = zoom.LookUpById(kImportId);
    // A document without the import object still counts as loaded, so the caller does not go on to
    // another copy.
    if (!viewerContent || !import)
        return true;
    zoom.SetParent(import, viewerContent, false);
    // The page scrolls over the larger of the area and the content.
    const double width = std::max(std::atof(viewerContent->GetAttribute("width").c_str()),
                                  std::atof(import->GetAttribute("width").c_str()));
    // atof gives 0 for an empty attribute, so the other object's size then decides: "" and "900"
    // give 900.
    const double height = std::max(std::atof(viewerContent->GetAttribute("height").c_str()),
                                   std::atof(import->GetAttribute("height").c_str()));
    setViewerContentSize(viewerContent, width, height);
    // The pointers are gathered first because TakeProject hands over records from the very list
    // this loop indexes.
    std::vector<ZmlProject*> added;
    for (size_t i = before; i < zoom.Projects().size(); ++i)
        added.push_back(zoom.Projects()[i].get());
    // Appending keeps the newest record at the back, where ReplaceRefusedContent looks for it.
    for (ZmlProject* project : added)
        if (auto taken = zoom.TakeProject(project))
            contentProjects.push_back(std::move(taken));

    // The content comes without its scripts, so its links get their click handler here. The
    // handler holds only the function's name, which is why the function is registered first.
    zoom.RegisterNativeFunction(kOpenLinkFunction, openLink);
    std::vector<ZObject*> links;
    zoom.FindAllByAttribute(links, "urlFlag", "TRUE", 0, 0);
    for (ZObject* link : links)
        link->SetEventHandler("OnClickContent", "c", "", kOpenLinkFunction, "");
    return true;
}

void Bulletin::Terminate()
{
    // The content sits inside the layout's viewer, so it goes before the layout is left. Its
    // records stay in contentProjects until later loads drop them.
    DestroyContent();
    leaveScriptedScreen(kBulletinSceneId);
}

void Bulletin::Update()
{
    takeCommonFixedSteps(kMenuStep);
    ReplaceRefusedContent();
}

void Bulletin::ReplaceRefusedContent()
{
    const std::string shipped = shippedContentFile("bulletin", "content.xml");
    // The empty test must come first, as back() needs an element. The path test stops the exchange
    // once the shipped copy is shown; otherwise a refusal of that copy would load it again at
    // every update.
    if (contentProjects.empty() || !contentProjects.back()->Budget()->Refused() || contentPath == shipped)
        return;
    // Reported before the load, which overwrites contentPath with the shipped path.
    cp_contentFault(contentPath.c_str(), "Interface: the document %s is refused (see zoomlog.txt)\n",
                    contentPath.c_str());
    LoadContent(shipped);
}

void Bulletin::Draw()
{
    clearScriptedScreenFrame();
}

void Bulletin::OnRetranslate()
{
    resetCommonTiming();
}

int Bulletin::HandleEvent(const CP_EVENT& event)
{
    return leaveForTitleOnEscape(event);
}

void Bulletin::OnAlarm(const char* name)
{
    // A link's alarm must split into exactly two parts, "URL" and the address. An address
    // containing a space gives three and matches no branch.
    const std::vector<std::string> parts = splitAlarmAtSpaces(name);
    ZObject* scene = layoutObject(kBulletinSceneId);
    if (parts.size() == 1 && strcasecmp(parts[0].c_str(), "showscene_processlayouts") == 0) {
        if (scene)
            scene->NotifyUpdate();
    } else if (parts.size() == 1 && strcasecmp(parts[0].c_str(), "showscene_makevisible") == 0) {
        if (scene) {
            scene->SetVisibleFlag(true);
            scene->NotifyUpdate();
        }
    } else if (parts.size() == 1 && strcasecmp(parts[0].c_str(), "bulletin_backbutton") == 0) {
        playTransitionClick();
        getSceneManager().SwitchTo("TITLE");
    } else if (parts.size() == 2 && strcasecmp(parts[0].c_str(), "url") == 0 && !parts[1].empty()) {
        playClick();
        // cp_openWebPage refuses every address but http and https (file:, javascript: ...).
        cp_openWebPage(parts[1].c_str(), false);
    }
}

#include "OnlineMenu.h"

#include "GameListView.h"

#include "common/art/commonSpinner.h"
#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "game/view/interfaceDrawing.h"
#include "menus/menuCommon.h"
#include "game/view/notificationOverlay.h"
#include "graphics/gles/cp_3d.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/match/SharedInternetMatchList.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/input/cp_inputstate.h"
#include "platform/net/cp_ads.h"
#include "scene/SceneManager.h"

namespace {

constexpr int kEscape = 27;
constexpr size_t kLongestChosenName = 16;
constexpr const char* kFriendsCacheFile = "friends_list.cfg";
constexpr const char* kPushDisabledKey = "OnlineService.pushDisabled";

void defaultActivityCallback(int active)
{
    appActivityChanged(active != 0);
}

} // namespace

std::string OnlineMenu::rematchName;
int OnlineMenu::rematchColour = 2;
std::string OnlineMenu::friendName;

OnlineMenu& getOnlineMenu()
{
    static OnlineMenu scene;
    return scene;
}

OnlineMenu::OnlineMenu()
{
    SetName("ONLINEMENU");
}

OnlineMenu::~OnlineMenu() = default;

void OnlineMenu::setPendingRematch(const std::string& username, int colour)
{
    rematchName = username;
    rematchColour = colour;
}

void OnlineMenu::setPendingFriend(const std::string& username)
{
    friendName = username;
}

void OnlineMenu::resetRequests()
{
    pendingStatusCheckId = kNoCommandId;
    heldCommand.reset();
    heldCommandIdSlot = nullptr;
    pendingMatchListId = pendingProfileId = pendingAcceptId = pendingRejectId = pendingForfeitId = kNoCommandId;
    rejectMatchId.clear();
    forfeitMatchId.clear();
}

void OnlineMenu::Init()
{
    views.DeleteAll();
    cp_setAppActiveCallback(defaultActivityCallback);
    service = getParseOnlineService();
    resetRequests();
    serverAvailable = true;
    matchListReceived = false;
    if (!service) {
        // The play menu's entry refuses to come here without a backend; a push or a match's
        // end may still lead here.
        cp_log("OnlineMenu: no backend is configured\n");
        cp_messageBox("Connection Failed", ParseOnlineService::UNREACHABLE_MESSAGE, true);
        getSceneManager().SwitchTo("MENU_OLD");
        return;
    }
    OnlineServiceManager::instance().setService(service);
    service->leaveMatch();
    resetSharedInternetMatchList();

    if (isLoggedIn()) {
        showGameList();
        if (getUsername().size() <= kLongestChosenName) {
            if (!friendName.empty()) {
                rematchName.clear();
                rematchColour = 2;
                ViewFriendsSelected();
            }
        } else {
            // A name made by a social sign-in may be longer than a player may choose; the
            // account screens ask for a new one.
            cp_log("OnlineMenu: the user name has more than 16 characters\n");
        }
    } else {
        showLoggedOut();
    }
    pendingSelectionId.clear();
    friendName.clear();
    cp_setAppActiveCallback(onAppActiveChanged);
    playCommonMusic("music\\kelvador.m4a");
    resetCommonTiming();
}

void OnlineMenu::Terminate()
{
    cp_setAppActiveCallback(defaultActivityCallback);
    cp_disableAds();
    hideCommonSpinner();
    views.DeleteAll();
    service.reset();
}

void OnlineMenu::Update()
{
    if (cp_inputGetKeyHit(kEscape))
        back();
    if (service) {
        handleOnlineServiceUpdate();
        handleCommandResult();
    }
    const double frameSeconds = getCommonFrameTimer().elapsed / 1000.0;
    views.Update(frameSeconds);
    takeCommonFixedSteps(kMenuStep);
}

void OnlineMenu::Draw()
{
    if (!cp_3d_isReady())
        return;
    drawKVBackdrop();
    views.Draw();
    cp_3d_beginFrame();
}

void OnlineMenu::Resize()
{
    Terminate();
    Init();
}

void OnlineMenu::pushView(std::unique_ptr<OnlineMenuView> view)
{
    view->Init(this);
    views.Push(std::move(view));
}

void OnlineMenu::closeAllViews()
{
    views.CloseAll();
}

void OnlineMenu::refreshTop()
{
    views.RefreshTop();
}

void OnlineMenu::back()
{
    if (!views.IsEmpty()) {
        pendingAcceptId = kNoCommandId;
        if (views.CloseTop())
            return;
    }
    pendingAcceptId = kNoCommandId;
    getSceneManager().SwitchTo("MENU_OLD");
}

void OnlineMenu::showGameList()
{
    pushView(std::make_unique<GameListView>());
    if (sharedInternetMatchList().get()) {
        matchListReceived = true;
        refreshTop();
        resolvePendingMatch(sharedInternetMatchList().get());
        return;
    }
    serverAvailable = false;
    service->postCommand(InternetMatchMaker::REFRESH_ACCOUNT);
    refreshMatchList();
}

void OnlineMenu::showLoggedOut()
{
    // The sign-in screens are not part of this build: a player signs in through the backend
    // client's stored session (see the README's online steps).
    cp_log("OnlineMenu: not logged in\n");
    cp_messageBox("Not Logged In", "Please log in to play online.", true);
    getSceneManager().SwitchTo("MENU_OLD");
}

std::shared_ptr<InternetMatchList> OnlineMenu::getMatchList()
{
    matchList = sharedInternetMatchList().get();
    return matchList;
}

void OnlineMenu::LogOutSelected()
{
    cp_log("LogOutSelected\n");
    if (const std::shared_ptr<OnlineService> held = OnlineServiceManager::instance().getService())
        held->logout();
    onLoggedOut();
}

void OnlineMenu::onLoggedOut()
{
    cp_deleteFile(cp_homePath(kFriendsCacheFile).c_str());
    getCommonEngineStore().SetBool(kPushDisabledKey, false, true);
    resetSharedInternetMatchList();
    closeAllViews();
    showLoggedOut();
}

void OnlineMenu::onLoginComplete()
{
    getCommonEngineStore().SetBool(kPushDisabledKey, false, true);
    hideCommonSpinner();
    closeAllViews();
    showGameList();
}

void OnlineMenu::ViewProfileSelected()
{
    cp_log("ViewProfileSelected\n");
    cp_log("OnlineMenu: the account screens are not part of this build\n");
    cp_messageBox("Account", "The account screens are not available in this build.", true);
}

void OnlineMenu::ViewFriendsSelected()
{
    cp_log("OnlineMenu: the friends screen is not part of this build\n");
    cp_messageBox("Friends List", "The friends screen is not available in this build.", true);
}

void OnlineMenu::onAppActiveChanged(int active)
{
    appActivityChanged(active != 0);
    OnlineMenu& menu = getOnlineMenu();
    if (active != 1 || !menu.isLoggedIn() || !menu.service)
        return;
    cp_setBadgeNumber(0);
    menu.service->postCommand(InternetMatchMaker::REFRESH_ACCOUNT);
    menu.refreshMatchList();
}

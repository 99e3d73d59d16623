/*
 * Runs the online menu as a scene: Init sets it up, Update and Draw run it each frame, and
 * Terminate lets go of the service and the views. Init takes the backend service, drops old
 * requests and shared data, then opens the game list, a user name dialog or the logged-out view.
 * After that, requests go out through the held service and their answers come back through its
 * update queue, which Update reads before the match list poll and the views. The pending
 * challenge, the friend to offer and the friends list are static, so they last from one visit to
 * the next.
 */
#include "OnlineMenu.h"

#include "FriendsListView.h"
#include "GameListView.h"
#include "accountInputDialogs.h"

#include "common/art/commonSpinner.h"
#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "game/view/interfaceDrawing.h"
#include "game/view/matchEndOffers.h"
#include "menus/menuCommon.h"
#include "game/view/notificationOverlay.h"
#include "graphics/gles/cp_3d.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/internetmatch/SharedInternetMatchList.h"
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

constexpr const char* kFriendsCacheFile = "friends_list.cfg";

void defaultActivityCallback(int active)
{
    appActivityChanged(active != 0);
}

} // namespace

std::string OnlineMenu::rematchName;
int OnlineMenu::rematchColour = 2;
std::string OnlineMenu::friendName;
std::shared_ptr<FriendList> OnlineMenu::friendsList = std::make_shared<FriendList>();

OnlineMenu& getOnlineMenu()
{
    static OnlineMenu scene;
    return scene;
}

OnlineMenu::OnlineMenu()
{
    SetName("ONLINEMENU");
    // The hooks are installed when the first getOnlineMenu call constructs the scene. They are
    // static members, so the match's end can call them without holding the scene.
    matchEndOffers() = MatchEndOffers{isFriend, setPendingRematch, setPendingFriend};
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
    // An answer that arrives after its ticket was cancelled is no longer redeemed in
    // handleCommandResult, though the handlers that go by the result's kind still see it.
    statusCheck.cancel();
    heldCommand.reset();
    // The held command and the pointer to its ticket are cleared together, since
    // submitAfterStatusCheck would otherwise cancel a ticket on behalf of a command that is gone.
    heldCommandTicket = nullptr;
    for (Ticket* ticket : {&matchListRequest, &profileRequest, &acceptRequest, &rejectRequest, &forfeitRequest,
                           &friendsRequest, &addFriendRequest, &removeFriendRequest, &createAccountRequest,
                           &usernameRequest, &emailRequest, &resetRequest})
        ticket->cancel();
    sinceMatchList = 0;
    matchListPolled = false;
    removeFriendPlayerId.clear();
    rejectMatchId.clear();
    forfeitMatchId.clear();
}

void OnlineMenu::Init()
{
    views.DeleteAll();
    // The scene's own callback is set only at the end, because it posts requests through a service
    // that Init has yet to take.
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
        // Everything below uses the service without a check, so Init must stop here.
        return;
    }
    OnlineServiceManager::instance().setService(service);
    service->leaveMatch();
    resetSharedInternetMatchList();
    // A cache of any age is accepted, but one that is broken or another user's gives null.
    friendsList = loadFriendsCache(friendsCachePath(), kNoFriendsCacheAgeLimit);
    serverAvailable = true;
    matchListReceived = false;

    if (isLoggedIn()) {
        showGameList();
        // A name of 16 bytes passes, while one of 17 leads to the dialog for a new name.
        if (getUsername().size() <= kLongestChosenName) {
            if (!friendName.empty()) {
                // A name to offer as a friend wins over a pending challenge, which is dropped and
                // its colour set back to the starting 2.
                rematchName.clear();
                rematchColour = 2;
                ViewFriendsSelected();
                if (auto* friends = dynamic_cast<FriendsListView*>(topView()))
                    friends->offerContact(friendName);
            }
        } else {
            // A name made by a social sign-in may be longer than a player may choose.
            pushAccountView(std::make_unique<OnlineAccountUsernameInputDialog>());
        }
    } else {
        showLoggedOut();
    }
    pendingSelectionId.clear();
    // The friend offer lasts for one visit, even if the player was logged out and never saw it. A
    // pending challenge is kept.
    friendName.clear();
    cp_setAppActiveCallback(onAppActiveChanged);
    playCommonMusic("music\\kelvador.m4a");
    resetCommonTiming();
}

void OnlineMenu::Terminate()
{
    // The scene's callback goes first, since it posts through the service that is released below.
    cp_setAppActiveCallback(defaultActivityCallback);
    cp_disableAds();
    hideCommonSpinner();
    views.DeleteAll();
    service.reset();
}

void OnlineMenu::Update()
{
    // A player who must still choose a user name leaves the dialog only by logging out.
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE) && !dynamic_cast<OnlineAccountUsernameInputDialog*>(topView()))
        back();
    if (service)
        handleOnlineServiceUpdate();
    // The timer counts milliseconds and the views take seconds, so 250 becomes 0.25.
    const double frameSeconds = getCommonFrameTimer().elapsed / 1000.0;
    pollMatchList(frameSeconds);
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
    views.Resize();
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
        // A player who steps back no longer waits for the invitation, so a late acceptance must
        // not start the match.
        acceptRequest.cancel();
        if (views.CloseTop())
            return;
    }
    acceptRequest.cancel();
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
    // The server counts as unavailable until checkServerStatus has accepted its answer.
    serverAvailable = false;
    service->postCommand(InternetMatchMaker::REFRESH_ACCOUNT);
    refreshMatchList();
}

std::string OnlineMenu::friendsCachePath()
{
    return cp_homePath(kFriendsCacheFile);
}

std::shared_ptr<InternetMatchList> OnlineMenu::getMatchList()
{
    // The scene keeps the share it hands out, so this list outlives a reset of the shared one at
    // least until the next call.
    matchList = sharedInternetMatchList().get();
    return matchList;
}

void OnlineMenu::onAppActiveChanged(int active)
{
    appActivityChanged(active != 0);
    OnlineMenu& menu = getOnlineMenu();
    // Only the value 1 asks for fresh data. Another non-zero value, such as 2, still counts as
    // active in the call above but stops here.
    if (active != 1 || !menu.isLoggedIn() || !menu.service)
        return;
    cp_setBadgeNumber(0);
    menu.service->postCommand(InternetMatchMaker::REFRESH_ACCOUNT);
    menu.refreshMatchList();
}

/*
 * Runs the LAN lobby: finds nearby players, sends and receives invitations, and takes two devices
 * from an accepted invitation into the shop scene. Init builds a transport service for the
 * connection and a match maker for discovery and invitations; Update polls one event from each,
 * reacts to it and then updates the view stack. The game list lies at the bottom of that stack,
 * with invitation boxes pushed over it. The host starts the match once its guest has joined with
 * the same version, and the guest follows on the host's message. Raw pointers to the box on show
 * have to be dropped when it closes.
 */
#include "LANMenu.h"

#include "LANInviteBoxes.h"
#include "LANMenuViewGameList.h"
#include "lanSettings.h"

#include "common/commonTiming.h"
#include "common/sound/commonSound.h"
#include "game/match/Game.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "game/view/interfaceDrawing.h"
#include "game/view/notificationOverlay.h"
#include "graphics/gles/cp_3d.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/lanVersion.h"
#include "online/lan/ENetOnlineService.h"
#include "online/lan/LocalMatch.h"
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"
#include "platform/input/cp_inputstate.h"
#include "scene/SceneManager.h"

namespace {

constexpr int kEscape = 27;
constexpr double kLobbyStep = 0.004;
constexpr int kRefreshEvery = 10;

// Installed when the lobby ends, in place of onAppActiveChanged, so that later activity changes no
// longer shut down and rebuild the lobby.
void defaultActivityCallback(int active)
{
    appActivityChanged(active != 0);
}

} // namespace

LANMenu& getLANMenu()
{
    static LANMenu scene;
    return scene;
}

LANMenu::LANMenu()
{
    SetName("LAN");
}

LANMenu::~LANMenu() = default;

// The kind is the index, so the names must stay in the order of the kinds' numbers. A kind outside
// 0 to 5 gives an empty string.
const char* LANMenu::matchUpdateKindName(int32_t kind)
{
    static const char* const names[] = {"NEW", "UPDATE", "DELETE", "INVITE_RECEIVED", "INVITE_ACCEPTED",
                                        "INVITE_REJECTED"};
    return kind >= 0 && kind < 6 ? names[kind] : "";
}

// Builds the lobby anew, both on entering the scene and on a restart after an activity change. The
// service comes first, since the match maker is constructed with a plain pointer to it. The model
// is reset before the service receives it. Without a stored name there is no login yet.
void LANMenu::Init()
{
    resetPlayers();
    nearbyUsers = std::make_shared<const std::list<InternetFriend>>();
    const LanVersion& version = lanVersion();
    auto transport = std::make_shared<ENetOnlineService>(version.major, version.minor, version.patch,
                                                         kLanTransportPort, kLanMaxPlayers);
    service = transport;
    matchMaker = std::make_shared<MulticastLocalMatchMaker>(service.get(), version.major, version.minor,
                                                            version.patch, kLanGroup, kLanDiscoveryPort,
                                                            MulticastLocalMatchMaker::DEFAULT_RECEIVE_BUFFER);
    OnlineServiceManager::instance().setService(service);
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.reset();
    model.setIncludeTerrainData(true);
    service->setModel(&model);
    username = lanUsername();
    if (!username.empty())
        service->login(username, "");

    views.DeleteAll();
    auto list = std::make_unique<LANMenuViewGameList>();
    list->init(this);
    views.Push(std::move(list));
    // The views were just deleted, so whatever still referred to a box among them has to go too.
    boxUpdateHandler = nullptr;
    handlerView = nullptr;
    shownInvitation = nullptr;
    joiningUrl.clear();
    requestUserRefresh();
    cp_setAppActiveCallback(onAppActiveChanged);
    restartRequested = false;
    playCommonMusic("music\\kelvador.m4a");
    resetCommonTiming();
}

// Deletes the views and then clears the handler and the raw pointers that referred to them. The
// match maker is withdrawn and stopped before the service is released, because it was built on a
// pointer to that service.
void LANMenu::Terminate()
{
    views.DeleteAll();
    boxUpdateHandler = nullptr;
    handlerView = nullptr;
    shownInvitation = nullptr;
    cp_setAppActiveCallback(defaultActivityCallback);
    if (matchMaker) {
        matchMaker->withdraw("");
        matchMaker->stop();
    }
    service.reset();
    nearbyUsers.reset();
    hostedMatch.reset();
}

// One pass of the lobby: a requested restart first, then at most one service event and one match
// event, then the invitation box, and last the views, so that they are updated with the state
// these steps have left.
void LANMenu::Update()
{
    if (cp_inputGetKeyHit(kEscape))
        getSceneManager().SwitchTo("MENU_OLD");
    // The activity callback merely asks for the restart; the rebuilding happens here, at a fixed
    // point of the update, before anything uses the service that the callback released.
    if (restartRequested) {
        Terminate();
        Init();
        restartRequested = false;
    }
    handleOnlineServiceUpdate();
    applyUserRefresh();
    handleMatchUpdate();
    if (matchMaker)
        showInvitations();
    // The counter rests while a refresh is due. Otherwise it passes 10 on the eleventh update,
    // which asks for a refresh and starts again from 0; applyUserRefresh carries it out in a later
    // update.
    if (!refreshDue && ++refreshCounter > kRefreshEvery) {
        requestUserRefresh();
        refreshCounter = 0;
    }
    views.Update(getCommonFrameTimer().elapsed / 1000.0);
    // The lobby runs no fixed steps of its own; the accumulator is kept short.
    takeCommonFixedSteps(kLobbyStep);
    // A box can close while the views are updated. Its handler holds a raw pointer to it, so both
    // are dropped before the next match update could be passed to a box that is gone.
    if (handlerView && !views.Contains(handlerView)) {
        boxUpdateHandler = nullptr;
        handlerView = nullptr;
    }
}

// Draws nothing between an activity change and the restart in Update, as the lobby is then without
// its service.
void LANMenu::Draw()
{
    if (restartRequested || !cp_3d_isReady())
        return;
    drawKVBackdrop();
    views.Draw();
    cp_3d_beginFrame();
}

void LANMenu::pushView(std::unique_ptr<KVView> view)
{
    views.Push(std::move(view));
}

// Drops the update handler before closing its view, because the handler calls the view through a
// raw pointer.
void LANMenu::closeView(KVView* view)
{
    if (view == handlerView) {
        boxUpdateHandler = nullptr;
        handlerView = nullptr;
    }
    views.Close(view);
}

// Logs in again after a match was left or could not be joined. Without a name or a service it does
// nothing.
void LANMenu::loginWithStoredName()
{
    if (!username.empty() && service)
        service->login(username, "");
}

// Replaces the list of nearby users when the match maker gives one; a null result keeps the old
// list. Without a match maker the refresh stays due.
void LANMenu::applyUserRefresh()
{
    if (!refreshDue || !matchMaker)
        return;
    if (auto users = matchMaker->getUsers())
        nearbyUsers = std::move(users);
    refreshDue = false;
    views.RefreshTop();
}

// Takes one event per call, so others wait for later updates. Hosting and joining share this path,
// and service->isHost() tells which side's messages count.
void LANMenu::handleOnlineServiceUpdate()
{
    if (!service)
        return;
    const auto update = service->updates.poll();
    if (!update)
        return;
    updateLines.log("LANMenu: Got OnlineService update: %s\n", update->name());
    switch (update->getKind()) {
    case OnlineServiceUpdate::LoginComplete:
        // The name is read from the store again, so the lobby goes on with the stored one, and
        // then announced to the neighbours.
        username = lanUsername();
        if (matchMaker)
            matchMaker->announce("username");
        return;
    case OnlineServiceUpdate::PlayerJoined: {
        // Guests join hosts; the host a guest joined names no player of the guest's.
        if (!service->isHost()) {
            updateLines.log("LANMenu: a joined message of the host this device joins; ignored\n");
            return;
        }
        const std::string id = update->get<onlineupdate::PlayerJoined>()->text;
        const JoinedPlayer joined = readJoinedPlayer(service->getPlayerMetadata(id).get());
        // The version is checked before the guest is written to the model or the match is started.
        if (!joined.sameVersion) {
            refusePeerOfAnotherVersion(joined.version);
            return;
        }
        // The lobby keeps the host in model slot 2 and the guest in slot 3, on both devices.
        KelvadorNetworkModel::instance().edit(
            [&](MatchModelRecord& record) { setLanModelPlayer(record, 3, joined.name, joined.colour); });
        cp_log(" - playerMetadata: %s: %s, %i\n", id.c_str(), joined.name.c_str(), joined.colour);
        receivedPlayerJoined();
        return;
    }
    case OnlineServiceUpdate::GameStarted:
        // The host starts the match itself, once its guest joined and passed the checks; a
        // guest takes the word only from the host whose invitation it accepted.
        if (service->isHost() || joiningUrl.empty()) {
            updateLines.log("LANMenu: a game-started message of a peer this device did not join; ignored\n");
            return;
        }
        receivedGameStarted();
        return;
    case OnlineServiceUpdate::Disconnected:
        receivedDisconnected(update->get<onlineupdate::Disconnected>()->text);
        return;
    default:
        updateLines.log("LANMenu: Unhandled OnlineService update: %s\n", update->name());
        return;
    }
}

// The transport could not do what the lobby asked: the player is told, and the lobby is back
// where it was before. The match's own URL names the host itself or the join; a peer id names a
// guest that came and went, which changes nothing here.
void LANMenu::receivedDisconnected(const std::string& what)
{
    if (what.empty() || what != service->hostedUrl())
        return;
    if (service->isHost()) {
        cp_log("LANMenu: the match cannot be hosted at %s\n", what.c_str());
        cp_messageBox("LAN", "Unable to host a match", false);
        cancelInvite();
        return;
    }
    if (joiningUrl != what)
        return;
    cp_log("LANMenu: no connection to %s\n", what.c_str());
    // Cleared before the rest, so the lobby no longer counts as joining and showInvitations can
    // again close this box or open another.
    joiningUrl.clear();
    service->leaveMatch();
    loginWithStoredName();
    // Must come before popView, since the invitation is read from the box that popView closes.
    if (shownInvitation)
        dropUnreachableInvitation(*shownInvitation->match);
    // With two or more views, a box lies over the game list. Popping the list itself could end the
    // lobby.
    cp_messageBox("LAN Game", "Failed to accept invite...", true);
    if (views.Count() >= 2)
        popView();
}

void LANMenu::refusePeerOfAnotherVersion(const std::string& version)
{
    // Two versions would play two different matches: the match never starts.
    cp_log("LANMenu: version mismatch: the other game is %s, this one %s\n", version.c_str(),
           lanVersionText().c_str());
    cp_messageBox("LAN Game", "The other player's game is a different version.", false);
    cancelInvite();
}

// Reached on the host alone, as a guest's joined messages are dropped earlier. The guest is told
// before the host starts, because receivedGameStarted leaves the lobby.
void LANMenu::receivedPlayerJoined()
{
    cp_log("LANMenu: ReceivedPlayerJoined\n");
    service->sendMessage(std::make_shared<NetworkMessage>(NetworkMessage::GAME_STARTED_MESSAGE));
    receivedGameStarted();
}

// Run by both sides: fills in the model and the two player records, starts the game on the
// service, withdraws from discovery and switches to the shop. The host writes its own player,
// settles the colours and copies the match settings; the guest writes just its own player.
void LANMenu::receivedGameStarted()
{
    cp_log("LANMenu: ReceivedGameStarted\n");
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    const uint32_t seed = uint32_t(commonNetRndAt(2147483647, __FILE__, __LINE__));
    addRandomSeedListener(&model);
    const bool host = service->isHost();
    const std::string localName = service->getUsername();
    const int colour = lanColour();
    model.edit([&](MatchModelRecord& record) {
        record.terrainSeed = seed;
        if (host) {
            setLanModelPlayer(record, 2, localName, colour);
            // Both lobbies start on the same colour: the host settles a clash once, and the
            // guest takes the players' colours with the model the host sends to the shop.
            const int guestColour = record.players[3].color;
            record.players[3].color = secondPlayerColour(guestColour, colour);
            if (record.players[3].color != guestColour)
                cp_log("LANMenu: the guest's colour %d is the host's; the guest plays in %d\n", guestColour,
                       record.players[3].color);
            // The model holds a setting in one byte, so a value has to lie within 0 to 255 to
            // arrive unchanged.
            for (int i = 0; i < MODEL_SETTINGS; ++i)
                record.matchSettings[i] = uint8_t(matchSettingsTable()[i].value);
        } else {
            setLanModelPlayer(record, 3, localName, colour);
        }
    });
    cp_log(host ? "        Is Host.\n" : "        Is Not Host.\n");
    // Record 0 is the host and record 1 the guest on both devices; what differs is which of them
    // is local.
    playerRecord(0).type = host ? PLAYER_LOCAL : PLAYER_REMOTE;
    playerRecord(1).type = host ? PLAYER_REMOTE : PLAYER_LOCAL;
    for (int i = 0; i < 2; ++i) {
        model.copyPlayerName(playerRecord(i), i);
        playerRecord(i).inventoryCount = 0;
    }
    cp_log("LANMenu: GAME STARTING!\n");
    service->startGame();
    matchMaker->withdraw("");
    setGameMode(GAME_MODE_LAN);
    getSceneManager().SwitchTo("SHOP");
}

void LANMenu::invitePlayer(const InternetFriend* user)
{
    cp_assertGameThread("LANMenu::invitePlayer");
    hostMatch(user);
}

// Opens a match and invites one user to it. The URL exists only after the service hosts, and it
// must be in hostedMatch before that is turned into JSON for the match maker; the invitation
// follows the advertisement it refers to.
void LANMenu::hostMatch(const InternetFriend* user)
{
    if (!user) {
        cp_messageBox("Error", "Invalid player selected", true);
        return;
    }
    hostedMatch = std::make_shared<LocalMatch>();
    hostedMatch->game = kLanGame;
    hostedMatch->maxPlayers = kLanMaxPlayers;
    hostedMatch->players.push_back(service->getUsername());
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.reset();
    // Placeholder names and two different colours, until the guest's metadata and
    // receivedGameStarted bring the real ones.
    model.edit([](MatchModelRecord& record) {
        setLanModelPlayer(record, 2, "PLAYER 1", 2);
        setLanModelPlayer(record, 3, "PLAYER 2", 3);
    });
    service->hostMatch("");
    cp_log("LANMenu: hosting a match\n");
    service->setModel(&model);
    const std::string url = service->hostedUrl();
    if (url.empty()) {
        cp_messageBox("LAN", "Unable to host a match", true);
        cp_log("LANMenu: Failed to host");
        return;
    }
    hostedMatch->setConnect(url, false);
    matchMaker->hostMatch(hostedMatch->toJSON());
    matchMaker->invite(user->id, "");
    auto box = std::make_unique<LANInviteSendingBox>();
    box->match = hostedMatch;
    box->invitedName = user->username;
    box->cancelAction = [this] { cancelInvite(); };
    // The view stack takes ownership of the box, so the handler keeps a raw pointer. It is valid
    // while the box is on the stack, and handlerView records whose it is.
    LANInviteSendingBox* raw = box.get();
    boxUpdateHandler = [raw](const std::shared_ptr<MatchUpdate>& update) { raw->onMatchUpdate(update); };
    handlerView = raw;
    pushView(std::move(box));
}

// The common way back from hosting: used by the Cancel button, a rejection, a failed host and a
// version mismatch. It ends the advertisement and the connection, logs in again and closes the box
// if one lies over the list. The list itself is never popped here.
void LANMenu::cancelInvite()
{
    cp_assertGameThread("LANMenu::cancelInvite");
    cp_log("Cancel invite\n");
    matchMaker->withdrawMatch();
    service->leaveMatch();
    matchMaker->withdraw("match");
    loginWithStoredName();
    if (views.Count() >= 2)
        popView();
}

// Closes the top view. If the stack is empty or CloseTop returns false, the lobby itself ends: the
// service is released and stopped, and the old menu takes over.
void LANMenu::popView()
{
    cp_assertGameThread("LANMenu::popView");
    if (!views.IsEmpty()) {
        if (views.Top() == handlerView) {
            boxUpdateHandler = nullptr;
            handlerView = nullptr;
        }
        if (views.CloseTop())
            return;
    }
    service.reset();
    OnlineServiceManager::instance().stopService();
    getSceneManager().SwitchTo("MENU_OLD");
}

void LANMenu::handleMatchUpdate()
{
    if (!matchMaker)
        return;
    const auto update = matchMaker->updates.poll();
    if (!update || !update->match)
        return;
    const LocalMatch& match = *update->match;
    updateLines.log("LANMenu: Got MatchUpdate for %s: %s\n", match.matchId.c_str(), matchUpdateKindName(update->kind));
    // A rejection undoes the hosting through cancelInvite. If that closes the box on top, its
    // handler is cleared as well, which is why the handler is tested afterwards.
    if (update->kind == MatchUpdate::INVITE_REJECTED) {
        cp_log("Invite rejected %s", match.reason.c_str());
        cp_messageBox("Invite Rejected", "Your invite was rejected", false);
        cancelInvite();
        if (!username.empty() && matchMaker)
            matchMaker->start();
    }
    if (boxUpdateHandler)
        boxUpdateHandler(update);
}

// The invitations received wait in the match maker's list, which bounds them; the lobby shows
// the oldest in a box of its own, one at a time, whatever arrives: the box goes once its
// invitation is forgotten or withdrawn (unless this device is joining its match), and the next
// one waiting takes its place.
void LANMenu::showInvitations()
{
    // Must come first: the box may have been closed by its own buttons, and the pointer may be
    // followed only while the stack still contains it.
    if (shownInvitation && !views.Contains(shownInvitation))
        shownInvitation = nullptr;
    if (shownInvitation && joiningUrl.empty() && !matchMaker->holdsInvitation(*shownInvitation->match)) {
        inviteLines.log("LANMenu: the invitation to %s is gone; its box closes\n",
                        shownInvitation->match->matchId.c_str());
        closeView(shownInvitation);
        shownInvitation = nullptr;
    }
    if (shownInvitation || !joiningUrl.empty())
        return;
    const std::shared_ptr<LocalMatch> next = matchMaker->nextInvitation();
    if (!next)
        return;
    // An invitation that names no game is accepted as one for this game.
    if (next->game != kLanGame && !next->game.empty()) {
        // Another game's invitation: refused, so its sender stops repeating it.
        matchMaker->rejectInvite(*next, "other_game");
        return;
    }
    auto box = std::make_unique<LANInviteReceivedBox>();
    box->match = next;
    // Counted before the push: over the game list alone this is 1 and the title has no number,
    // while over one more view it is 2 and shows "(2)".
    box->boxNumber = views.Count();
    // The actions hold the invitation by shared pointer, so it lives as long as the box even if
    // the match maker forgets it.
    box->acceptAction = [this, next] { acceptInvite(next); };
    box->rejectAction = [this, next] { rejectInvite(next); };
    LANInviteReceivedBox* raw = box.get();
    boxUpdateHandler = [raw](const std::shared_ptr<MatchUpdate>& update) { raw->onMatchUpdate(update); };
    handlerView = raw;
    shownInvitation = raw;
    pushView(std::move(box));
}

// Prepares the model as the guest and begins to join. A true result from joinMatch is not yet a
// connection: the box stays, joiningUrl marks the attempt, and either the host's game-started
// message or a disconnect with the same URL ends it. A false result is undone at once.
void LANMenu::acceptInvite(const std::shared_ptr<LocalMatch>& match)
{
    cp_assertGameThread("LANMenu::acceptInvite");
    cp_log("Accepted invite from %s: %s\n", match->connect.c_str(), match->matchId.c_str());
    cp_log("platforms %s \n", match->toJSON().c_str());
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.reset();
    addRandomSeedListener(&model);
    // Covers both an invitation without players and one whose first name is empty.
    const std::string hostName =
        match->players.empty() || match->players.front().empty() ? "PLAYER 1" : match->players.front();
    const std::string localName = service->getUsername();
    const int colour = lanColour();
    model.edit([&](MatchModelRecord& record) {
        setLanModelPlayer(record, 2, hostName, 2);
        setLanModelPlayer(record, 3, localName, colour);
        record.localPlayerIndex = 1;
    });
    service->setModel(&model);
    if (service->joinMatch(match->connect)) {
        cp_log("LANMenu: Joined match %s\n", match->connect.c_str());
        joiningUrl = match->connect;
        return;
    }
    loginWithStoredName();
    // Comes before popView, which may destroy the box: the match parameter refers to the pointer
    // held by that box's action.
    dropUnreachableInvitation(*match);
    cp_messageBox("LAN Game", "Failed to accept invite...", true);
    popView();
}

// An invitation whose match this device could not join is refused, so that its box does not
// come back while its sender repeats it, and the sender's player hears of it.
void LANMenu::dropUnreachableInvitation(const LocalMatch& invitation)
{
    matchMaker->rejectInvite(invitation, "unreachable");
}

// Answers the sender first and pops last, because the match reference comes from the box being
// closed.
void LANMenu::rejectInvite(const std::shared_ptr<LocalMatch>& match)
{
    cp_assertGameThread("LANMenu::rejectInvite");
    cp_log("Rejected invite from %s: %s\n", match->connect.c_str(), match->matchId.c_str());
    matchMaker->rejectInvite(*match, "user_rejected");
    popView();
}

// Called when the app becomes active as well as when it stops being so; both end the service and
// ask for a rebuild. The match maker withdraws first, while the service it was built on still
// exists.
void LANMenu::onAppActiveChanged(int active)
{
    LANMenu& menu = getLANMenu();
    if (menu.matchMaker)
        menu.matchMaker->withdraw("");
    appActivityChanged(active != 0);
    menu.service.reset();
    OnlineServiceManager::instance().stopService();
    menu.restartRequested = true;
    if (!active)
        cp_sleep(50);
}

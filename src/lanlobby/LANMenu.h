// The scene "LAN": the lobby of a match with a player on the same local network. While it runs
// it holds the peer transport (the active online service) and a multicast match maker, shows
// the nearby players and the local name and colour, sends an invitation to the chosen player,
// shows the invitations received (one box at a time), and once one side accepted prepares the match model and the
// two players and switches to the shop. The inviting device hosts on the transport; the other
// joins it. Game thread only (the activity callback runs while the game thread is parked).
#pragma once

#include "online/lan/LocalMatchMaker.h"
#include "online/lan/LogBudget.h"
#include "scene/KVViewStack.h"
#include "scene/Scene.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

class LANInviteReceivedBox;
class LocalMatch;
class OnlineService;
struct InternetFriend;

class LANMenu : public Scene {
public:
    LANMenu();
    ~LANMenu() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}

    // What the views call.
    void popView();
    void invitePlayer(const InternetFriend* user);
    void cancelInvite();
    void acceptInvite(const std::shared_ptr<LocalMatch>& match);
    void rejectInvite(const std::shared_ptr<LocalMatch>& match);
    std::shared_ptr<const std::list<InternetFriend>> getNearbyUsers() const { return nearbyUsers; }

    void requestUserRefresh() { refreshDue = true; }
    static const char* matchUpdateKindName(int32_t kind);

    // For the tests and the scripted runs.
    int viewCount() const { return views.Count(); }
    KVView* topView() const { return views.Top(); }
    LocalMatchMaker* getMatchMaker() const { return matchMaker.get(); }
    OnlineService* getService() const { return service.get(); }

private:
    void handleOnlineServiceUpdate();
    void applyUserRefresh();
    void handleMatchUpdate();
    void showInvitations();
    void dropUnreachableInvitation(const LocalMatch& invitation);
    void receivedPlayerJoined();
    void refusePeerOfAnotherVersion(const std::string& version);
    void receivedDisconnected(const std::string& what);
    void receivedGameStarted();
    void hostMatch(const InternetFriend* user);
    void pushView(std::unique_ptr<KVView> view);
    // Closes the view wherever it stands; its update handler goes with it.
    void closeView(KVView* view);
    void loginWithStoredName();
    static void onAppActiveChanged(int active);

    KVViewStack views;
    std::string username;
    std::shared_ptr<OnlineService> service;
    std::shared_ptr<LocalMatchMaker> matchMaker;
    std::shared_ptr<const std::list<InternetFriend>> nearbyUsers;
    std::shared_ptr<LocalMatch> hostedMatch;
    // The match this device accepted and is joining, until it has begun or failed.
    std::string joiningUrl;
    bool refreshDue = false;
    int32_t refreshCounter = 0;
    bool restartRequested = false;
    std::function<void(const std::shared_ptr<MatchUpdate>&)> boxUpdateHandler;
    KVView* handlerView = nullptr;
    // The box of the invitation received that is shown, if any.
    LANInviteReceivedBox* shownInvitation = nullptr;
    // The lines that the service's and the discovery's updates make, one for each: a stranger
    // who keeps sending writes a few lines a second.
    LogBudget updateLines{20};
    // The lines of the invitation boxes that come and go.
    LogBudget inviteLines;
};

LANMenu& getLANMenu();

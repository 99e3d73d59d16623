// The scene "ONLINEMENU": the player's Internet play through the game's backend. It draws only
// the backdrop; what the player sees is a stack of views (the game list, dialogs). The scene
// holds the backend service while it is current, sends the service's requests, lets the
// requests that need a healthy server wait for the server status check, and applies every
// answer to its state and its views, one online-service update or command result per frame. Game thread only (the activity callback runs while the game thread is parked).
#pragma once

#include "OnlineAccountController.h"

#include "online/channel/Ticket.h"
#include "online/internetmatch/InternetMatch.h"
#include "scene/KVViewStack.h"
#include "scene/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class InternetMatchCommand;
struct InternetMatchCommandResult;
class OnlineAccountView;
class OnlineMenuView;
class OnlineService;
class OnlineServiceCommand;
class OnlineServiceUpdate;
class ParseOnlineService;

// A user name up to this long is one the player chose; a longer one is a stand-in that the
// player is asked to replace.
constexpr size_t kLongestChosenName = 16;

class OnlineMenu : public Scene, public OnlineAccountController {
public:
    OnlineMenu();
    ~OnlineMenu() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    void Resize() override;

    // The controller.
    bool isInviteFilterOn() override { return inviteFilterOn; }
    std::shared_ptr<InternetMatchList> getMatchList() override;
    void CreateAccountSelected() override;
    void createAccount(const std::string& email, const std::string& username, const std::string& password) override;
    void changeUsername(const std::string& username) override;
    void EditEmailSelected() override;
    void changeEmail(const std::string& email) override;
    void LogInSelected(const std::string& provider) override;
    void LogOutSelected() override;
    void logIn(const std::string& nameOrEmail, const std::string& password) override;
    void resetPassword(const std::string& email) override;
    void DeleteAccountSelected() override;
    bool isPushEnabled() override;
    void setPushEnabled(bool on) override;
    std::shared_ptr<FriendList> getFriendsList() override;
    void deleteFriend(const std::string& playerId) override;
    void addFriend(const std::string& nameOrEmail) override;
    void refreshFriends() override;
    void ViewProfileSelected() override;
    void ViewFriendsSelected() override;
    void back() override;

    // The friends cache in the save folder.
    static std::string friendsCachePath();

    // Entry points of the match's end: a challenge of that opponent once the match list has
    // loaded (the open match with them when there is one), or the name to offer as a friend.
    static void setPendingRematch(const std::string& username, int colour);
    static void setPendingFriend(const std::string& username);
    // Whether a friend of the list the menus hold has exactly this name.
    static bool isFriend(const std::string& username);

    // The match list (through the status gate) and its answer.
    void refreshMatchList();
    // This desktop has no push service: while the game list is shown, the list is asked for
    // again every so many seconds of game time, quietly, so that invitations and the opponents'
    // turns show by themselves.
    static constexpr double kMatchListPollSeconds = 15;
    void pollMatchList(double seconds);
    void handleMatchListResult(const InternetMatchCommandResult& result);
    void resolvePendingMatch(const std::shared_ptr<InternetMatchList>& list);
    void handlePushMessage(const std::map<std::string, std::string>& push);

    // The match actions of the game list.
    void setInviteFilter(bool on);
    void NewGameSelected();
    // A challenge of the named player, or of a random opponent when the name is empty.
    void startNewGame(const std::string& opponent, int colour);
    // False when the player chose to go and select more weapons.
    bool checkWeaponCount();
    void PlayGameSelected(const InternetMatch& match, int colour);
    void playMatch(const InternetMatch& match, int colour);
    // Plays a match of that service's logged-in user while another scene is current (the
    // developers' match viewer): the scene holds the service only for the start. Invitations are
    // refused, since accepting one would change the match.
    void replayMatch(std::shared_ptr<ParseOnlineService> backend, const InternetMatch& match, int colour);
    void ForfeitGameSelcted(const InternetMatch& match);
    void RejectInviteSelected(const InternetMatch& match);
    void DeleteMatchSelected(const InternetMatch& match);
    void CancelInviteSelected(const InternetMatch& match);

    // The answers.
    // One of the service's updates or command results a frame, in the order they came.
    void handleOnlineServiceUpdate();
    void handleCommandResult(const InternetMatchCommandResult& result);
    // Sends the command once the server status check has passed; the id slot, when given,
    // holds the command's id from now on, so that its answer is recognised.
    void submitAfterStatusCheck(std::shared_ptr<OnlineServiceCommand> command, Ticket* ticket);
    void checkServerStatus(const InternetMatchCommandResult& result);

    void showGameList();
    void onLoginComplete();
    void onLoggedOut();
    // The box that says the server ended the session, once until the next log-in.
    void showSessionExpired();

    bool serverAvailable = true;
    bool matchListReceived = false;

    // For the views and the tests.
    KVView* topView() const { return views.Top(); }
    int viewCount() const { return views.Count(); }
    const Ticket& matchListTicket() const { return matchListRequest; }
    const Ticket& statusCheckTicket() const { return statusCheck; }
    const Ticket& acceptTicket() const { return acceptRequest; }
    const Ticket& createAccountTicket() const { return createAccountRequest; }
    const Ticket& usernameTicket() const { return usernameRequest; }
    const Ticket& emailTicket() const { return emailRequest; }
    const Ticket& friendsTicket() const { return friendsRequest; }
    const Ticket& passwordResetTicket() const { return resetRequest; }
    bool isHoldingCommand() const { return heldCommand != nullptr; }
    static const std::string& pendingRematchName() { return rematchName; }

private:
    void resetRequests();
    // The backend service the scene holds; null when none is configured.
    ParseOnlineService* backend() const { return service.get(); }
    void pushView(std::unique_ptr<OnlineMenuView> view);
    void closeAllViews();
    void refreshTop();
    void showLoggedOut();
    // The activity callback of the platform while the scene is current.
    static void onAppActiveChanged(int active);

    void handleAcceptAnswer(const InternetMatchCommandResult& result);
    // The account and friend answers; true when the result was one of theirs by id.
    bool handleAccountAnswer(const InternetMatchCommandResult& result);
    void handleAccountAnswerByKind(const InternetMatchCommandResult& result);
    void handleFriendsAnswer(const InternetMatchCommandResult& result);
    void pushAccountView(std::unique_ptr<OnlineAccountView> view);
    bool isLoggedOutViewAtBottom() const;
    void handleAnswerByKind(const InternetMatchCommandResult& result);
    void refreshInviteFilterFromService();
    void showNewVersionQuestion();
    // A copy of the listed record with the change, merged back without sorting.
    void changeLocalCopy(const std::string& matchId, const std::function<void(InternetMatch&)>& change);
    void startMatch(const InternetMatch& match);

    KVViewStack views;
    std::shared_ptr<ParseOnlineService> service;
    bool sessionExpiryShown = false;
    Ticket statusCheck;
    std::shared_ptr<OnlineServiceCommand> heldCommand;
    Ticket* heldCommandTicket = nullptr;
    Ticket matchListRequest;
    // The game time since the list last came, and whether the list asked for is a poll's.
    double sinceMatchList = 0;
    bool matchListPolled = false;
    Ticket profileRequest;
    Ticket friendsRequest;
    Ticket addFriendRequest;
    Ticket removeFriendRequest;
    std::string removeFriendPlayerId;
    Ticket createAccountRequest;
    Ticket usernameRequest;
    Ticket emailRequest;
    // The password reset is reported once the server has answered it.
    Ticket resetRequest;
    Ticket acceptRequest;
    Ticket rejectRequest;
    std::string rejectMatchId;
    Ticket forfeitRequest;
    std::string forfeitMatchId;
    std::string pendingSelectionId;
    bool inviteFilterOn = false;
    std::shared_ptr<InternetMatchList> matchList;

    static std::string rematchName;
    static int rematchColour;
    static std::string friendName;
    static std::shared_ptr<FriendList> friendsList;
};

OnlineMenu& getOnlineMenu();

// The link of a network match to the other device, one kind for each network mode: once a
// frame, outside the match's fixed steps, it takes what the online service reported and hands
// it to the match as commands (models and fire hints read through SyncToRound, the outcome of
// this device's sends, the other player's live aim and moves), which the match carries out at
// its next step; it seeks a lost connection again and opens the message boxes the player must
// answer. Nothing it does waits for another thread: hosting and joining are asked of the
// service, which answers with updates in a later frame. Game thread only.
#pragma once

#include "online/lan/LogBudget.h"

#include <memory>

class Game;
enum class OutOfStep;
struct InternetMatchCommandResult;
class OnlineService;
class OnlineServiceUpdate;

class NetworkSession {
public:
    virtual ~NetworkSession() = default;
    // The session of a game mode; none for a match played on this device alone.
    static std::unique_ptr<NetworkSession> ForMode(int mode);
    int Mode() const { return mode; }
    // The lines the other device's messages make, one for each: a device that floods the match
    // writes a few lines a second, not a line a message.
    static LogBudget& PeerLines();
    // Once a frame, before the frame's steps.
    void Frame(Game& game);

protected:
    explicit NetworkSession(int gameMode) : mode(gameMode) { PeerLines().Renew(); }
    // Before the service's updates are taken: what the mode asks of its own (the backend's
    // answers of an Internet match). The match time of the frame, in seconds.
    virtual void BeforeUpdates(Game&, OnlineService&, double) {}
    // An update the mode answers itself, with a message box the player must answer: true
    // when it was taken here, false hands it to the match.
    virtual bool TakeOwnUpdate(Game&, OnlineService&, const OnlineServiceUpdate&) { return false; }
    // After them: the connection, sought again where it was lost. The frame's real time.
    virtual void AfterUpdates(Game&, OnlineService&, double) {}

private:
    // The other device's live aim or move: checked here and sent to the match as a command.
    void ProcessNonSyncUpdate(Game& game, const OnlineServiceUpdate& update);
    static void TellOutOfStep(OutOfStep why);

    const int mode;
};

// A local-network match: a guest that lost its host seeks it again, and a player whose
// opponent left the match is told so.
class LanSession : public NetworkSession {
public:
    LanSession();

protected:
    bool TakeOwnUpdate(Game& game, OnlineService& service, const OnlineServiceUpdate& update) override;
    void AfterUpdates(Game& game, OnlineService& service, double seconds) override;
};

// An Internet match: the backend's answers to the match's own requests, and its record asked
// for while the opponent plays, since this desktop has no push service; the player is told of
// an ended session and of sends the server refused.
class InternetSession : public NetworkSession {
public:
    InternetSession();

protected:
    void BeforeUpdates(Game& game, OnlineService& service, double seconds) override;
    bool TakeOwnUpdate(Game& game, OnlineService& service, const OnlineServiceUpdate& update) override;

private:
    // A send the server refused: what it meant for the match, and the box that says so.
    static void ShowConnectionError(Game& game, const OnlineServiceUpdate& update);
    // The backend's answer to the client's own status check: a server that cannot be reached,
    // is closed or no longer takes this version is said so, and a fire waiting for the server
    // is given up.
    static void CheckServerStatus(Game& game, const InternetMatchCommandResult& result);
};

// The scene "GAME" that runs one artillery match: its set-up per game mode and its teardown,
// the step loop that turns each frame's time into fixed steps of 0.004 s and runs every part
// of the match in one fixed order, the end of a shot and of the match, the resets of every
// weapon object, and the firing of a shot. Where the match stands (its phase, volley, firing
// machine and shot records) is the match owner's like the rest of the match (Match.h); the Game
// keeps how the scene plays it: its view, speed and pause, and the hand-over of a network
// match. There is one Game (getGame). Game thread only.
#pragma once

#include "matchCommands.h"
#include "matchRecords.h"
#include "game/tanks/PlayerRecord.h"

#include "scene/Scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameView;
struct InternetMatchCommandResult;
class MatchStats;
class NetworkMessage;
class NetworkSession;
class OnlineService;
class OnlineServiceUpdate;
class StateHash;
struct Tank;

// The game mode, set by the menus before a match.
enum GameMode {
    GAME_MODE_COMPUTER = 0, // against the computer on this device
    GAME_MODE_HOTSEAT = 1,  // two players on this device
    GAME_MODE_LAN = 2,      // over the local network
    GAME_MODE_TEST = 3,     // the computer plays both sides
    GAME_MODE_INTERNET = 4, // over the Internet through the backend
};
int getGameMode();
// Whether the game mode plays against another device (LAN or Internet), whose match model
// carries every round.
bool isNetworkGameMode();
void setGameMode(int mode);
// The id of the Internet match being played: the online menu sets it before the shop.
const std::string& currentInternetMatchId();
void setCurrentInternetMatchId(const std::string& id);

// The steps a fire request waits before the launch: while the camera eases to the shooter
// (0.6 s), then while it zooms for the weapon (0.4 s) and a short delay (0.032 s).
constexpr int32_t FIRE_REQUESTED_STEPS = 150;
constexpr int32_t FIRE_READY_STEPS = 108;

// Which of this device's sends an answer of the service is for: its fire hint, its model
// update, or neither (a turn kept from an earlier run, or a send nothing waits for); and
// whether a fire waits for that hint.
struct AnsweredSend {
    bool fireHint = false;
    bool fireWaiting = false;
    bool modelUpdate = false;
};

// What the match screen may do to the match it shows: ask it by commands, take what it tells,
// and set how the scene plays it back (the frozen replay view, the speed), which is no part of
// the match. The screen holds the Game itself only for reading.
class MatchControl {
public:
    // The command waits for the match's next step, which takes it.
    virtual void Send(const MatchCommand& command) = 0;
    // What the match did since the last call, oldest first.
    virtual MatchEvents TakeEvents() = 0;
    virtual void SetReplayView(bool on) = 0;
    virtual void SetSpeedFactor(double factor) = 0;

protected:
    ~MatchControl() = default;
};

class Game : public Scene, public MatchControl {
public:
    Game();
    ~Game() override;

    void Init() override;
    // The same match with no screen at all, for runs that step the match by itself: no view,
    // no textures, no interface and no music. The match plays as it would with its view.
    void InitWithoutView();
    // Loads the match's layer of the scripted interface, unless it is there already.
    void Reset() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void Resize() override;
    int HandleEvent(const CP_EVENT& event) override;
    void OnAlarm(const char* name) override;

    // One fixed step of the whole match.
    void Step();
    void EndShot();
    void CheckGameOver();
    // Every weapon object, trigger, dirt-fall zone and particle goes: before each shot (with
    // the packs' BEGINGAME hooks in fresh environments), and when the match ends or a script
    // failed (without hooks).
    void ResetWeapons();
    void ClearWeapons();
    // The shot just played goes into the match model as its next round (in a network match,
    // after every shot; a local match keeps no model).
    void UpdateModel();
    // The same, then the model goes to the other device (a network match with a service).
    void SendModelUpdate();
    // A model or a fire hint from the other device: the game takes the model's round directly
    // when it stands where the model's round began, else it replays up to it; a hint for the
    // model's round fires that shot here too.
    void SyncToRound(const OnlineServiceUpdate& update);
    // The current round's players, tanks, terrain and generator from the model; at round 0 the
    // match's start goes into the model instead.
    void SyncFromNetModel();
    // Back to the start of a stored round (1-based) to replay from there (phase 8), from the
    // latest round terrain file found before it, fast and muted up to the round itself.
    void RewindToRound(int32_t round);
    // Each step of a replay: the stored moves and shot of the round being replayed, until the
    // replay reaches the model's round.
    void ApplyMoveInfo();
    // The replay controls of a network match.
    void ReplayPreviousRound();
    void ReplayNextRound();
    void JumpToLive();
    // The number of the next round the match model expects (0 before the match's start).
    int32_t GetModelRound() const;
    // The player whose turn a round is.
    static int32_t TurnOfRound(int32_t round);
    // The terrain at the end of every round of a network match, kept in the temporary folder
    // for replays: written after each shot, read by a rewind; false when a file is missing or
    // does not hold a terrain of this size.
    void SaveRoundTerrain();
    bool LoadRoundTerrain(int32_t round);
    void CleanRoundTerrain();
    void Send(const MatchCommand& command) override;
    MatchEvents TakeEvents() override;
    // Carries out the commands sent since it last ran, in the order sent. The step runs it at
    // its fixed point; what drives a part of the match by hand (a tool, a test) runs it itself.
    void TakeCommands();
    // Whether a command from the network session that may start a shot or a replay (a fire hint,
    // a model, the service's answer to this device's sends) waits for the next step: the session
    // takes nothing more until it has been carried out.
    bool SessionCommandWaiting() const;
    // Advances the firing machine (FireState); stage 3 launches the current player's weapon.
    // A request (1) is all a player asks for, by the fire command: the steps lead it on to the
    // launch. Every request, whoever asked, comes through here and is told (ShotRequested).
    void Fire(int kind);
    // Aiming the current tank: the inventory slot (kept within the inventory), the turret angle
    // in whole degrees (0..359, wrapping) and the power (0..100 by steps).
    void SetWeapon(int32_t slot);
    void NextWeapon();
    void PreviousWeapon();
    void SetAngle(int32_t degrees);
    void AngleUp();
    void AngleDown();
    void SetPower(double power);
    void PowerUp();
    void PowerDown();
    // The current player has nothing left to fire: the turn ends as a shot that did nothing.
    void PassTurn();
    // One move of the current tank; nothing when it has no move units left. Outside test
    // matches a move uses up a unit and goes into the player's shot record.
    void MoveTankLeft() { MoveTank(-1); }
    void MoveTankRight() { MoveTank(1); }

    int32_t GetPhase() const;
    void SetPhase(int32_t value);
    int32_t GetFireState() const;
    // The shots that have ended in this match, which tells the view that one has come and gone.
    int32_t GetShotsEnded() const;
    bool IsShotInProgress() const;
    bool IsPaused() const;
    void SetPaused(bool pause);
    // The frozen viewing mode of the pause menu and the replay bar: the simulation and its
    // sounds stand still while the view goes on.
    bool IsReplayView() const { return IsPaused(); }
    void SetReplayView(bool on) override;
    // Stored turns come from a network match's model; a local match stores none, so both
    // leave the match where it is (NextTurn returns to live play).
    int32_t GetStoredTurnCount() const;
    void PreviousTurn();
    void NextTurn();
    // A computer player is still choosing its shot.
    bool IsOpponentThinking() const;
    // The match screen; null outside a match.
    GameView* GetView() { return view.get(); }
    // The playback speed: game time per real time.
    double GetSpeedFactor() const { return speedFactor; }
    void SetSpeedFactor(double factor) override { speedFactor = factor; }
    // A run that ends after a number of shots: no step runs once that many have ended, however
    // many steps the frame's time would hold (0: no limit).
    void StopAfterShots(int32_t shots) { stopAfterShots = shots; }
    int32_t GetVolley() const;
    // Shots of this volley; a test match counts all its shots here (up to the new land).
    int32_t GetShotsInVolley() const;
    // A test match (mode 3) plays the players set before it (by a match file) instead of two
    // fresh ones named "PLAYER 1" and "PLAYER 2"; with a weapon in either inventory, the
    // inventories are theirs too, in place of the whole weapon list.
    void KeepTestMatchPlayers(bool keep) { keepTestMatchPlayers = keep; }
    // The shot number: volley x 2 + current tank + 1.
    int32_t GetCurrentRound() const;
    // -1 while the match runs, then 0 or 1, or NO_WINNER on a tie.
    int32_t GetWinner() const;
    bool IsWaitingForOpponent() const;
    int32_t GetConnectionState() const { return Network().connectionState; }
    bool HostPortSought() const { return Network().portSought; }
    bool GetCollectGarbage() const { return collectGarbage; }
    void SetCollectGarbage(bool on) { collectGarbage = on; }
    Player& currentPlayerRecord();
    Tank* GetCurrentTank();
    const Tank* GetCurrentTank() const;
    int32_t GetCurrentTankIndex() const;
    Tank* GetTank(int32_t n);
    const Tank* GetTank(int32_t n) const;
    // After the weapon-scripting debug tool launched a weapon by itself.
    void MarkShotStarted();
    // A developer ends the turn: the next fixed step ends the shot (once no weapon object is
    // active) and passes the turn.
    void ForceEndTurn();
    // Whether a plasma layer is still working, which keeps a shot from ending.
    bool AreEffectsRunning() const;
    const ShotRecord& GetShotRecord(int player) const;
    // The statistics of an Internet match (the opponent's best shot), or null.
    const MatchStats* GetStatistics() const { return stats.get(); }
    // The weighted centre of what the camera should watch (terrain pixels, truncated) and the
    // number of points that made it.
    int CollectCameraTargets(int out[2]) const;
    // The centre to follow while a shot runs; 1 when there is none.
    int GetCameraTarget(int out[2]) const;

private:
    // The network session of the match's mode hands it what arrives, through the functions
    // of GameOnline.cpp and GameSync.cpp.
    friend class NetworkSession;
    friend class LanSession;
    friend class InternetSession;
    // Where the match being played stands, kept by its owner.
    static MatchRecords& Records();
    static NetworkHandOver& Network() { return Records().network; }
    void Start(bool withView);
    void SetUpLocalTerrain();
    void CreateTheTanks();
    void ComputerTurn();
    void Apply(const MatchCommand& command);
    void Tell(const MatchEvent& event) { events.push_back(event); }
    void LeaveOverview();
    // The current tank while the other device's player has the turn; null (and logged) once
    // it has passed to this device's player.
    Tank* RelayedPlayersTank();
    void FireFromHint(const ShotRecord& shot);
    void FireStoredShot(int32_t round);
    // The firing machine's own step: the waits of a fire request, counted in fixed steps.
    void AdvanceFire();
    void NewTestTerrain();
    void SetUpTestMatchPlayers();
    void MoveTank(int32_t direction);
    void LaunchShot();
    // Both tanks' poses and aims as a shot leaves, into the shot records.
    void RecordFirePoses();
    // The state at the end of the shot of a round, told with the round.
    void LogStateHash(int32_t round) const;
    void DropShotOfStoppedScripts();
    void PassEmptyHandedTurn();
    void SetUpNetworkTerrain();
    // The statistics store of an Internet match (GameStats.cpp).
    void CleanOldStats();
    void InitStats();
    void UpdateStats(int32_t points, int32_t weaponNumber);
    // The weapon in the current player's selected slot as the statistics count it, -1 for none.
    int32_t CurrentWeaponNumber();
    // The online service's updates of a network match (GameOnline.cpp), taken once a frame by
    // the session of the match's mode, never within a step.
    void ProcessOnlineUpdates();
    void ApplyServiceUpdate(OnlineService& service, const OnlineServiceUpdate& update);
    // What the service's answer with that id is for, read before the session sends it on as a
    // command (SendAnswered), which spends the send's ticket at the next step; the session
    // shows the box of a refused send from it.
    AnsweredSend SendAnsweredBy(const CommandId& id) const;
    // At the step: the answer of a send, taken (delivered) or refused.
    void TakeSendAnswer(const CommandId& id, bool delivered);
    // What the backend tells an Internet match (GameOnlineInternet.cpp): the match maker's
    // answer of a poll of the match's record, a push (true: it names a newer state of this
    // match, which the service now holds as the match's latest), a finished match record
    // (when the match starts, and from a poll or a push, as a command).
    void TakeMatchMakerResult(OnlineService& service, const InternetMatchCommandResult& result);
    bool ProcessPushMessage(const std::map<std::string, std::string>& values);
    // True when the turn and latest state name a newer state of this match, which the service
    // then holds as the match's latest.
    bool TakeNewerMatchState(const std::string& latest, int32_t turn);
    // This desktop has no push service: while the opponent plays, the match's record is asked
    // for every so often, and a newer turn in it is taken as a push would bring it.
    void PollInternetMatch(OnlineService& service, double matchSeconds);
    // At the step: a fire that waits for the server is given up (the server refused its hint,
    // or the session found the server closed or out of reach).
    void GiveUpWaitingFire();
    void TakeFinishedInternetMatch();
    void EndInternetMatchAt(const command::InternetMatchFinished& result);
    // This device's aim (kind 1 angle, 2 power, 3 weapon slot) or move (5 left, 6 right) for
    // the other device: the value compared with the last relayed one, and the value sent.
    void RelayAim(int kind, double requested, double sent);
    void SendFireHint();
    void BeginNetworkShot();
    void SettleNetworkShot();
    void BeginShotOnRoundTerrain();
    void ApplyFireHint(const NetworkMessage& message);
    // At the step after the session read a sync message: the match takes the model's round.
    void TakeModelRound(bool modelRead);
    void AnswerDeviceBehind(OnlineService& service);
    bool TakeCatchUpAnswer();
    void EndMatchOutOfStep(OutOfStep why);
    void FinishReplay();
    void LogReplayTerrainCheck() const;
    void ReplayNextMoveOrFire(int32_t round);
    void PutCurrentTankAtEndOfRound(int32_t round);

    bool paused = false;
    double speedFactor = 1.0;
    int32_t stopAfterShots = 0;
    bool discardFrameTime = false;
    // Match time since the match's record was last asked for, and that request's ticket.
    double sinceMatchPoll = 0;
    Ticket matchPoll;
    bool savedWaveFlag = false;
    bool keepTestMatchPlayers = false;
    bool collectGarbage = true;
    bool allowSleepAfter = true;
    // Game time not yet simulated, in seconds.
    double stepAccumulator = 0;
    // The session of the current game mode's network, none for a match on this device alone.
    std::unique_ptr<NetworkSession> session;
    std::unique_ptr<GameView> view;
    std::unique_ptr<MatchStats> stats;
    std::vector<MatchCommand> commands;
    MatchEvents events;
};

Game& getGame();

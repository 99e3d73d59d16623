// The scene "SHOP", in which the two players of a match take their weapons before the game
// starts. Twenty weapons are drawn from the weapon list with the match's shared generator;
// the players take one each in turn, player 0 first, until each has ten, and the rest is
// discarded. A person picks by hand in the view, the computer takes the heaviest weapon
// offered, and a player who chose quick pick gets the heaviest weapon on each remaining turn.
// When all twenty picks are made the inventories go into the game's players and the scene
// switches to "GAME".
//
// A local match (game modes 0 and 1) shops on this device alone. In a local-network match both
// devices shop at once: the host draws the offer and sends the match model, the guest waits
// for it (state 1), and each device sends its player's picks to the other. An Internet match
// (mode 4) shops alone on each device, through the backend client: the shop waits for the
// match's stored state (state 1), then the first player, or the second once the first player's
// opening shot is stored, picks for their own side (state 3) while the opponent's turns are
// taken automatically as a discard pile; the opponent's real weapons come from the match model.
// Game thread only.
#pragma once

#include "game/tanks/Player.h"

#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InternetMatch;
class NetworkMessage;
class OnlineService;
class OnlineServiceUpdate;
class ShopView;

enum ShopState {
    SHOP_PICKING = 0,
    SHOP_WAITING_FOR_MODEL = 1,
    SHOP_INTERNET_PICKING = 3,
};

class Shop : public Scene {
public:
    // The weapons on offer, and the picks that end the shop.
    static constexpr int32_t OFFER_SIZE = 20;
    static constexpr int32_t ALL_PICKED = 20;
    // After the last pick has gone into the players: the game follows at the next update.
    static constexpr int32_t FINISHED = 21;

    Shop();
    ~Shop() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    void Resize() override;

    int32_t GetState() const { return state; }
    const std::vector<int32_t>& GetAvailableWeapons() const { return availableWeapons; }
    int32_t GetPicks() const { return picks; }
    int32_t CurrentPicker() const { return picks % 2; }
    // The working copies of the two players; their inventories hold the picks in pick order.
    const Player& GetPlayer(int32_t p) const { return players[p == 1 ? 1 : 0]; }
    bool IsAutoPicking(int32_t p) const { return autoPick[p == 1 ? 1 : 0]; }

    // The current picker takes the offered weapon of that row; the pick counts once the
    // view's animation of it has ended.
    void Pick(int32_t index);
    // A person asks for automatic picks: every player on this device picks automatically.
    void QuickPick();
    // The back button: the shop is left for the menus.
    void Quit();

    // Draws the offer from the shared generator.
    void BuildInventory();
    // The computer's pick, or an automatic one, when it is their turn and nothing animates.
    void ComputerPick();
    void AutoPick();
    // Counts a pick whose animation has ended; after the last, hands the players to the game.
    void Advance();

    // The shop's picks and offer into the match model: the players' lists (in an Internet
    // match only this device's player), the offer and, for a match being set up, the round; a
    // local-network shop shows up as the rounds -20 .. -1 and ends at round 0.
    void UpdateModel();

    // The shared generator's seed of an Internet shop: 1 plus the sum of i x byte i of the
    // text (the user name, the match id and its creation time), bytes signed, in 32 bits.
    static uint32_t InternetShopSeed(const std::string& text);

private:
    // The Internet flow: the wait for the service's match and the seed; false without a
    // turn-based service, which leaves the shop to its local offer.
    bool InitInternet();
    // The weapons of the local player's metadata are the ones in play; with fewer than 30 of
    // them the offer is drawn from the first 30 numbers here (true), else as in any match.
    bool BuildInternetOffer(const InternetMatch& match);
    // One update of the service a frame.
    void ProcessInternetUpdates();
    void InternetModelArrived(const NetworkMessage& message, const InternetMatch& match);
    void InternetModelRequestFailed(int status, const InternetMatch& match);
    // This device's player picks; the opponent's side is the discard pile.
    void BeginInternetPicking(const InternetMatch& match);
    // A message box waited for, then the online menu.
    void LeaveForOnlineMenu(const char* title, const char* text);
    // The shop ends in that scene; nothing more happens in it until it is left.
    void LeaveFor(const char* scene);
    bool IsInternetMatch() const;

    // The offered row that an automatic pick takes: the heaviest weapon, the earlier of equals.
    int32_t HeaviestRow() const;
    bool IsLocal(int32_t p) const;

    // A local-network match (ShopLan.cpp): the active service carries live messages.
    static bool HasLanService();
    void StartLan();
    // Sends this device's pick of the row to the other device.
    void SendPick(int32_t p, int32_t index);
    // One update of the service a frame: the host's model, the other device's picks, a lost
    // connection.
    void ProcessLANUpdates();
    void TakeLanModel(const NetworkMessage& message);
    void TakeLanPick(const NetworkMessage& message);

    std::unique_ptr<ShopView> view;
    int32_t state = SHOP_PICKING;
    int32_t picks = 0;
    bool animating = false;
    bool localIsSecond = false;
    bool quitting = false;
    // The other device of a local-network match has left its shop and sent the match's start.
    bool matchBegunElsewhere = false;
    std::vector<int32_t> availableWeapons;
    Player players[2];
    bool autoPick[2] = {};
    // The Internet service the shop waited for, kept while the shop runs.
    std::shared_ptr<OnlineService> service;
    bool leaving = false;
    // Updates for the game or the online menu, handed back to the service's channel when the
    // shop ends, so the shop does not poll them again every frame.
    std::vector<std::shared_ptr<OnlineServiceUpdate>> heldForNextScene;
};

Shop& getShop();

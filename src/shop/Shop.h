// The scene "SHOP", in which the two players of a match take their weapons before the game
// starts. Twenty weapons are drawn from the weapon list with the match's shared generator;
// the players take one each in turn, player 0 first, until each has ten, and the rest is
// discarded. A person picks by hand in the view, the computer takes the heaviest weapon
// offered, and a player who chose quick pick gets the heaviest weapon on each remaining turn.
// When all twenty picks are made the inventories go into the game's players and the scene
// switches to "GAME".
//
// A local match (game modes 0 and 1) shops on this device alone. A network match's device
// waits for the host's match (state 1) or picks in an Internet match (state 3); those flows
// take their model and messages from the online service, which this build does not have, so
// a network mode shops locally with a log line. Game thread only.
#pragma once

#include "game/tanks/Player.h"

#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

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

private:
    // The offered row that an automatic pick takes: the heaviest weapon, the earlier of equals.
    int32_t HeaviestRow() const;
    bool IsLocal(int32_t p) const;

    std::unique_ptr<ShopView> view;
    int32_t state = SHOP_PICKING;
    int32_t picks = 0;
    bool animating = false;
    bool localIsSecond = false;
    bool quitting = false;
    std::vector<int32_t> availableWeapons;
    Player players[2];
    bool autoPick[2] = {};
};

Shop& getShop();

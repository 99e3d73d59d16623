/*
 * Runs the weapon shop as a scene. Init empties both inventories, obtains an offer or starts
 * waiting for one, and opens the view; Update then handles the back key, automatic picks, network
 * messages, the view and Advance, in that order. A pick has two halves: Pick moves the weapon and
 * sets animating, and Advance counts it once the view has finished. The counter also decides whose
 * turn it is, and its values 20 and 21 stand for the hand-over to the game's players and the
 * switch to the game.
 */
#include "Shop.h"

#include "ShopView.h"

#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "game/match/Game.h"
#include "game/match/gameRandom.h"
#include "game/settings/mainSettings.h"
#include "graphics/gles/cp_3d.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/netmodel/NetworkModel.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"
#include "weapons/packs/weaponlist.h"

#include <string>

namespace {

// The key that leaves the shop, as the back key of the device does.
constexpr int BACK_KEY = 27;
// The computer's picks take their time, so a person can follow them.
constexpr double COMPUTER_SCROLL = 0.8, COMPUTER_FADE = 0.5, COMPUTER_FLIGHT = 1;
constexpr double AUTO_SCROLL = 0.1, AUTO_FADE = 0.1, AUTO_FLIGHT = 0;

} // namespace

Shop& getShop()
{
    static Shop shop;
    return shop;
}

Shop::Shop()
{
    SetName("SHOP");
}

// The destructor is defined here because the unique_ptr needs the full ShopView type to delete it,
// and the header only declares that class.
Shop::~Shop() = default;

void Shop::Init()
{
    for (int32_t p = 0; p < 2; ++p) {
        // The game's own record is emptied before it is copied, so the working copy starts empty
        // too. An entry of -1 marks a free slot.
        Player& player = playerRecord(p);
        for (int32_t& entry : player.inventory)
            entry = -1;
        player.inventoryCount = 0;
        players[p] = player;
        // A run in which the computer plays this device's people picks for them too.
        autoPick[p] = mainSettings().autoPlay == 1 && player.type == PLAYER_LOCAL;
    }
    animating = localIsSecond = quitting = matchBegunElsewhere = false;
    state = SHOP_PICKING;
    picks = 0;
    availableWeapons.clear();
    service.reset();
    heldForNextScene.clear();
    leaving = false;
    // An Internet shop draws its offer once the match's stored state has said whose shop it is.
    if (getGameMode() == GAME_MODE_LAN && HasLanService())
        StartLan();
    else if (!IsInternetMatch() || !InitInternet())
        BuildInventory();

    clearCommonTransitionSound();
    view = std::make_unique<ShopView>();
    view->Init(*this);
    playCommonMusic("music\\kelvador.m4a");
    // The time spent here is not a frame.
    resetCommonTiming();
}

void Shop::BuildInventory()
{
    cp_assertGameThread("Shop::BuildInventory");
    availableWeapons.clear();
    if (IsInternetMatch()) {
        const std::shared_ptr<InternetMatch> match = service ? service->getCurrentMatch() : nullptr;
        // Without a match there is nothing to draw from yet, and a true result means the offer is
        // already made. Otherwise the common draw below fills it.
        if (!match || BuildInternetOffer(*match))
            return;
    }
    // Every weapon removed (or none loaded): nothing can be drawn, and the shop ends with
    // empty inventories.
    if (totalActiveWeapons() == 0) {
        cp_log("Shop: the weapon list has no weapon to offer\n");
        return;
    }
    // A removed weapon is not added and another number is drawn, so this loop needs the check
    // above: with no active weapon it might never end. Numbers may repeat; a list with one active
    // weapon can offer it twenty times.
    while (int32_t(availableWeapons.size()) < OFFER_SIZE) {
        const int32_t n = commonNetRndAt(totalWeapons(), __FILE__, __LINE__);
        const WEAPLIST_STRUCT* weapon = getWeapon(n);
        if (!weapon)
            availableWeapons.push_back(0);
        else if (!weapon->removedFlag)
            availableWeapons.push_back(n);
    }
    std::string offer;
    for (int32_t n : availableWeapons)
        offer += " " + std::to_string(n);
    cp_log("Shop: offer%s\n", offer.c_str());
}

bool Shop::IsLocal(int32_t p) const
{
    return players[p].type == PLAYER_LOCAL;
}

void Shop::Pick(int32_t index)
{
    cp_assertGameThread("Shop::Pick");
    // While a pick is still animating a further one is ignored, so each turn yields one weapon. A
    // row outside the offer is ignored too.
    if (index < 0 || index >= int32_t(availableWeapons.size()) || animating || picks > ALL_PICKED - 1)
        return;
    Player& player = players[CurrentPicker()];
    // With a full inventory the weapon is not stored, but it still leaves the offer and the turn
    // still counts.
    if (player.inventoryCount < INVENTORY_SLOTS)
        player.inventory[player.inventoryCount++] = availableWeapons[size_t(index)];
    const int32_t number = availableWeapons[size_t(index)];
    const WEAPLIST_STRUCT* weapon = getWeapon(number);
    cp_log("Shop: player %d picks %s (weapon %d, row %d)\n", CurrentPicker(), weapon ? weapon->name : "?", number,
           index);
    // The number was read before this, since later rows move up by one here. The index sent below
    // is therefore the row as it was before the removal. The picks counter is unchanged, so
    // CurrentPicker still names the player who picked.
    availableWeapons.erase(availableWeapons.begin() + index);
    animating = true;
    if (getGameMode() == GAME_MODE_LAN)
        SendPick(CurrentPicker(), index);
}

void Shop::QuickPick()
{
    cp_assertGameThread("Shop::QuickPick");
    if (!IsLocal(CurrentPicker()))
        return;
    // The computer is included, so its remaining turns go through AutoPick with the short times. A
    // remote player's flag is left alone, as those picks are not made here.
    for (int32_t p = 0; p < 2; ++p)
        if (players[p].type == PLAYER_LOCAL || players[p].type == PLAYER_COMPUTER)
            autoPick[p] = true;
}

void Shop::Quit()
{
    cp_assertGameThread("Shop::Quit");
    if (getGameMode() == GAME_MODE_LAN) {
        quitting = true;
        // The message goes out before the scene changes; without a service there is nobody to tell
        // and the shop is just left.
        if (const std::shared_ptr<OnlineService> peer = OnlineServiceManager::instance().getService())
            peer->sendMessage(NetworkMessageFactory::instance().makeLeftMessage());
    }
    getSceneManager().SwitchTo(getGameMode() == GAME_MODE_INTERNET ? "ONLINEMENU"
                               : getGameMode() == GAME_MODE_LAN   ? "LAN"
                                                                  : "MENU_OLD");
}

void Shop::LeaveFor(const char* scene)
{
    leaving = true;
    getSceneManager().SwitchTo(scene);
}

int32_t Shop::HeaviestRow() const
{
    // An empty offer also gives 0, so callers check for that first. Only a greater weight replaces
    // the choice: weights 5, 9, 9, 3 give row 1.
    int32_t choice = 0;
    for (int32_t i = 1; i < int32_t(availableWeapons.size()); ++i) {
        const WEAPLIST_STRUCT* best = getWeapon(availableWeapons[size_t(choice)]);
        const WEAPLIST_STRUCT* candidate = getWeapon(availableWeapons[size_t(i)]);
        if (best && candidate && candidate->weight > best->weight)
            choice = i;
    }
    return choice;
}

void Shop::ComputerPick()
{
    cp_assertGameThread("Shop::ComputerPick");
    const int32_t p = CurrentPicker();
    // A computer player with autoPick set is left to AutoPick, so only one of the two methods
    // serves a turn.
    if (animating || picks > ALL_PICKED - 1 || autoPick[p] || players[p].type != PLAYER_COMPUTER ||
        availableWeapons.empty())
        return;
    const int32_t row = HeaviestRow();
    // The view gets the row while the weapon is still in the offer; Pick removes it. Starting the
    // animation first also keeps Advance from counting the pick at once.
    view->StartPickAnimation(row, COMPUTER_SCROLL, COMPUTER_FADE, COMPUTER_FLIGHT);
    Pick(row);
}

void Shop::AutoPick()
{
    cp_assertGameThread("Shop::AutoPick");
    const int32_t p = CurrentPicker();
    if (animating || view->IsAnimating() || picks >= ALL_PICKED || !autoPick[p] || availableWeapons.empty())
        return;
    const int32_t row = HeaviestRow();
    view->StartPickAnimation(row, AUTO_SCROLL, AUTO_FADE, AUTO_FLIGHT);
    Pick(row);
}

void Shop::Update()
{
    // Once an answer or an error has sent the shop elsewhere nothing more is picked here.
    if (leaving)
        return;
    if (cp_inputGetKeyHit(BACK_KEY)) {
        Quit();
        return;
    }
    // If the computer picks here, animating is set and AutoPick does nothing in the same update.
    ComputerPick();
    AutoPick();
    if (getGameMode() == GAME_MODE_INTERNET || getGameMode() == GAME_MODE_LAN) {
        // Reading network updates can throw when the model's size or version does not match; both
        // cases leave for the old menu instead of going on with unusable data.
        try {
            if (getGameMode() == GAME_MODE_INTERNET)
                ProcessInternetUpdates();
            else
                ProcessLANUpdates();
        } catch (const NetworkModel::IncorrectSizeException& error) {
            cp_log("Shop: IncorrectSizeException: Got %i, expected %i\n", int(error.found), int(error.expected));
            cp_messageBox("Kelvador",
                          "Your opponent is using an incompatible version of Kelvador. Please check the App Store "
                          "for updates.",
                          true);
            LeaveFor("MENU_OLD");
        } catch (const NetworkModel::VersionTooNewException& error) {
            cp_log("Shop: VersionTooNewException: Got %i, expected %i\n", int(error.found), int(error.highest));
            LeaveFor("MENU_OLD");
        }
        if (leaving)
            return;
    }
    // The view moves on before Advance looks at it, so an animation that ends in this update is
    // counted in this update.
    view->Update(getCommonFrameTimer().elapsed / 1000.0);
    Advance();
}

// Each call takes one step. When the animation of the last pick ends, picks goes from 19 to 20;
// the next call stores the inventories and sets 21; the one after that switches to the game.
void Shop::Advance()
{
    cp_assertGameThread("Shop::Advance");
    // An offer that ran out (a weapon list with nothing to offer) ends the shop with what
    // the players have; a shop still waiting for its match has no offer yet.
    if (picks < ALL_PICKED && !animating && availableWeapons.empty() && state != SHOP_WAITING_FOR_MODEL) {
        cp_log("Shop: nothing left to offer after %d picks\n", picks);
        // Jumping to the full count lets the hand-over below run in this same call.
        picks = ALL_PICKED;
    }
    if (picks == ALL_PICKED) {
        KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
        const int32_t round = model.snapshot().round;
        for (int32_t p = 0; p < 2; ++p) {
            // The shop's order can differ from the game's: when the local player is second,
            // working copy 0 belongs to game player 1 and copy 1 to game player 0.
            const int32_t g = localIsSecond ? 1 - p : p;
            // The opponent's real weapons are the ones their own shop stored in the model.
            if (service && players[p].type == PLAYER_REMOTE)
                model.getPlayerInventory(playerRecord(g), g, round);
            else
                playerRecord(g) = players[p];
        }
        // In a local-network match the other device's picks reached this one as messages, so
        // the working copies hold both players' lists.
        if (service || (getGameMode() == GAME_MODE_LAN && HasLanService()))
            UpdateModel();
        picks = FINISHED;
    } else if (picks > ALL_PICKED) {
        getSceneManager().SwitchTo("GAME");
    } else if (animating && !view->IsAnimating()) {
        animating = false;
        // Counting also passes the turn: from 6 to 7 picks, CurrentPicker changes from 0 to 1.
        ++picks;
    }
}

void Shop::Terminate()
{
    // The held updates go back in the order they came, and before the service is released below,
    // since they need its channel.
    if (service)
        for (const std::shared_ptr<OnlineServiceUpdate>& update : heldForNextScene)
            service->updates.push(update);
    heldForNextScene.clear();
    service.reset();
    if (view) {
        view->Terminate();
        view.reset();
    }
    stopCommonSounds();
    // Music stops only on the way to the game; when the shop is left for a menu it is not stopped
    // here.
    if (std::string(getSceneManager().GetNextSceneName()) == "GAME")
        stopCommonMusic();
}

void Shop::Draw()
{
    if (!cp_3d_isReady() || !view)
        return;
    cp_3d_clear(0, 0, 0, 1);
    view->Draw();
    cp_3d_beginFrame();
}

void Shop::Resize()
{
    // There is a view only between Init and Terminate, so a resize at another time does nothing.
    if (view)
        view->Resize();
}

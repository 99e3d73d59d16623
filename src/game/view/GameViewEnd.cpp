// The end of a match around the question of the local screens: the confetti over the winner,
// and the results box of an Internet match with its rematch and add-friend buttons.
#include "GameViewCommon.h"

#include "gameViewArt.h"
#include "game/effects/GameParticleList.h"
#include "game/effects/gameEffects.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/match/matchStats.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"
#include "game/view/matchEndOffers.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "core/math/randomNumber.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/particles/SGEmitterList.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"
#include "text/fonts/TTFont.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// One digit for each player colour, since the fonts' colour codes take a single character after
// the caret.
constexpr char kPlayerColourCodes[] = "0123456789";

// A name as the results show it: its first 16 characters, optionally upper-cased.
std::string shownName(const Player& player, bool upper)
{
    // The length is bounded at 16, so a name that fills its field without a terminating zero is
    // still read correctly.
    std::string name(player.name, strnlen(player.name, 16));
    if (upper)
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The prefix that makes following text appear in the player's colour; colour 7 gives "^7".
// Out-of-range colours are clamped to stay inside the table.
std::string colourCode(const Player& player)
{
    return std::string("^") + kPlayerColourCodes[std::clamp(player.color, 0, 9)];
}

// A box of the results: a grey edge at 128/255 and, one pixel in, a dark diagonal gradient.
void drawResultsPanel(int x1, int y1, int x2, int y2)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    // Corners are turned into whole pixels before the inset, so the edge stays one screen pixel
    // thick at any scale.
    const int sx1 = int(sheet.ToScreenX(x1)), sy1 = int(sheet.ToScreenY(y1));
    const int sx2 = int(sheet.ToScreenX(x2)), sy2 = int(sheet.ToScreenY(y2));
    const double a = 192 / 255.0, g = 40 / 255.0;
    cp_3d_fillRect(sx1, sy1, sx2, sy2, 1, 1, 1, 128 / 255.0);
    cp_3d_fillRectGradient(sx1 + 1, sy1 + 1, sx2 - 1, sy2 - 1, 0, 0, 0, a, g, g, g, a, g, g, g, a, 0, 0, 0, a);
}

} // namespace

// One shared set of callbacks, created on first use. Any of them may be unset, so the code here
// tests each before calling it.
MatchEndOffers& matchEndOffers()
{
    static MatchEndOffers offers;
    return offers;
}

// Resets the results for a new match: the buttons are placed but stay off until ResultsStep has
// let the delay run out.
void GameViewCommon::BuildResultsButtons()
{
    // If player 0 is not the remote one, the opponent must be player 1. ResultsStep relies on this
    // when it takes 1 - opponentIndex as the local player.
    opponentIndex = readPlayerRecord(0).type != PLAYER_REMOTE ? 1 : 0;
    // Offered only for an opponent who is not a friend yet.
    const MatchEndOffers& offers = matchEndOffers();
    // Without an isFriend callback the opponent counts as no friend, so the offer is made.
    alreadyFriend = offers.isFriend && offers.isFriend(shownName(readPlayerRecord(opponentIndex), false));
    resultsDelay = 3;
    resultsShown = false;
    // -1 means there is no hit to report, and DrawResultsBox then leaves out the weapon box.
    statsWeaponIndex = statsWeaponPoints = -1;
    initViewButton(rematchButton, viewArt("resultsrematch"), 340, 214, 0, 0);
    initViewButton(addFriendButton, viewArt("resultsaddfriend"), 460, 214, 0, 0);
    setButtonState(rematchButton, false, false);
    setButtonState(addFriendButton, false, false);
}

// Throws confetti bursts around the winner's tank at random intervals. A tie, or a winner without
// a tank, gives none.
void GameViewCommon::StepConfetti(double dt)
{
    const int32_t winner = game->GetWinner();
    const Tank* tank = winner == 0 || winner == 1 ? game->GetTank(winner) : nullptr;
    if (!tank)
        return;
    confettiTimer += dt;
    // With no interval chosen yet the first burst comes at once. After that each burst takes its
    // interval off the timer, so a long step produces several bursts and the remainder carries
    // over.
    while (confettiNext > 0 ? confettiTimer >= confettiNext : true) {
        confettiTimer -= confettiNext;
        const double r = double(randomNumber(1000));
        // Takes up to about 0.1 off the base interval, which therefore has to be larger than that
        // to keep the intervals positive.
        confettiNext = confettiIntervalFrom - 0.0001 * r;
        char name[24];
        std::snprintf(name, sizeof name, "confetti%d", int(randomNumber(4)) + 1);
        const double r2 = double(randomNumber(1000)), r3 = double(randomNumber(1000));
        // A random direction between the two angle limits; the burst then starts 50 to 80 terrain
        // units from the tank.
        const double a = confettiAngleFrom + (confettiAngleTo - confettiAngleFrom) * r2 / 1000;
        const double reach = 50 + 0.03 * r3;
        getGameEmitterList().Add(name, &getGameParticleList(PARTICLES_NOGRAV_MASK), nullptr,
                                 tank->m_x + std::cos(a) * reach, tank->m_y + std::sin(a) * reach, 0.03);
        if (resultsDelay > 0) {
            // Four of the five outcomes play one of the sounds numbered on from SOUND_BIGPOP, and
            // the fifth is silent. The pops end once ResultsStep has run the delay down.
            const int pop = int(randomNumber(5));
            if (pop < 4)
                playSfx(sounds[SOUND_BIGPOP + pop]);
        }
    }
}

// Waits out the delay, opens the results once, then handles the two buttons. Outside the Internet
// end phase it keeps the results hidden and the buttons off.
void GameViewCommon::ResultsStep(double dt)
{
    if (Phase() != PHASE_INTERNET_END) {
        resultsShown = false;
        setButtonState(rematchButton, false, false);
        setButtonState(addFriendButton, false, false);
        return;
    }
    if (resultsDelay > 0) {
        // The delay stands still while a replay is viewed, so the results do not open over it.
        if (!game->IsReplayView())
            resultsDelay -= dt;
        if (resultsDelay > 0)
            return;
    }
    // Done once per opening: the statistics are read here and kept, so later steps do not read
    // them again.
    if (!resultsShown) {
        resultsShown = true;
        ShowReplayBar(true);
        setButtonState(rematchButton, true, true);
        // For an existing friend the button stays in view but is dimmed to 0.4 and passed false
        // for its second state.
        setButtonState(addFriendButton, true, !alreadyFriend);
        if (alreadyFriend)
            addFriendButton.SetImageParams(0, 1, 1, 1, 1, 1, 0.4);
        const MatchStats* stats = game->GetStatistics();
        // A highest hit of zero still counts; a negative one, or no statistics, means nothing to
        // show.
        if (stats && stats->HighestHit() >= 0) {
            statsWeaponIndex = stats->HighestUsed();
            statsWeaponPoints = stats->HighestHit();
        } else {
            statsWeaponIndex = statsWeaponPoints = -1;
        }
    }
    // Both buttons are updated before either is asked for a click.
    rematchButton.Update();
    addFriendButton.Update();
    const Player& opponent = readPlayerRecord(opponentIndex);
    // At most one request is handled in a step, rematch first. It is left with the offers before
    // the scene changes, together with the local player's colour, and the switch happens even when
    // no callback is set.
    if (rematchButton.WasClicked()) {
        cp_log("Game: rematch asked of %s\n", shownName(opponent, false).c_str());
        if (matchEndOffers().setPendingRematch)
            matchEndOffers().setPendingRematch(shownName(opponent, false), readPlayerRecord(1 - opponentIndex).color);
        getSceneManager().SwitchTo("ONLINEMENU");
    } else if (addFriendButton.WasClicked()) {
        cp_log("Game: friend request for %s\n", shownName(opponent, false).c_str());
        if (matchEndOffers().setPendingFriend)
            matchEndOffers().setPendingFriend(shownName(opponent, false));
        getSceneManager().SwitchTo("ONLINEMENU");
    }
}

// Draws the header tab, the score box with its texts, the optional weapon box and then the
// buttons. Later parts lie over earlier ones, so the order matters.
void GameViewCommon::DrawResultsBox()
{
    if (Phase() != PHASE_INTERNET_END || !resultsShown)
        return;
    const SpriteSheet& sheet = getCommonNativeSheet();
    const GameFonts fonts = getGameFonts();
    cp_3d_setBlendMode(1);
    // The header tab opens into the box below it.
    const int tx1 = int(sheet.ToScreenX(180)), ty1 = int(sheet.ToScreenY(70));
    const int tx2 = int(sheet.ToScreenX(310)), ty2 = int(sheet.ToScreenY(85));
    const int boxTop = int(sheet.ToScreenY(86));
    cp_3d_fillRect(tx1, ty1, tx2, boxTop - 1, 1, 1, 1, 128 / 255.0);
    drawResultsPanel(180, 86, 620, 241);
    // Drawn after the box and down to its top row, which covers the box's edge under the tab and
    // joins the two.
    cp_3d_fillRect(tx1 + 1, ty1 + 1, tx2 - 1, std::max(ty2, boxTop), 0, 0, 0, 192 / 255.0);

    fonts.font11.ResetDrawState();
    fonts.font11.SetColorCodes(true);
    fonts.font11.SetJustification(2);
    fonts.font11.Draw(245, 76, "^1Final Score:");

    const int32_t winner = game->GetWinner();
    // Any winner other than 0 or 1 counts as a tie. The test guards the reads of winner and 1 -
    // winner below, which would otherwise name a player that does not exist.
    const bool tie = winner != 0 && winner != 1;
    TTFont& font16 = fonts.font16;
    font16.ResetDrawState();
    font16.SetColorCodes(true);
    font16.SetJustification(2);
    // A current round above 19 means the match was played out; anything lower ended early and is
    // announced as a win by default.
    if (game->GetCurrentRound() > 19) {
        // A tie has no winner to announce: the title below says it.
        if (!tie)
            font16.Draw(400, 100, "^1The Winner is:");
    } else {
        font16.Draw(400, 100, "^1The Winner (by default) is:");
        const std::string loser =
            tie ? "^1" : colourCode(readPlayerRecord(1 - winner)) + shownName(readPlayerRecord(1 - winner), false);
        font16.Drawf(400, 35, "%s ^1surrendered.", loser.c_str());
    }
    TTFont& title = fonts.font20;
    title.ResetDrawState();
    title.SetColorCodes(true);
    title.SetJustification(2);
    if (tie)
        title.Draw(400, 126, "^1IT'S A TIE!");
    else
        title.Draw(400, 126,
                   (colourCode(readPlayerRecord(winner)) + shownName(readPlayerRecord(winner), true)).c_str());
    fonts.font13.ResetDrawState();
    fonts.font13.SetJustification(2);
    fonts.font13.Draw(400, 177, "Play again?");

    // Needs both a recorded hit and a weapon found for its index; otherwise the second box is left
    // out.
    if (statsWeaponIndex >= 0)
        if (const WEAPLIST_STRUCT* weapon = getWeapon(statsWeaponIndex)) {
            drawResultsPanel(180, 249, 620, 336);
            fonts.font13.Drawf(400, 259, "%s uses the %s Pack",
                               shownName(readPlayerRecord(opponentIndex), false).c_str(),
                               weapon->pack ? weapon->pack->name : "");
            // Changes from centred to left-aligned for these two lines, keeping the colour codes
            // set for the header above.
            fonts.font11.SetJustification(0);
            fonts.font11.Draw(260, 292, weapon->name);
            fonts.font11.Drawf(260, 308, "Hit you for %d points!", statsWeaponPoints);
        }
    // First passes before second passes, as with the buttons in Draw.
    rematchButton.Draw(1);
    addFriendButton.Draw(1);
    rematchButton.Draw(2);
    addFriendButton.Draw(2);
}

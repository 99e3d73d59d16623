/*
 * Runs the play menu's widgets as a small state machine: the page and the player index together
 * choose which update handles a step. A click on a page moves those two values and loads the
 * widgets for the next one, while names, colours and difficulty go to the owning scene, which
 * keeps the player records and settings. Init must come before the other calls, since it stores
 * the scene pointer and sets up the widgets. Resize lays out again what depends on the screen and
 * leaves the page alone. After each step the state is compared with the one before it to write a
 * log line.
 */
#include "MenuViewCommon_Old.h"

#include "Menu_Old.h"
#include "menuCommon.h"

#include "art/GameFonts.h"
#include "common/commonServices.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "core/math/randomNumber.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/match/gameRandom.h"
#include "game/view/gameViewArt.h"
#include "game/settings/mainSettings.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/input/cp_input.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <string>

namespace {

// The caret sign is in this set because it starts a colour code in the drawn texts; a typed one
// could recolour a label.
constexpr const char* kRefusedInNames = "[]{}/\\.`~!@#$%^&*()-_=+|;:'\",<>?";
constexpr const char* kTwoPlayerModeKey = "game.twoPlayerMode";

struct Colour {
    const char* name;
    uint8_t r, g, b;
};
// Entry 0 is colour 2, so a colour's index is the colour less 2, which is also its row in the
// colour list.
constexpr Colour kColours[8] = {
    {"  ^2RED", 250, 0, 0},    {"  ^3ORANGE", 250, 140, 0}, {"  ^4YELLOW", 250, 250, 0}, {"  ^5GREEN", 100, 250, 0},
    {"  ^6CYAN", 0, 250, 250}, {"  ^7BLUE", 50, 50, 255},   {"  ^8PURPLE", 140, 60, 250}, {"  ^9MAGENTA", 250, 0, 250},
};

constexpr const char* kDifficultyRows[10] = {"^Z1", "^Y2", "^X3", "^W4", "^V5", "^U6", "^T7", "^S8", "^R9", "^Q10"};

// The mode buttons: picture, centre y, hit rectangle's top and bottom, halo offset and width.
struct ModeButtonPlace {
    const char* image;
    int y, top, bottom;
    int haloX;
    double haloScale;
};
// The order must match the ModeButton enum, which indexes this table. The hit rectangles leave at
// least 10 units between neighbours, so a touch falls on one button at most.
constexpr ModeButtonPlace kModePlaces[MenuViewCommon_Old::MODE_BUTTONS] = {
    {"oneplayer_icon", 60, 20, 100, 151, 4.0},      {"twoplayers_icon", 150, 110, 190, 165, 4.2},
    {"wifi_icon", 240, 210, 280, 143, 3.8},          {"online_icon", 330, 290, 370, 164, 3.9},
    {"targetpractice_icon", 420, 380, 460, 220, 4.5},
};
constexpr int kModeHitLeft = 150, kModeHitRight = 650;

// The corners start at zero, so a call that leaves them untouched gives a height of 0, which
// UpdateNamePage takes as no keyboard on screen.
int keyboardHeight()
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cp_getKeyboardRect(&x0, &y0, &x1, &y1);
    return y1 - y0;
}

void setUpList(ViewTextList& list, int x1, int y1, int x2, int y2, int rows)
{
    list.Init(x1, y1, x2, y2, 0, 0, &getCommonNativeSheet(), 125);
    list.SetCount(rows);
    list.SetTapSelect(true);
    list.SetFont(&getGameFonts().chisel);
    list.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    list.SetBackground({0, 0, 0, 1}, {128, 128, 128, 255});
    list.SetHighlightBand({255, 255, 0, 255}, {255, 255, 0, 10}, 100);
    list.SetEdgeFades({0, 0, 0, 175}, 150);
}

} // namespace

// Values outside 2 to 9 take the nearest end: 0 gives the name of colour 2, and 12 that of colour
// 9.
const char* MenuViewCommon_Old::ColourName(int colour)
{
    return kColours[std::clamp(colour, 2, 9) - 2].name;
}

void MenuViewCommon_Old::ColourTint(int colour, double& r, double& g, double& b)
{
    const Colour& c = kColours[std::clamp(colour, 2, 9) - 2];
    r = c.r / 255.0;
    g = c.g / 255.0;
    b = c.b / 255.0;
}

void MenuViewCommon_Old::Init(Menu_Old* owner)
{
    cp_assertGameThread("MenuViewCommon_Old::Init");
    tankImage = viewArt("menu_tank");
    onlineAllowed = true;
    scene = owner;
    CreateWidgets();
    menuPage = MODE_PAGE;
    menuPlayerIndex = 0;
    clearRandomSeedListeners();
    Preferences& store = getCommonEngineStore();
    twoPlayerMode = store.GetInt(kTwoPlayerModeKey);
    // A mode read as -1 is replaced by 0 and written back, so later reads find a real choice.
    if (twoPlayerMode == -1) {
        twoPlayerMode = 0;
        store.SetInt(kTwoPlayerModeKey, 0, true);
    }
}

void MenuViewCommon_Old::Terminate()
{
    cp_assertGameThread("MenuViewCommon_Old::Terminate");
    // Focus is dropped while the field still exists, then the field is freed.
    nameField.SetFocus(false);
    nameField.Free();
}

void MenuViewCommon_Old::CreateWidgets()
{
    SpriteSheet* sheet = &getCommonNativeSheet();
    Image* halo = viewArt("halo");
    for (int i = 0; i < MODE_BUTTONS; ++i) {
        const ModeButtonPlace& place = kModePlaces[i];
        modeButtons[i].InitRect(viewArt(place.image), halo, sheet, kModeButtonX, place.y, kModeHitLeft, place.top,
                                kModeHitRight, place.bottom);
        modeButtons[i].SetPressedParams(place.haloX, 0, 0, place.haloScale, 0.75, 1, 1, 1, 1);
    }
    PlaceButtons();
    SetUpNameField();

    setUpList(colourList, 60, 275, 740, 365, 8);
    // The callbacks hold this view's address, so the view must stay where it is for as long as its
    // lists can draw.
    colourList.SetRowCallback([this](int row, int x, int y) { DrawColorRow(row, x, y); });
    setUpList(difficultyList, 60, 210, 740, 300, 10);
    for (int row = 0; row < 10; ++row)
        difficultyList.SetRowText(row, kDifficultyRows[row]);
    difficultyList.SetRowCallback([this](int row, int x, int y) { DrawDifficultyRow(row, x, y); });
    SetUpFontColors();
}

void MenuViewCommon_Old::PlaceButtons()
{
    // Everything hangs from the bottom of the safe area. With a bottom of 480 the middle is 418
    // and the touch area runs from 378 to 438, reaching further up than down.
    const int b = safeAreaBottom() - 62;
    continueButton.InitRect(nullptr, viewArt("halo"), &getCommonNativeSheet(), 400, b, 250, b - 40, 550, b + 20);
    continueButton.SetPressedParams(0, 0, 0, 2.5, 0.75, 1, 1, 1, 1);
    PlaceBackButton();
}

void MenuViewCommon_Old::SetUpNameField()
{
    // The field's height and its caret follow the letters of the font made for this screen.
    TTFont& font = getGameFonts().font20;
    // The box grows around y 150 with the font, with more room above than below. A letter height
    // of 24 gives a top of 123 and a bottom of 172.
    const int h = int(font.MaxCharacterHeight(false));
    nameField.Init(&getCommonNativeSheet(), &font, kPlayerNameLength, '1', 415, 150 - h / 2 - 15, 720,
                   150 + h / 2 + 10);
    nameField.SetMargins(10, 10);
    nameField.SetBoxColor(200, 200, 200, 255);
    nameField.SetFillColor(20, 20, 30, 255);
    nameField.SetPlaceholder("enter name", 0.25);
    nameField.RejectCharacters(kRefusedInNames);
    nameField.SetFocus(false);
}

void MenuViewCommon_Old::PlaceBackButton()
{
    Image* back = viewArt("backarrow");
    const int m = visibleDesignBottom() - 62;
    // The touch area is 23 units wider than the picture on either side. An arrow 50 wide, centred
    // on 48, takes touches from 0 to 96.
    const int halfWidth = int(designWidthOf(back) / 2), halfHeight = int(designHeightOf(back) / 2);
    backButton.InitRect(back, viewArt("halo"), &getCommonNativeSheet(), 48, m, 48 - halfWidth - 23, m - halfHeight,
                        48 + halfWidth + 23, m + halfHeight);
    backButton.SetPressedParams(0, 0, 0, 1, 1, 1, 1, 1, 1);
    backButton.SetImageParams(0, 1, 1, 1, 1, 1, 1);
}

void MenuViewCommon_Old::SetUpFontColors()
{
    struct Code {
        char code;
        uint8_t r, g, b;
    };
    // Codes Z to V fade the blue for difficulties 1 to 5, and U to Q raise the red for 6 to 10. P
    // and O repeat the two end shades for the EASY and HARD labels.
    static constexpr Code kCodes[] = {
        {'Z', 100, 100, 250}, {'Y', 100, 100, 226}, {'X', 100, 100, 202}, {'W', 100, 100, 178},
        {'V', 100, 100, 154}, {'U', 154, 100, 100}, {'T', 178, 100, 100}, {'S', 202, 100, 100},
        {'R', 226, 100, 100}, {'Q', 250, 100, 100}, {'P', 100, 100, 250}, {'O', 250, 100, 100},
    };
    BitFont& font = getGameFonts().chisel;
    for (const Code& c : kCodes)
        font.SetColorCodeColor(c.code, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void MenuViewCommon_Old::Resize()
{
    SetUpFontColors();
    PlaceButtons();
    // The field is made again as a start at this size makes it, with what was typed in it.
    const std::string text = nameField.GetText();
    const int caret = nameField.GetCaret();
    const bool focused = nameField.HasFocus();
    SetUpNameField();
    // The text goes back before the caret, which needs letters to stand among. Focus comes last
    // because SetUpNameField ends by dropping it.
    nameField.SetText(text.c_str());
    nameField.SetCaret(caret);
    nameField.SetFocus(focused);
}

// The stored values are 0 for two players on this device, 1 for the local network and 2 for online
// play.
void MenuViewCommon_Old::SaveTwoPlayerMode(int mode)
{
    twoPlayerMode = mode;
    getCommonEngineStore().SetInt(kTwoPlayerModeKey, mode, true);
}

void MenuViewCommon_Old::LoadPlayer(int i)
{
    const Player& player = scene->GetPlayer(i);
    nameField.SetText(std::string(player.name).substr(0, kPlayerNameLength).c_str());
    nameField.SetCaret(-1);
    // Colours start at 2 and rows at 0, so colour 5 selects row 3. For the second player the row
    // is that of the adjusted colour, not of the first player's.
    colourList.Select(SecondPlayerColour(i, player.color) - 2, true, 0);
}

int MenuViewCommon_Old::SecondPlayerColour(int i, int colour) const
{
    return i == 1 ? secondPlayerColour(colour, scene->GetPlayerColor(0)) : std::clamp(colour, 2, 9);
}

void MenuViewCommon_Old::SetUpCpuOpponent()
{
    difficultyList.Select(scene->GetCpuDifficulty(), true, 0);
    // Draws again until the colour differs from the first player's. That rules out just one of the
    // eight, so the loop soon ends.
    int colour = int(randomNumber(8)) + 2;
    while (colour == scene->GetPlayerColor(0))
        colour = int(randomNumber(8)) + 2;
    scene->SetPlayer(1, scene->GetPlayer(1).name, colour);
}

void MenuViewCommon_Old::Update(double dt)
{
    cp_assertGameThread("MenuViewCommon_Old::Update");
    // Taken before the page runs, so SayStep can tell what this step changed.
    const Step before = CurrentStep();
    // One page handles each step, so a click that changes page reaches the new page's update on
    // the next step. The difficulty test must precede the name page, which would otherwise take
    // its steps.
    if (menuPage == MODE_PAGE)
        UpdateModePage();
    else if (OnDifficultyPage())
        UpdateDifficultyPage(dt);
    else
        UpdateNamePage(dt);
    SayStep(before);
}

MenuViewCommon_Old::Step MenuViewCommon_Old::CurrentStep() const
{
    return {menuPage, menuPlayerIndex, colourList.CurrentRow(), nameField.HasFocus(), nameField.GetText()};
}

void MenuViewCommon_Old::SayStep(const Step& before) const
{
    const Step now = CurrentStep();
    const int player = now.player + 1;
    // The tests run from the widest change to the narrowest and at most one line is written. A new
    // page or player also loads another name and colour row, which would otherwise be logged as
    // typing or choosing.
    if (now.page != before.page || now.player != before.player) {
        if (now.page == MODE_PAGE)
            cp_log("Menu: the play modes\n");
        else if (OnDifficultyPage())
            cp_log("Menu: the difficulty of the computer\n");
        else
            cp_log("Menu: the name and colour of player %d\n", player);
    } else if (now.typing != before.typing) {
        if (now.typing)
            cp_log("Menu: typing the name of player %d\n", player);
        else
            cp_log("Menu: the name of player %d is %s\n", player, now.name.c_str());
    } else if (now.typing && now.name != before.name) {
        cp_log("Menu: the name of player %d reads %s\n", player, now.name.c_str());
    } else if (now.page != MODE_PAGE && !OnDifficultyPage() && now.row != before.row) {
        cp_log("Menu: the colour list shows colour %d for player %d\n", now.row + 2, player);
    }
}

void MenuViewCommon_Old::UpdateModePage()
{
    nameField.SetFocus(false);
    for (ViewButton& button : modeButtons)
        button.Update();
    backButton.Update();
    if (modeButtons[ONE_PLAYER].WasClicked()) {
        playClick();
        menuPage = ONE_PLAYER_PAGE;
        menuPlayerIndex = 0;
        LoadPlayer(0);
        scene->SetGameMode(GAME_MODE_COMPUTER);
    }
    if (modeButtons[TWO_PLAYERS].WasClicked()) {
        playClick();
        SaveTwoPlayerMode(0);
        menuPage = TWO_PLAYER_PAGE;
        menuPlayerIndex = 0;
        LoadPlayer(0);
        scene->SetGameMode(GAME_MODE_HOTSEAT);
    }
    if (modeButtons[WIFI_LOBBY].WasClicked()) {
        playTransitionClick();
        SaveTwoPlayerMode(1);
        scene->GoToLan();
    }
    if (modeButtons[PLAY_ONLINE].WasClicked()) {
        playTransitionClick();
        SaveTwoPlayerMode(2);
        scene->GoToOnline();
    }
    if (modeButtons[TARGET_PRACTICE].WasClicked()) {
        playTransitionClick();
        // Target practice skips the name pages, so the mode must be set before StartMatch, which
        // reads it to pick the next scene.
        scene->SetGameMode(GAME_MODE_TEST);
        scene->StartMatch();
    }
    if (backButton.WasClicked()) {
        playTransitionClick();
        scene->GoToTitle();
    }
}

void MenuViewCommon_Old::UpdateNamePage(double dt)
{
    colourList.Update(dt);
    nameField.Update(dt);
    continueButton.Update();
    backButton.Update();
    const int i = menuPlayerIndex;
    // The colour that Continue or Back would store: the list's row, moved off the first player's
    // colour when this is the second player.
    const int colour = SecondPlayerColour(i, colourList.CurrentRow() + 2);
    // While the keyboard is up the name is still being typed.
    if (!nameField.HasFocus() || keyboardHeight() <= 0)
        scene->SetPlayer(i, nameField.GetText(), scene->GetPlayerColor(i));

    if (continueButton.WasClicked()) {
        // An empty name gets a default before it is stored, so the match starts with something to
        // show.
        if (!*nameField.GetText())
            nameField.SetText(i == 0 ? "Player 1" : "Player 2");
        playTransitionClick();
        scene->SetPlayer(i, nameField.GetText(), colour);
        saveConfig();
        // Player index 1 reaches this page only in a two-player match, because against the
        // computer it means the difficulty page.
        if (i == 1) {
            scene->StartMatch();
        } else {
            menuPlayerIndex = 1;
            if (menuPage == TWO_PLAYER_PAGE)
                LoadPlayer(1);
            else
                SetUpCpuOpponent();
        }
        // Leaves at once, so a back click in the same step can't act on the player just left.
        return;
    }
    if (backButton.WasClicked()) {
        playClick();
        scene->SetPlayer(i, nameField.GetText(), colour);
        saveConfig();
        clearRandomSeedListeners();
        // Back retraces the path one stage at a time: second player to first, first player to the
        // modes.
        if (i == 1) {
            menuPlayerIndex = 0;
            LoadPlayer(0);
        } else {
            menuPage = MODE_PAGE;
            nameField.SetFocus(false);
        }
    }
}

void MenuViewCommon_Old::UpdateDifficultyPage(double dt)
{
    nameField.SetFocus(false);
    difficultyList.Update(dt);
    continueButton.Update();
    backButton.Update();
    // Rows 0 to 9 are the difficulties themselves. Row 4, shown as 5, is stored as 4.
    const int difficulty = std::clamp(difficultyList.CurrentRow(), 0, 9);
    if (continueButton.WasClicked()) {
        playTransitionClick();
        scene->SetCpuDifficulty(difficulty);
        scene->StartMatch();
    } else if (backButton.WasClicked()) {
        playClick();
        scene->SetCpuDifficulty(difficulty);
        // The page is still ONE_PLAYER_PAGE, so setting the index to 0 is enough to return to the
        // first player's name.
        menuPlayerIndex = 0;
        LoadPlayer(0);
    }
}

/*
 * Runs the lobby's bottom view, where a player is picked to invite and the local name and colour
 * are set. init has to come first: it stores the lobby pointer the other methods use and fills the
 * controls from the engine store. Refresh copies the names of the nearby players into the list
 * rows, and Update polls the buttons and the name field. Colour and name changes go straight to
 * the engine store, a committed name also logs the online service in or out, and invitations are
 * handed back to LANMenu.
 */
#include "LANMenuViewGameList.h"

#include "LANMenu.h"
#include "lanSettings.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "game/match/gameApi.h"
#include "game/view/gameViewArt.h"
#include "graphics/banks/SpriteSheet.h"
#include "menus/menuCommon.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/input/cp_input.h"
#include "text/fonts/TTFont.h"

#include <climits>

namespace {

// The characters a name may not hold; the double quote too, so a name never breaks a text
// that carries it.
constexpr const char* kRefusedInNames = "/\\.`~!@#$%^&*()-=+|;:',<.>?\"";
constexpr int kNameLength = 16;

void buttonSound()
{
    playSfx(getCommonSound(COMMON_SOUND_BUTTON));
}

} // namespace

void LANMenuViewGameList::init(LANMenu* lobby)
{
    menu = lobby;
    SpriteSheet* sheet = &getCommonNativeSheet();
    initViewButton(backButton, viewArt("backarrow"), 48, visibleDesignBottom() - 62, 23, 0);
    backButton.SetImageParams(0, 1, 1, 1, 1, 1, 1);
    initViewButton(inviteButton, viewArt("invitewifi"), 310, 405, 10, 0);
    initViewButton(tabButton, viewArt("checkbutton"), 222, 124, 23, 0);
    tabButton.SetImageParams(0, 1, 1, 1, 1, 1, 0);
    tabButton.SetPressedParams(0, 5, 0, 1.2, 0.5, 1, 1, 1, 0.6);

    const GameFonts fonts = getGameFonts();
    // The list stands 10 units inside the box from 135, 145 to 485, 355 that drawPlayerPanel
    // fills, so the two have to move together.
    playerList.Init(145, 155, 475, 345, 1, 0, sheet, 39);
    playerList.SetCount(1);
    playerList.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    playerList.SetFont(&fonts.font13);
    playerList.SetBackground({0, 0, 0, 255}, {255, 255, 255, 255});
    playerList.SetEdgeFades({0, 0, 0, 255}, 70);
    playerList.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, 39);
    playerList.SetRowCallback([this](int row, int x, int y) { drawRow(row, x, y); });
    playerList.SetTapSelect(true);

    // The colour code is one digit, which works because lanColour stays within 2 .. 9: colour 4
    // gives '4'.
    nameField.Init(sheet, &fonts.font16, kNameLength, char('0' + lanColour()), 598, 99, 760, 140);
    nameField.SetBoxColor(255, 255, 255, 255);
    nameField.SetActive(true);
    nameField.ClearText();
    nameField.SetText(lanUsername().substr(0, kNameLength).c_str());
    nameField.RejectCharacters(kRefusedInNames);
    nameField.SetPlaceholder("enter name", 0.5);
    nameField.SetManageKeyboard(true);
    nameEdited = false;
    if (!*nameField.GetText()) {
        cp_showKeyboard(true);
        nameField.SetFocus(true);
    } else {
        nameField.SetFocus(false);
    }

    titleIcon = viewArt("wifi_icon");
    tankPreview = viewArt("menu_tank");
    selectionMarker = viewArt("tankcolorbig");
    tabIcon = viewArt("wifimini");
    selectedColor = lanColour();
    Image* swatch = viewArt("tankcolorinside");
    // Swatch i stands for colour i + 2, as 0 and 1 are not tank colours. Four go in a column:
    // swatch 5 is at x 535 + 75 * 2 = 685, y 160 + 57 * 2 = 274.
    for (int i = 0; i < kSwatches; ++i) {
        initViewButton(colorSwatches[i], swatch, 535 + 75 * (i / 4 + 1), 160 + 57 * (i % 4 + 1), 0, 0);
        const LanRgb rgb = lanColourOf(i + 2);
        colorSwatches[i].SetImageParams(0, 1, 1, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1);
        colorSwatches[i].SetPressedParams(0, 0, 0, 1, 1, 1, 1, 1, 0.5);
    }
    playerCount = 0;
}

void LANMenuViewGameList::Terminate()
{
    nameField.SetFocus(false);
}

void LANMenuViewGameList::Refresh()
{
    const auto users = menu->getNearbyUsers();
    playerCount = users ? int(std::min<size_t>(users->size(), INT_MAX)) : 0;
    int rows = 0;
    if (users)
        for (const InternetFriend& user : *users)
            if (!user.username.empty())
                playerList.SetRowText(rows++, user.username.c_str());
    // An empty list still keeps one row, on which drawRow writes its searching text.
    rows = std::max(rows, 1);
    if (rows != playerList.GetCount())
        playerList.SetCount(rows);
}

void LANMenuViewGameList::Update(double dt)
{
    backButton.Update();
    handlePanelButtons(dt);
    nameField.Update(dt);
    for (int i = 0; i < kSwatches; ++i) {
        colorSwatches[i].Update();
        if (!colorSwatches[i].WasClicked())
            continue;
        buttonSound();
        selectedColor = i + 2;
        // Stored before the field is coloured, because lanColour reads the value back from the
        // store.
        getCommonEngineStore().SetInt(kLanColourKey, i + 2, true);
        nameField.SetColorCode(char('0' + lanColour()));
    }
    if (backButton.WasClicked()) {
        buttonSound();
        menu->popView();
        return;
    }
    if (nameField.Changed())
        nameEdited = true;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cp_getKeyboardRect(&x0, &y0, &x1, &y1);
    // Enter commits even an unchanged name. An edit otherwise waits until the field loses focus or
    // the keyboard rectangle reads 0 at top and bottom, so typing on a shown keyboard does not log
    // in at each letter.
    if (nameField.EnterPressed() || (nameEdited && (!nameField.HasFocus() || (y0 == 0 && y1 == 0))))
        commitName();
}

void LANMenuViewGameList::handlePanelButtons(double dt)
{
    inviteButton.Update();
    tabButton.Update();
    playerList.Update(dt);
    if (inviteButton.WasClicked()) {
        buttonSound();
        // This shared pointer keeps the list, and so the player handed to invitePlayer, alive
        // through the call even if the lobby takes a new list meanwhile.
        const auto users = menu->getNearbyUsers();
        const int row = playerList.CurrentRow();
        // The list may have shrunk since the row was chosen, and a negative row would turn into a
        // huge size_t.
        if (users && row >= 0 && size_t(row) < users->size()) {
            auto it = users->begin();
            std::advance(it, row);
            menu->invitePlayer(&*it);
        }
    }
    if (tabButton.WasClicked())
        buttonSound();
}

void LANMenuViewGameList::commitName()
{
    // Unless this is cleared, Update would commit the same name again on the next frame.
    nameEdited = false;
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    const std::string name = nameField.GetText();
    if (name.empty()) {
        if (service)
            service->logout();
        getCommonEngineStore().SetString(kLanUsernameKey, "", true);
        return;
    }
    if (service)
        service->login(name, "");
    getCommonEngineStore().SetString(kLanUsernameKey, name.c_str(), true);
}

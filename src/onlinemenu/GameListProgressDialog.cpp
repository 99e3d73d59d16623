/*
 * Lays out, draws and polls a message box with a single button, and turns a click on that button
 * into a step back in the menu. The box is kept in design units, which Draw converts to screen
 * pixels through the native sheet.
 */
#include "GameListProgressDialog.h"

#include "OnlineMenu.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameViewArt.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"
#include "text/fonts/TTFont.h"

void GameListProgressDialog::Init(OnlineMenu* owner)
{
    menu = owner;
    Image* cancel = viewArt("cancelbutton");
    initOnlineButton(cancelButton, "cancelbutton", (left + right) / 2, int(bottom - designHeightOf(cancel) / 2 - 10),
                     23, 0);
}

void GameListProgressDialog::Update(double)
{
    cancelButton.Update();
    if (cancelButton.WasClicked())
        menu->back();
}

void GameListProgressDialog::Draw()
{
    cp_3d_fillRect(0, 0, cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 0, 0, 0, 0.5);
    const SpriteSheet& sheet = getCommonNativeSheet();
    const int x1 = int(sheet.ToScreenX(left)), y1 = int(sheet.ToScreenY(top));
    const int x2 = int(sheet.ToScreenX(right)), y2 = int(sheet.ToScreenY(bottom));
    // One pixel larger on each side than the dark fill that follows, so what stays visible of it
    // is a thin grey border.
    cp_3d_fillRect(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0.5, 0.5, 0.5, 1);
    cp_3d_fillRect(x1, y1, x2, y2, 0.2, 0.2, 0.2, 1);
    AFont& font = getGameFonts().font13;
    font.ResetDrawState();
    font.SetJustification(2);
    const double line = lineHeight(font);
    // The box spans 170 to 330, so its middle is 250; a line height of 20 puts the message at 205
    // and the second line at 235.
    const int messageTop = int((top + bottom) / 2 - 25 - line);
    font.Draw(400, messageTop, message.c_str());
    font.Draw(400, int(messageTop + line * 1.5), "Please wait.");
    cancelButton.Draw(0);
}

/*
 * Fills, shows, steers and draws a tip box over the shop. Fill sets the content and the preference
 * key, SetHide takes over the stored choice, and Show opens the box unless that choice forbids it,
 * so the three must run in this order. While the box is open, Update turns clicks into a changed
 * check box or a closed box, and Draw paints it. The key set by Fill is also the one under which
 * OK stores the choice.
 */
#include "ShopTip.h"

#include "art/GameFonts.h"
#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "core/formats/Preferences.h"
#include "graphics/banks/BankFile.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_app.h"
#include "text/fonts/AFont.h"
#include "text/fonts/TTFont.h"

namespace {

// The box and its buttons, in design units.
constexpr int kBoxLeft = 175, kBoxTop = 120, kBoxRight = 625, kBoxBottom = 363;
constexpr int kOkX = 527, kHideX = 240, kButtonY = 314;

Image* tipArt(const char* name)
{
    return getCommonMultiresBank().GetImage(name);
}

void initTipButton(ViewButton& button, Image* image, int x)
{
    button.Init(image, tipArt("halo"), x, kButtonY, 23, 48);
    // Both buttons start disabled and are enabled in Show, so a hidden tip leaves no live button
    // on the screen.
    button.SetEnabled(0);
}

} // namespace

void ShopTip::Reset()
{
    cp_assertGameThread("ShopTip::Reset");
    initTipButton(okButton, tipArt("okbutton"), kOkX);
    initTipButton(hideButton, tipArt("checkbox_off"), kHideX);
    Fill("gearbutton", "Please Note", {"This is a test.", "This is only a test.", "Please stand by."}, "game.none");
    hide = getCommonEngineStore().GetBool(key.c_str());
    shown = false;
}

void ShopTip::ShowAutoMatchTip()
{
    Fill("dice", "Auto Match", {"Games with random opponents", "use Quick Pick weapons", "for both players."},
         "game.automatchHintDeactivated");
    // The stored choice must be in place before Show, which tests it. SetHide also makes the check
    // box picture agree with it.
    SetHide(getCommonEngineStore().GetBool(key.c_str()));
    Show();
}

void ShopTip::Fill(const char* iconName, const char* titleText, const std::array<const char*, 3>& texts,
                   const char* preferenceKey)
{
    icon = tipArt(iconName);
    title = titleText;
    for (size_t i = 0; i < texts.size(); ++i)
        lines[i] = texts[i];
    key = preferenceKey;
}

void ShopTip::Show()
{
    // A hidden tip leaves shown false, so Update and Draw return at once and the shop is not held
    // up.
    if (hide)
        return;
    shown = true;
    okButton.SetEnabled(1);
    hideButton.SetEnabled(1);
}

void ShopTip::SetHide(bool value)
{
    hide = value;
    hideButton.SetImage(tipArt(hide ? "checkbox_on" : "checkbox_off"));
}

bool ShopTip::Update()
{
    cp_assertGameThread("ShopTip::Update");
    if (!shown)
        return false;
    okButton.Update();
    hideButton.Update();
    if (okButton.WasClicked()) {
        cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), -101);
        shown = false;
        okButton.SetEnabled(0);
        hideButton.SetEnabled(0);
        // Ticking the box changes only the member and its picture; the store is written here,
        // under the current key. Returning now also keeps a check box click of the same frame from
        // changing hide after it was saved.
        getCommonEngineStore().SetBool(key.c_str(), hide, true);
        return true;
    }
    if (hideButton.WasClicked()) {
        cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), -101);
        SetHide(!hide);
    }
    return false;
}

void ShopTip::Draw() const
{
    if (!shown)
        return;
    const SpriteSheet& sheet = getCommonNativeSheet();
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    cp_3d_setBlendMode(1);
    // The shade covers the whole visible area, not just the box, with black at 125/255, about 49
    // percent.
    cp_3d_fillRect(int(sheet.ToScreenX(visible.x1)), int(sheet.ToScreenY(visible.y1)), int(sheet.ToScreenX(visible.x2)),
                   int(sheet.ToScreenY(visible.y2)), 0, 0, 0, 125 / 255.0);
    const int x1 = int(sheet.ToScreenX(kBoxLeft)), y1 = int(sheet.ToScreenY(kBoxTop));
    const int x2 = int(sheet.ToScreenX(kBoxRight)), y2 = int(sheet.ToScreenY(kBoxBottom));
    cp_3d_fillRect(x1, y1, x2, y2, 50 / 255.0, 50 / 255.0, 50 / 255.0, 240 / 255.0);
    // The four edges are computed in screen coordinates after scaling, so they stay one unit thick
    // there however large the design is shown.
    cp_3d_fillRect(x1, y1, x2, y1 + 1, 1, 1, 1, 1);
    cp_3d_fillRect(x1, y2 - 1, x2, y2, 1, 1, 1, 1);
    cp_3d_fillRect(x1, y1, x1 + 1, y2, 1, 1, 1, 1);
    cp_3d_fillRect(x2 - 1, y1, x2, y2, 1, 1, 1, 1);
    if (icon)
        icon->Draw(284, 164, 0, 1, 1, 1, 1, 1, 1);
    GameFonts fonts = getGameFonts();
    fonts.font20.ResetDrawState();
    fonts.font20.SetJustification(2);
    fonts.font20.Draw(400, 150, title.c_str());
    fonts.font13.ResetDrawState();
    fonts.font13.SetJustification(2);
    // The three text lines stand 22 design units apart, one for each entry of lines.
    const int lineY[3] = {207, 229, 251};
    for (int i = 0; i < 3; ++i)
        fonts.font13.Draw(400, lineY[i], lines[i].c_str());
    hideButton.Draw(0);
    fonts.font11.ResetDrawState();
    fonts.font11.SetJustification(0);
    fonts.font11.Draw(265, 307, "Hide tip");
    okButton.Draw(0);
}

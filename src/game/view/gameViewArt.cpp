/*
 * Fetches pictures from the common banks, converts their pixel sizes to design units through their
 * sheet's content scale, and builds and switches buttons with the results.
 */
#include "gameViewArt.h"

#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "scene/ViewButton.h"

Image* viewArt(const char* name)
{
    return getCommonMultiresBank().GetImage(name);
}

Image* viewNativeArt(const char* name)
{
    return getCommonNativeBank().GetImage(name);
}

namespace {

double contentScaleOf(const Image* image)
{
    const double scale = image && image->sheet ? image->sheet->GetContentScale() : 1.0;
    // A missing picture or sheet, or a scale of 0 or less, counts as 1, so the divisions below
    // never meet a zero.
    return scale > 0 ? scale : 1.0;
}

} // namespace

double designWidthOf(const Image* image)
{
    return image ? image->width / contentScaleOf(image) : 0;
}

double designHeightOf(const Image* image)
{
    return image ? image->height / contentScaleOf(image) : 0;
}

void initViewButton(ViewButton& button, Image* image, int x, int y, int margin, int bottomMargin)
{
    // Halves are cut to whole units: 101 pixels at scale 2 give 25, so at x 400 with a margin of
    // 10 the button reaches from 365 to 435.
    const int w = int(designWidthOf(image) / 2);
    const int h = int(designHeightOf(image) / 2);
    button.InitRect(image, viewArt("halo"), &getCommonNativeSheet(), x, y, x - w - margin, y - h - margin,
                    x + w + margin, y + h + bottomMargin);
}

void setButtonState(ViewButton& button, bool shown, bool enabled)
{
    button.SetEnabled(shown ? 1 : 0);
    // Passive is the reverse of taking input; a hidden button is passive even when enabled is
    // true.
    button.SetPassive(shown && enabled ? 0 : 1);
}

void setButtonInput(ViewButton& button, bool enabled)
{
    button.SetPassive(enabled ? 0 : 1);
}

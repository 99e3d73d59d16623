/*
 * Holds one palette for the whole process, created on first use and overwritten in place, so
 * references handed out earlier see the newly loaded colours.
 */
#include "gamePalette.h"

#include "common/art/commonBanks.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"

Palette& getGamePalette()
{
    static Palette palette;
    return palette;
}

void loadGamePalette()
{
    cp_assertGameThread("loadGamePalette");
    const Image* picture = getCommonNativeBank().GetImage("palette");
    if (picture && picture->palette)
        getGamePalette() = *picture->palette;
}

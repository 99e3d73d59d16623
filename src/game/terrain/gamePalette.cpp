#include "gamePalette.h"

#include "common/commonBanks.h"
#include "graphics/BankFile.h"
#include "graphics/Image.h"
#include "platform/Palette.h"

Palette& getGamePalette()
{
    static Palette palette;
    return palette;
}

void loadGamePalette()
{
    const Image* picture = getCommonNativeBank().GetImage("palette");
    if (picture && picture->palette)
        getGamePalette() = *picture->palette;
}

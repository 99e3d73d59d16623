/*
 * Reads the platform's pointer and converts it to design units when a sheet is given.
 */
#include "designPointer.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"

IntPoint getDesignPointer(const SpriteSheet* sheet)
{
    CP_INPUT_POS screen = {0, 0};
    cp_inputGetMousePos(&screen);
    const IntPoint p = {screen.x, screen.y};
    return sheet ? sheet->ToDesignPoint(p) : p;
}

// The pointer as the view kit reads it: the platform's pointer position (the first touch) in
// design units of a sprite sheet, or in screen pixels without one.
#pragma once

#include "core/math/rects.h"

class SpriteSheet;

IntPoint getDesignPointer(const SpriteSheet* sheet);

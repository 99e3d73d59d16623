// The software pixel surface: a plain record of fields that loaders, banks, blitters and the
// texture mirror read and write directly. The values below are those of a reset image (no
// pixels, 8 bits per pixel).
#pragma once

#include "platform/Palette.h"
#include "platform/PixelFormat.h"

#include <cstdint>

struct MaskSpanTable;
class SpriteSheet;

class Image {
public:
    uint8_t* pixels = nullptr; // owned unless borrowed
    int32_t width = 0, height = 0;
    int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0; // inclusive
    int32_t pitch = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    int32_t xOffset = 0, yOffset = 0;
    int32_t dataSize = 0;
    int32_t handleX = 0, handleY = 0;
    PixelFormat format = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    Palette* palette = nullptr;
    Palette* sourcePalette = nullptr;
    Palette* ownPalette = nullptr;
    uint8_t hasAlphaImage = 0;
    uint8_t ownsAlphaImage = 0;
    Image* alphaImage = nullptr;
    int32_t alphaOffsetX = 0, alphaOffsetY = 0;
    Image* defaultAlphaImage = nullptr;
    int32_t opaqueWidth = -1, opaqueHeight = -1, opaqueX1 = -1, opaqueY1 = -1, opaqueX2 = -1, opaqueY2 = -1;
    MaskSpanTable* maskSpans = nullptr;
    char name[56] = "None";
    SpriteSheet* sheet = nullptr;
    int32_t spriteIndex = -1;
    int32_t spriteWidth = -1, spriteHeight = -1;
    char* fileName = nullptr;
    uint8_t borrowed = 0;
    int32_t paletteNumber = 0;
    uint8_t isMask = 0;
    uint8_t notForSheet = 0;
    Image* autoMaskImage = nullptr;
    int32_t storedDataSize = 0, storedPitch = 0;
    PixelFormat storedFormat = {};
};

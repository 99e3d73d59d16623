// The game's banks beside the common ones: the weapon pictures (packed onto the native sheet),
// the weapon icons at the resolution the screen width calls for (on a sheet of their own) and
// the HD art (on the HD sheet of the 1920 x 1080 design screen).
#pragma once

class BankFile;
class SpriteSheet;

// The icon bank and its scale for a screen width: the larger icons from 1920 pixels up.
const char* iconBankFileFor(int screenWidth);
double iconScaleFor(int screenWidth);

// The HD sheet fitted to the screen; made before any bank loads.
bool createGameSheets();
// Loads the HD multi-resolution, weapon, icon and HD native banks and builds the HD sheet
// from its banks (from its sprite cache when they are unchanged).
void loadGameBanks();
// Builds the HD sheet from its banks; their pixels are dropped afterwards.
void packHDSheet();
// For a sheet packed afresh at another screen size: the HD multi-resolution bank reads its
// pixels again, and the icon bank is the one of the new width's class.
void repackHDMultiresBank();
void takeIconBankForScreen();
// Packs the weapon pictures onto the native sheet; after the common services are up.
void encodeWeaponBank();
// Builds the icon sheet from the icon bank; its pages become textures when first drawn.
void buildIconSheet();
// Drawing formats changed: the sheets convert their pages.
void reformatGameSheets();
// The HD sheet's pages become textures when first drawn.
void recreateGameSheetTextures();
void freeGameBanks();

BankFile& getWeaponBank();
BankFile& getIconBank();
BankFile& getHDNativeBank();
BankFile& getHDMultiresBank();
SpriteSheet& getHDSheet();
SpriteSheet& getIconSheet();
double getIconScale();

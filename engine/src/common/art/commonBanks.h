// The common art banks: the native bank (art at the design resolution) and the
// multi-resolution banks, of which the one whose scale best serves the screen is loaded.
#pragma once

class BankFile;
struct PixelFormat;

// The native bank's file, the multi-resolution banks' files with their scales, and how far
// past a scale the design scale may lie before the next larger one is taken.
void setCommonMultiresBankfile(const char* nativeBank, const char* const* multiresBanks, const double* scales,
                               int count, double threshold);
// Loads the multi-resolution bank for the design scale (formatted to the display) unless that
// one is loaded already; true when a bank was (re)loaded.
bool loadCommonMultiresBankfile(double designScale);
// The native bank as stored (raw, no pixel format).
bool loadCommonNativeBankfile();
// The multi-resolution bank's scale (its index is chosen even when its file failed to load).
double loadedCommonMultiresbankfileScaleFactor();
// Records both banks on the native sheet's restore list, multi-resolution first.
void spriteCacheCommonBankfiles();
void reformatCommonBankfiles(const PixelFormat& format);
void freeCommonBankfiles();

BankFile& getCommonNativeBank();
BankFile& getCommonMultiresBank();

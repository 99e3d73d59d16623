// A font for console tests: like the console's bitmap font it has every printable character
// but the space, draws nothing, and can name a sprite sheet so that a grid lays out its cells.
#pragma once

#include "text/fonts/AFont.h"

#include <set>

class FakeFont : public AFont {
public:
    explicit FakeFont(SpriteSheet* sheet = nullptr) : sheet(sheet) {}

    std::set<int> missing; // characters the font lacks

    void Free() override {}
    void SetCharacterSpacing(int) override {}
    int GetCharacterSpacing() const override { return 0; }
    Image* GetLetterImage(int) override { return nullptr; }
    void ResetDrawState() override {}
    ClipRect Draw(int, int, const char*) override { return kNoArea; }
    ClipRect DrawW(int, int, const uint32_t*) override { return kNoArea; }
    bool HasCharacter(int c) override { return c > 32 && !missing.count(c); }
    double StringWidth(const char*) override { return 0; }
    double StringHeight(const char*) override { return 0; }
    double CharacterWidth(int) override { return 8; }
    double CharacterSpaceWidth(int) override { return 8; }
    double MaxCharacterWidth(bool) override { return 8; }
    double MaxCharacterHeight(bool) override { return 16; }
    double StringWidthW(const uint32_t*) override { return 0; }
    double GetScale() const override { return 1; }
    bool IsSpriteSheetReady() override { return true; }
    SpriteSheet* GetSpriteSheet() override { return sheet; }
    bool HasBevelledLetters() const override { return false; }

private:
    SpriteSheet* sheet;
};

// A text block on design and glyph sheets drawn one to one, with its font cache, a Lato font
// by absolute path and DejaVu Sans as the fallback. Glyphs reach their sheet only with a
// display, so the block works on the headless GL screen.
#pragma once

#include "GlTestScreen.h"
#include "support/TempFolders.h"

#include "core/math/Matrix4.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "text/layout/EzText.h"
#include "text/fonts/FontCache.h"
#include "text/fonts/TTFont.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class EzTextTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(design.Create(800, 480, 512));
        ASSERT_TRUE(glyphs.Create(800, 480, 1024));
        ASSERT_TRUE(block.Init(&design, &vector, &cache, &glyphs, nullptr, true, 0, 0, 400, 200));
        block.font = FONT_LATO_BOLD;
        block.pointSize = 20;
    }

    bool refresh() { return block.Refresh("", fontFolder.c_str(), FONT_DEJAVU_SANS, &errors); }
    // One update as the text widget runs it.
    bool update(const Matrix4& objectToScreen = Matrix4())
    {
        const bool changed = refresh();
        return block.UpdateGeometry(changed, objectToScreen);
    }
    TTFont& font() { return *block.GetFont(); }
    // The font's width of a text in design units, measured as the layout measures.
    double width(const std::string& text)
    {
        font().ResetDrawState();
        font().SetVirtualCoordinates(0);
        return font().StringWidth(text.c_str()) / block.GetScale();
    }
    double pitch() { return block.LineHeight(); }

    TempFolders folders;
    const std::string fontFolder = std::filesystem::path(FONT_LATO_BOLD).parent_path().string();
    SpriteSheet design, glyphs;
    VGrafx vector;
    FontCache cache;
    EzText block;
    std::string errors;
};

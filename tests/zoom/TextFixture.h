// A root whose fallback font is a real TrueType font, for the text widgets.
#pragma once

#include "ZoomFixture.h"

#include <filesystem>

class TextWidgetTest : public ZoomTest {
protected:
    void SetUp() override
    {
        ZoomTest::SetUp();
        std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
        view.ComputeTransform(800, 480);
        zoom->Init(&view, &brush, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", nullptr, 1, true);
        DefineRecord();
    }
};

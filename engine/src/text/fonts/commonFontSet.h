// The common fonts of the engine as the text layer makes them: the outline font of the
// full-screen notices, and the small bitmap font and the console font, both from the native
// bank. installCommonFonts hands the common services the operations through which initCommon
// loads them and the common drawing writes with the console font; the application calls it
// before initCommon.
#pragma once

class BitFont;
class SVGGlyphFont;

void installCommonFonts();
SVGGlyphFont& getCommonVectorFont();
BitFont& getCommonSmallFont();
BitFont& getCommonConsoleFont();

// The text block behind the scripted interface's text and text-edit widgets: one text with its
// typographic parameters, a TrueType font resolved by name and shared through a font cache,
// the text to show (override text or text, translated on request), its measures, and the
// textured, coloured triangles that draw it.
//
// The block works in the design units of a sprite sheet; glyphs are rendered at screen pixel
// size (pointSize times the design scale). The owner writes the parameters (named after the
// widget attributes), then per update calls Refresh and UpdateGeometry and per draw Draw. Work
// is skipped by change detection against a copy of the parameters taken at the last Refresh
// and the last geometry build: an unchanged block is only projected to the screen again.
//
// Every display text ends with the character 3 (end of text): it has no glyph and stands for
// the position after the last character. Game thread only.
#pragma once

#include "text/fonts/TextMesh.h"

#include "core/Color.h"
#include "core/containers/DynArray.h"
#include "core/math/Matrix4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FontCache;
class SpriteSheet;
class TTFont;
class Translator;
class VGrafx;

class EzText {
public:
    enum FitMode : int { fitNone = 0, compress = 1, scaleDown = 2, hScaleDown = 3, vScaleDown = 4 };
    enum HorizontalAlignment : int { left = 0, right = 1, hCenter = 2 };
    enum VerticalAlignment : int { top = 0, bottom = 1, vCenter = 2 };
    enum LineHeightMode : int { proportional = 0, fixed = 1 };
    enum Style : int { normal = 0, outline = 1, raised = 2, sunken = 3 };
    enum StyleMode : int { screen = 0, world = 1 };
    // The character every display text ends with.
    static constexpr char kEndOfText = 3;
    // The size of a block whose document gives none, and of one that asks for more than
    // kMaxPointSize, an infinite size or none that is a number (with a message): five times
    // the largest a shipped screen uses, while a size's glyphs grow with its square.
    static constexpr double kDefaultPointSize = 25;
    static constexpr double kMaxPointSize = 200;

    // ---- placement, written by the owner before each geometry build ----
    double x = 0, y = 0;          // origin of the box in the owner's object space
    double width = 0, height = 0; // size of the box, design units
    double textOffsetX = 0, textOffsetY = 0;
    Color tint;                   // multiplies every vertex colour

    // ---- parameters (each the widget attribute of the same name) ----
    int blitStyle = 1;            // blend mode number of the drawing interface
    bool cropFlag = false;
    Color color;
    bool colorFormattingFlag = false;
    bool elideFlag = false;
    int fitMode = fitNone;
    std::string font;             // relative to the font folder, or absolute
    int horizontalAlignment = left;
    double letterSpacing = 0;     // design units after every character
    double lineHeight = 0;        // factor (proportional) or pitch (fixed)
    int lineHeightMode = proportional;
    int maximumLineCount = 0;
    Color overrideColor;
    std::string overrideText;
    double pointSize = 0;         // design units
    int style = normal;
    Color styleColor;
    int styleMode = screen;
    double styleSize = 0;
    double styleXOffset = 0, styleYOffset = 0;
    int texFilterStyle = 0;       // 0 auto, 1 nearest, 2 linear
    std::string text;
    bool translateTextFlag = false;
    int verticalAlignment = top;
    bool wordWrapFlag = false;
    // The block belongs to a downloaded document: its fonts must be files of the font folder
    // (no absolute name, no ".."), as its pictures are.
    bool ownFontsOnly = false;
    // The most letters (code points) the block lays out, which the owner sets from what the
    // block's document has room for: a display text of more shows its first letters that fit,
    // and lettersRefused says so.
    size_t letterLimit = SIZE_MAX;

    // ---- outputs ----
    std::string displayText;
    double naturalWidth = 0, naturalHeight = 0; // widest measured line and total height
    // Bounds of the drawn triangles in the owner's object space.
    double textVisualTop = 0, textVisualBottom = 0, textVisualLeft = 0, textVisualRight = 0;
    double textVisualWidth = 0, textVisualHeight = 0;
    // The display text had more letters than letterLimit and was cut there.
    bool lettersRefused = false;

    // The copies of each letter the style draws beside it: an outline four, a raised or a
    // sunken letter one.
    static int StyleCopies(int style);

    EzText();
    ~EzText();
    // A copy shares the contexts and the font and has the same geometry; it reloads its font
    // at its next Refresh and rebuilds its geometry in full at its next build.
    EzText(const EzText& other);
    EzText& operator=(const EzText& other);

    // Stores the contexts (none is owned; the translator may be null) and the box; with
    // setDefaults the parameters take their defaults. False, leaving the block empty, when the
    // design sheet, vector context, font cache or glyph sheet is missing.
    bool Init(SpriteSheet* designSheet, VGrafx* vectorContext, FontCache* fontCache, SpriteSheet* glyphSheet,
              const Translator* translator, bool setDefaults, double x, double y, double width, double height);
    // Nothing when ok is false; otherwise loads the font, caches the display text's glyphs and
    // measures. Answers ok.
    bool SetFont(bool ok, const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                 std::string* errors);
    // Resolves `font` (its localized file first, then the font folder or an absolute path),
    // falls back to the default font and then to the fallback font path. Messages go to errors.
    void LoadFont(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                  std::string* errors);
    void BuildDisplayText();
    // The per-update check: reloads, rebuilds the display text and re-measures as the changed
    // parameters require. True when the measured text changed.
    bool Refresh(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                 std::string* errors);
    // True when a tracked parameter differs from its copy of the last Refresh and build.
    bool HasChanged() const;
    // Measures the display text into lines, naturalWidth and naturalHeight.
    void Layout();
    // The line pitch in design units.
    double LineHeight();
    // Builds what changed of the triangles (a full layout, a finishing pass, the colours) and
    // projects them to the screen through the owner's matrix. True when a full layout or a
    // finishing pass ran. `changed` is this update's Refresh result.
    bool UpdateGeometry(bool changed, const Matrix4& objectToScreen);
    // One draw call per run of triangles on one texture, in the block's blend mode and filter.
    void Draw();
    // The screen pixels Draw paints within `visible` (screen pixels), overdraw counted: letters
    // reach past the block's box, and an outline draws each four times more.
    double PaintedArea(const Matrix4::Rect& visible) const;

    void OnGraphicsRestored() { graphicsRestored = true; }
    void OnRetranslate(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                       std::string* errors);
    void OnResize(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                  std::string* errors);
    void OnVisualDebugChanged(const Matrix4& objectToScreen);

    // Releases the storage, then Reset.
    void Free();
    // Releases the triangles, so that the block draws nothing until its geometry is built anew.
    void DropGeometry();
    // Every field empty: numbers 0 (blitStyle 1), colours transparent black, no context or
    // font; array storage is kept.
    void Reset();

    // ---- what the layout produced ----
    TTFont* GetFont() const { return ttFont.get(); }
    const std::string& GetFontPath() const { return fontPath; }
    double GetPixelSize() const { return pixelSize; }
    double GetScale() const { return scale; }
    const std::vector<std::string>& GetLines() const { return lines; }
    // One box per code point of the display text, in box coordinates.
    const std::vector<Matrix4::Rect>& GetCharBoxes() const { return charBoxes; }
    const std::vector<int>& GetCharByteOffsets() const { return charByteOffsets; }
    const std::vector<int>& GetCharLine() const { return charLine; }
    const std::vector<int>& GetLineFirstChar() const { return lineFirstChar; }
    const std::vector<int>& GetLineLastChar() const { return lineLastChar; }
    const Matrix4::Rect& GetBlockBounds() const { return blockBounds; }
    const TextMesh& GetBaseMesh() const { return baseMesh; }
    const TextMesh& GetFinalMesh() const { return finalMesh; }
    const DynArrayInt& GetTintedColors() const { return tintedColors; }
    const DynArray48& GetScreenPositions() const { return screenPositions; }

private:
    // The parameters as the last Refresh (shaping half) and the last geometry build (the rest)
    // saw them; an unsaved half differs from everything.
    struct Snapshot {
        bool shapingSaved = false;
        std::string displayText, font, overrideText, text;
        double letterSpacing = 0, lineHeight = 0, pointSize = 0;
        int lineHeightMode = 0, maximumLineCount = 0;
        bool translateTextFlag = false;

        bool geometrySaved = false;
        double x = 0, y = 0, width = 0, height = 0, textOffsetX = 0, textOffsetY = 0;
        Color tint, color, overrideColor, styleColor;
        bool cropFlag = false, colorFormattingFlag = false, elideFlag = false, wordWrapFlag = false;
        int fitMode = 0, horizontalAlignment = 0, style = 0, styleMode = 0, verticalAlignment = 0;
        double styleSize = 0, styleXOffset = 0, styleYOffset = 0;
    };
    enum class Rebuild { project, recolour, finish, full };

    void copyFrom(const EzText& other);
    void setDefaults();
    bool loadFontFile(const char* fallbackFontPath);
    // The display text rebuilt, the font loaded again, the glyphs cached and the text measured.
    void reshape(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                 std::string* errors);
    void saveShaping();
    void saveGeometry();
    bool shapingChanged(bool fontToo) const;
    Rebuild rebuildLevel(bool changed) const;
    // The font set up for measuring in pixels; answers the virtual-coordinate setting to
    // restore.
    int prepareFont();
    // (EzTextLayout.cpp) wrapping, the line limit, elision, then glyph triangles per line.
    void layOut();
    void wrapLines(std::vector<std::string>& working);
    void elide(std::vector<std::string>& working, bool truncated);
    void buildLineTables();
    // (EzTextFinish.cpp) fit, placement, style copies, crop, origin and visual bounds.
    void finish();
    void addStyleCopies(TextMesh& working);
    void crop();
    void measureVisualBounds();
    void recolour();
    void project(const Matrix4& objectToScreen);

    // contexts (borrowed)
    SpriteSheet* designSheet = nullptr;
    VGrafx* vectorContext = nullptr;
    FontCache* fontCache = nullptr;
    SpriteSheet* glyphSheet = nullptr;
    const Translator* translator = nullptr;

    // font state
    std::shared_ptr<TTFont> ttFont; // shared with the font cache, which frees it only unused
    double scale = 0, inverseScale = 0;
    double pixelSize = 0;
    std::string fontPath;
    // The size past the largest last said to be drawn at the default: a block says it once,
    // however often its font is loaded again at that size.
    bool sizeReported = false;
    double reportedSize = 0;

    // layout results
    std::vector<std::string> lines;
    std::vector<Matrix4::Rect> charBoxes;
    std::vector<Matrix4::Rect> layoutBoxes; // the boxes as the last full layout left them
    std::vector<int> charByteOffsets;
    std::vector<int> charLine, lineFirstChar, lineLastChar;
    Matrix4::Rect blockBounds{0, 0, 0, 0};

    // geometry
    TextMesh baseMesh, finalMesh;
    DynArrayInt tintedColors;
    DynArray48 screenPositions;

    bool graphicsRestored = false, retranslated = false, visualDebugChanged = false, resized = false;
    Snapshot previousState;
};

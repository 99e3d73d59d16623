/*
 * Keeps one block of text: it picks and loads a font, turns the source text into the string shown,
 * splits that into lines and measures them in design units. Init supplies the sheets and the font
 * cache that the rest works with. After that, Refresh compares the properties with the snapshot in
 * previousState and redoes only what a change calls for, from a new font down to a new layout.
 * OnRetranslate and OnResize redo all of it without comparing. Font objects come from the cache,
 * so Layout puts back the spacing and coordinate settings it changes on them.
 */
#include "EzText.h"

#include "text/fonts/FontCache.h"
#include "text/fonts/TTFont.h"

#include "core/Translator.h"
#include "core/pathnames.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Fonts are asked for at most this many pixels: beyond it the font refuses the size anyway,
// and the cast to an integer size stays defined.
constexpr double kMaxTextPixelSize = 1 << 20;

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first so that std::equal cannot run past the end of b. The casts are
    // needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

// A font file that can be taken: a regular file the font reader will not refuse for its size.
bool fileOpens(const std::string& path)
{
    // Opened and closed again at once: only whether it can be opened matters here.
    FILE* file = cp_openRegularFile(cp_path(path.c_str()).c_str(), TTFont::kMaxFontFileBytes);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::string inFolder(const char* name, const char* directory)
{
    // An absolute name ignores the directory; "a.ttf" in "fonts" becomes "fonts\a.ttf". Callers
    // pass the result through cp_path before opening it.
    return isAbsolutePath(name) ? std::string(name) : std::string(directory) + "\\" + name;
}

std::string sizeText(double points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", points);
    return text;
}

// A number that is not one (a size of "NaN") equals nothing, itself included: such a value
// is the same as it was when it was not a number before either, so that it is not taken anew
// every frame.
bool differs(double a, double b)
{
    return a != b && !(std::isnan(a) && std::isnan(b));
}

void report(std::string* errors, const char* what, const std::string& font, const char* then)
{
    // Messages add up in the caller's string; without one they are dropped. The last part has to
    // bring its own line break.
    if (errors)
        *errors += what + font + "\n" + then;
}

} // namespace

EzText::EzText()
{
    Reset();
}

EzText::~EzText()
{
    Free();
}

EzText::EzText(const EzText& other)
{
    // Reset comes first because copyFrom does not assign every member, the letter limit for one.
    Reset();
    copyFrom(other);
}

EzText& EzText::operator=(const EzText& other)
{
    // Copying onto itself would wipe the snapshot and the visual bounds, which copyFrom does not
    // take from the source.
    if (&other != this)
        copyFrom(other);
    return *this;
}

void EzText::copyFrom(const EzText& o)
{
    x = o.x, y = o.y, width = o.width, height = o.height;
    textOffsetX = o.textOffsetX, textOffsetY = o.textOffsetY;
    tint = o.tint;
    blitStyle = o.blitStyle;
    cropFlag = o.cropFlag;
    color = o.color;
    colorFormattingFlag = o.colorFormattingFlag;
    elideFlag = o.elideFlag;
    fitMode = o.fitMode;
    font = o.font;
    horizontalAlignment = o.horizontalAlignment;
    letterSpacing = o.letterSpacing;
    lineHeight = o.lineHeight;
    lineHeightMode = o.lineHeightMode;
    maximumLineCount = o.maximumLineCount;
    overrideColor = o.overrideColor;
    overrideText = o.overrideText;
    pointSize = o.pointSize;
    style = o.style;
    styleColor = o.styleColor;
    styleMode = o.styleMode;
    styleSize = o.styleSize;
    styleXOffset = o.styleXOffset, styleYOffset = o.styleYOffset;
    texFilterStyle = o.texFilterStyle;
    text = o.text;
    translateTextFlag = o.translateTextFlag;
    verticalAlignment = o.verticalAlignment;
    wordWrapFlag = o.wordWrapFlag;
    ownFontsOnly = o.ownFontsOnly;
    displayText = o.displayText;
    naturalWidth = o.naturalWidth, naturalHeight = o.naturalHeight;
    textVisualTop = textVisualBottom = textVisualLeft = textVisualRight = 0;
    textVisualWidth = textVisualHeight = 0;

    // Sheets, cache, translator and font are shared with the source: only the pointers are copied,
    // so they have to outlive both blocks. The strings, lines and meshes below are copies of their
    // own.
    designSheet = o.designSheet;
    vectorContext = o.vectorContext;
    fontCache = o.fontCache;
    glyphSheet = o.glyphSheet;
    translator = o.translator;
    ttFont = o.ttFont;
    scale = o.scale, inverseScale = o.inverseScale;
    pixelSize = o.pixelSize;
    fontPath = o.fontPath;
    lines = o.lines;
    charBoxes = o.charBoxes;
    layoutBoxes = o.layoutBoxes;
    charByteOffsets = o.charByteOffsets;
    charLine = o.charLine;
    lineFirstChar = o.lineFirstChar;
    lineLastChar = o.lineLastChar;
    blockBounds = o.blockBounds;
    baseMesh = o.baseMesh;
    finalMesh = o.finalMesh;
    tintedColors.AssignUsed(o.tintedColors);
    screenPositions.AssignUsed(o.screenPositions);
    graphicsRestored = o.graphicsRestored;
    retranslated = o.retranslated;
    visualDebugChanged = o.visualDebugChanged;
    resized = o.resized;
    // An empty snapshot makes HasChanged answer true and the next Refresh load the font and lay
    // out again, whatever was copied.
    previousState = Snapshot();
}

void EzText::Reset()
{
    x = y = width = height = 0;
    textOffsetX = textOffsetY = 0;
    naturalWidth = naturalHeight = 0;
    tint = Color();
    blitStyle = 1;
    cropFlag = false;
    color = Color();
    colorFormattingFlag = false;
    displayText.clear();
    elideFlag = false;
    fitMode = 0;
    font.clear();
    horizontalAlignment = 0;
    letterSpacing = 0;
    lineHeight = 0;
    lineHeightMode = 0;
    maximumLineCount = 0;
    overrideColor = Color();
    overrideText.clear();
    pointSize = 0;
    style = 0;
    styleColor = Color();
    styleMode = 0;
    styleSize = 0;
    styleXOffset = styleYOffset = 0;
    texFilterStyle = 0;
    text.clear();
    textVisualTop = textVisualBottom = textVisualLeft = textVisualRight = 0;
    textVisualWidth = textVisualHeight = 0;
    // No limit: BuildDisplayText cuts the text only when a smaller value is set.
    letterLimit = SIZE_MAX;
    lettersRefused = false;
    translateTextFlag = false;
    verticalAlignment = 0;
    wordWrapFlag = false;

    designSheet = nullptr;
    vectorContext = nullptr;
    fontCache = nullptr;
    glyphSheet = nullptr;
    translator = nullptr;
    ttFont = nullptr;
    scale = inverseScale = pixelSize = 0;
    fontPath.clear();
    lines.clear();
    charBoxes.clear();
    layoutBoxes.clear();
    charByteOffsets.clear();
    charLine.clear();
    lineFirstChar.clear();
    lineLastChar.clear();
    blockBounds = {0, 0, 0, 0};
    // Only the counts go to zero, so the arrays keep their memory for the next build; DropGeometry
    // is what gives it back.
    for (TextMesh* mesh : {&baseMesh, &finalMesh}) {
        mesh->positions.count = mesh->texCoords.count = mesh->keys.count = mesh->colors.count = 0;
    }
    tintedColors.count = 0;
    screenPositions.count = 0;
    graphicsRestored = retranslated = visualDebugChanged = resized = false;
    sizeReported = false;
    previousState = Snapshot();
}

void EzText::Free()
{
    // Swapping with an empty vector releases the storage, which the clear() in Reset would keep.
    std::vector<Matrix4::Rect>().swap(charBoxes);
    std::vector<Matrix4::Rect>().swap(layoutBoxes);
    DropGeometry();
    Reset();
}

void EzText::DropGeometry()
{
    // Text, lines, font and measurements stay as they are; only the triangle, colour and position
    // arrays are released.
    baseMesh.Free();
    finalMesh.Free();
    tintedColors.Free();
    screenPositions.Free();
}

void EzText::setDefaults()
{
    blitStyle = 1;
    cropFlag = false;
    color.Parse("#FFFFFFFF");
    colorFormattingFlag = false;
    displayText.clear();
    elideFlag = false;
    fitMode = fitNone;
    font.clear();
    horizontalAlignment = left;
    letterSpacing = 0;
    lineHeight = 1;
    lineHeightMode = proportional;
    // In effect no line limit. The 0 that Reset leaves would make Layout drop every line.
    maximumLineCount = INT_MAX;
    overrideColor.Parse("#FFFFFFFF");
    overrideText.clear();
    pointSize = kDefaultPointSize;
    style = normal;
    styleColor.Parse("#000000FF");
    styleMode = screen;
    styleSize = 1;
    styleXOffset = styleYOffset = 0;
    texFilterStyle = 0;
    text.clear();
    textVisualTop = textVisualBottom = textVisualLeft = textVisualRight = 0;
    textVisualWidth = textVisualHeight = 0;
    translateTextFlag = true;
    verticalAlignment = top;
    wordWrapFlag = false;
}

bool EzText::Init(SpriteSheet* design, VGrafx* vector, FontCache* cache, SpriteSheet* glyphs,
                  const Translator* languages, bool withDefaults, double boxX, double boxY, double boxWidth,
                  double boxHeight)
{
    // The old state goes before the arguments are checked, so a refused Init leaves an empty
    // block, not the previous one.
    Free();
    // The translator is missing from this test because it may be null: text and font names are
    // then used as written.
    if (!design || !vector || !cache || !glyphs)
        return false;
    x = boxX, y = boxY, width = boxWidth, height = boxHeight;
    textOffsetX = textOffsetY = 0;
    naturalWidth = naturalHeight = 0;
    tint = {1, 1, 1, 1};
    designSheet = design;
    vectorContext = vector;
    fontCache = cache;
    glyphSheet = glyphs;
    translator = languages;
    // Without defaults the values of Reset stand, among them a point size of 0 and a line limit of
    // 0, and the caller has to set the properties itself.
    if (withDefaults)
        setDefaults();
    previousState = Snapshot();
    graphicsRestored = retranslated = visualDebugChanged = resized = false;
    return true;
}

bool EzText::SetFont(bool ok, const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                     std::string* errors)
{
    if (!ok)
        return false;
    // displayText is laid out as it stands; Refresh and reshape are what rebuild it. The answer is
    // true even when no font could be loaded, in which case the block measures 0.
    LoadFont(defaultFontName, fontDirectory, fallbackFontPath, errors);
    if (ttFont)
        ttFont->CacheString(displayText.c_str(), false);
    Layout();
    return ok;
}

bool EzText::loadFontFile(const char* fallbackFontPath)
{
    // Cleared first, so that a failure below leaves no font of an earlier size or file behind.
    ttFont = nullptr;
    scale = designSheet->GetScale();
    // Written as a negation so that a NaN scale is caught along with zero and negative ones.
    if (!(scale > 0))
        scale = 1; // a sheet without a transform yet draws at design size
    // Infinite, NaN and too large sizes become the default. A negative finite size passes here and
    // ends as 1 pixel through the clamp below.
    const double points = std::isfinite(pointSize) && pointSize <= kMaxPointSize ? pointSize : kDefaultPointSize;
    // Pixels of the screen, not design units: 20 points at a scale of 1.5 give 30. The font itself
    // gets the whole part, so 22.5 loads as 22.
    pixelSize = std::clamp(scale * points, 1.0, kMaxTextPixelSize);
    inverseScale = 1 / scale;
    if (!fileOpens(fontPath))
        return false;
    // At 72 dots per inch a point is one pixel, which lets the pixel size be passed as points.
    ttFont = fontCache->Get(cp_path(fontPath.c_str()).c_str(), int(pixelSize), 72, " ", fallbackFontPath);
    if (!ttFont)
        return false;
    ttFont->SetSpriteSheet(glyphSheet);
    return true;
}

void EzText::LoadFont(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                      std::string* errors)
{
    // A missing argument leaves the present font, its path and the error string untouched.
    if (!defaultFontName || !fontDirectory || !fallbackFontPath || !fontCache)
        return;
    if (errors)
        errors->clear();
    // A localized name that differs from the font's by more than case is used as a path by itself;
    // otherwise the font's own name is looked up in the font folder.
    const std::string candidate = translator ? translator->GetLocalizedFilename(font.c_str()) : font;
    const std::string path = !equalIgnoringCase(candidate, font) ? candidate : inFolder(font.c_str(), fontDirectory);
    bool found = false;
    if (!font.empty() && ownFontsOnly && !isContainedPath(font.c_str())) {
        report(errors, "TEXT font - leaves the document's folder: ", font, "(switching to default/fallback font)\n");
    } else if (!font.empty()) {
        found = fileOpens(path);
        if (found)
            fontPath = path;
        else
            report(errors, "TEXT font - file not found: ", font, "(switching to default/fallback font)\n");
    }
    // An empty default name means there is none, and the choice goes straight to the fallback
    // path.
    bool byDefault = *defaultFontName != 0;
    if (!found && byDefault && ownFontsOnly && !isContainedPath(defaultFontName)) {
        report(errors, "TEXT default font - leaves the document's folder: ", defaultFontName,
               "(switching to fallback font)\n");
        byDefault = false;
    }
    if (!found)
        fontPath = byDefault ? inFolder(defaultFontName, fontDirectory) : std::string(fallbackFontPath);
    // Worked out before the next two lines overwrite what it reads. The same bad size is reported
    // once, not at every load; a good size in between makes it reported again.
    const bool sizeSaid = sizeReported && !differs(pointSize, reportedSize);
    sizeReported = !(std::isfinite(pointSize) && pointSize <= kMaxPointSize);
    reportedSize = pointSize;
    // A negative size gets here only as minus infinity, since finite negative ones count as
    // usable; plus infinity is worded as too large.
    if (sizeReported && !sizeSaid)
        report(errors,
               std::isnan(pointSize) ? "TEXT pointSize - not a number: "
               : pointSize < 0       ? "TEXT pointSize - infinite: "
                                     : ("TEXT pointSize - larger than " + sizeText(kMaxPointSize) + ": ").c_str(),
               sizeText(pointSize), ("(switching to the default size, " + sizeText(kDefaultPointSize) + ")\n").c_str());
    // Second chance: the chosen file may be absent or not be a font at all. The fallback file then
    // serves as the main face too, and only if that fails as well is the block left without a
    // font.
    if (!loadFontFile(fallbackFontPath)) {
        // A text without a font of its own names the default it tried.
        report(errors, "Error loading font file: ", found ? font : fontPath, "(switching to fallback font)\n");
        fontPath = fallbackFontPath;
        if (!loadFontFile(fallbackFontPath)) {
            // Without any font the block stays empty: it measures 0 and draws nothing.
            report(errors, "Error loading font file: ", fallbackFontPath, "(nothing of the text is drawn)\n");
            cp_log("EzText: no font could be loaded for \"%s\", not even %s\n", font.c_str(), fallbackFontPath);
            return;
        }
    }
    ttFont->CacheString(" ", false);
}

void EzText::BuildDisplayText()
{
    // A non-empty override replaces the text entirely and goes through the same translation.
    const std::string& source = overrideText.empty() ? text : overrideText;
    displayText = translator && translateTextFlag ? translator->TranslateMarkers(source.c_str()) : source;
    // Every byte that begins a code point is a letter laid out, glyph or not.
    size_t letters = 0;
    lettersRefused = false;
    for (size_t i = 0; i < displayText.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted, so the cut falls
        // between characters. With a limit of 2, "aéb" is cut at byte 3 and leaves "aé". Line
        // feeds count as letters too.
        if ((static_cast<unsigned char>(displayText[i]) & 0xC0) == 0x80 || letters++ < letterLimit)
            continue;
        displayText.resize(i);
        lettersRefused = true;
        break;
    }
    // Added after the cut, so the limit neither counts nor removes it.
    displayText += kEndOfText;
}

int EzText::StyleCopies(int style)
{
    return style == outline ? 4 : style == raised || style == sunken ? 1 : 0;
}

bool EzText::shapingChanged(bool fontToo) const
{
    const Snapshot& p = previousState;
    // Nothing saved yet counts as a change in either half.
    if (!p.shapingSaved)
        return true;
    // The caller asks about one half at a time: a new font or size needs a load, while the
    // properties below need only a new layout.
    if (fontToo)
        return font != p.font || differs(pointSize, p.pointSize);
    return differs(letterSpacing, p.letterSpacing) || differs(lineHeight, p.lineHeight) || lineHeightMode != p.lineHeightMode ||
           maximumLineCount != p.maximumLineCount;
}

bool EzText::Refresh(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                     std::string* errors)
{
    // A block that was never initialised, or was freed, has nothing to refresh. Otherwise the
    // answer is whether the layout was redone.
    if (!fontCache)
        return false;
    bool textChanged = false;
    bool result = false;
    // The resized flag is tested separately because the pixel size also depends on the sheet's
    // scale, which the snapshot does not hold.
    if (shapingChanged(true) || resized) {
        LoadFont(defaultFontName, fontDirectory, fallbackFontPath, errors);
        resized = false;
        // New fonts are attached to the sheet before their glyphs are uploaded from it.
        fontCache->AttachNewFonts(glyphSheet);
        fontCache->UploadNewFonts(glyphSheet);
        BuildDisplayText();
        // Set even if the string is the same, since the new font may not have its glyphs cached
        // yet.
        textChanged = true;
    } else {
        const Snapshot& p = previousState;
        if (text != p.text || overrideText != p.overrideText || translateTextFlag != p.translateTextFlag)
            BuildDisplayText();
        // The strings shown are compared, not their sources: a new text that translates to the
        // same string costs no layout. A string rebuilt by reshape since the last Refresh is
        // noticed here as well.
        if (displayText != p.displayText) {
            textChanged = true;
        } else if (shapingChanged(false)) {
            // The characters are the same, so their glyphs are cached already and only positions
            // and sizes are worked out again.
            Layout();
            result = true;
        }
    }
    if (textChanged) {
        // Glyphs are cached before the layout measures them, and uploaded this time.
        if (ttFont)
            ttFont->CacheString(displayText.c_str(), true);
        Layout();
        result = true;
    }
    saveShaping();
    return result;
}

void EzText::saveShaping()
{
    Snapshot& p = previousState;
    p.shapingSaved = true;
    p.displayText = displayText;
    p.font = font;
    p.letterSpacing = letterSpacing;
    p.lineHeight = lineHeight;
    p.lineHeightMode = lineHeightMode;
    p.maximumLineCount = maximumLineCount;
    p.overrideText = overrideText;
    p.pointSize = pointSize;
    p.text = text;
    p.translateTextFlag = translateTextFlag;
}

void EzText::saveGeometry()
{
    Snapshot& p = previousState;
    // Shaping and geometry are saved separately, each with its own flag; HasChanged answers true
    // until both have been saved.
    p.geometrySaved = true;
    p.x = x, p.y = y, p.width = width, p.height = height;
    p.textOffsetX = textOffsetX, p.textOffsetY = textOffsetY;
    p.tint = tint;
    p.cropFlag = cropFlag;
    p.color = color;
    p.colorFormattingFlag = colorFormattingFlag;
    p.elideFlag = elideFlag;
    p.fitMode = fitMode;
    p.horizontalAlignment = horizontalAlignment;
    p.overrideColor = overrideColor;
    p.style = style;
    p.styleColor = styleColor;
    p.styleMode = styleMode;
    p.styleSize = styleSize;
    p.styleXOffset = styleXOffset, p.styleYOffset = styleYOffset;
    p.verticalAlignment = verticalAlignment;
    p.wordWrapFlag = wordWrapFlag;
}

bool EzText::HasChanged() const
{
    const Snapshot& p = previousState;
    if (!p.shapingSaved || !p.geometrySaved)
        return true;
    // A new property that affects the picture needs an entry here and in the matching save
    // function: compared but not saved, it would look changed for good. Numbers go through differs
    // so that a NaN does not do the same.
    return differs(x, p.x) || differs(y, p.y) || differs(width, p.width) || differs(height, p.height) || differs(textOffsetX, p.textOffsetX) ||
           differs(textOffsetY, p.textOffsetY) || tint != p.tint || cropFlag != p.cropFlag ||
           color != p.color || colorFormattingFlag != p.colorFormattingFlag ||
           displayText != p.displayText || elideFlag != p.elideFlag || fitMode != p.fitMode || font != p.font ||
           horizontalAlignment != p.horizontalAlignment || differs(letterSpacing, p.letterSpacing) ||
           differs(lineHeight, p.lineHeight) || lineHeightMode != p.lineHeightMode ||
           maximumLineCount != p.maximumLineCount || overrideColor != p.overrideColor ||
           overrideText != p.overrideText || differs(pointSize, p.pointSize) || style != p.style ||
           styleColor != p.styleColor || styleMode != p.styleMode || differs(styleSize, p.styleSize) ||
           differs(styleXOffset, p.styleXOffset) || differs(styleYOffset, p.styleYOffset) || text != p.text ||
           translateTextFlag != p.translateTextFlag || verticalAlignment != p.verticalAlignment ||
           wordWrapFlag != p.wordWrapFlag;
}

int EzText::prepareFont()
{
    // The font may carry settings from another user, so it starts from a known state. Virtual
    // coordinates are switched off to make widths come out in the font's pixels; the caller has to
    // put the returned value back.
    ttFont->ResetDrawState();
    ttFont->SetColorCodes(colorFormattingFlag);
    const int virtualCoordinates = ttFont->GetVirtualCoordinates();
    ttFont->SetVirtualCoordinates(0);
    return virtualCoordinates;
}

double EzText::LineHeight()
{
    // A fixed height is in design units already and needs no font. Otherwise lineHeight is a
    // factor: a tallest character of 30 pixels at scale 1.5 with a factor of 1.2 gives 30 / 1.5 *
    // 1.2 = 24.
    if (lineHeightMode == fixed)
        return lineHeight;
    // The font's own pixels, whatever its coordinate setting: the scale to design units is ours.
    return ttFont ? ttFont->MaxCharacterHeight(true) * inverseScale * lineHeight : 0;
}

void EzText::Layout()
{
    // Cleared before the font is tested, so a block without one measures 0 and has no lines. The
    // box width and the wrap flag play no part here: the natural size is that of the unwrapped
    // lines.
    naturalWidth = naturalHeight = 0;
    lines.clear();
    if (!ttFont)
        return;
    const int virtualCoordinates = prepareFont();
    const double spacing = ttFont->GetExtraSpacing();
    // Letter spacing is given in design units but the font adds pixels: 2 units at scale 1.5
    // become 3.
    ttFont->SetExtraSpacing(letterSpacing * scale);
    const double pitch = LineHeight();
    size_t start = 0;
    while (start < displayText.size()) {
        const size_t feed = displayText.find('\n', start);
        // The line feed stays at the end of its line, so "ab\nc" splits into "ab\n" and "c" and
        // the lines joined give the string again.
        const size_t end = feed == std::string::npos ? displayText.size() : feed + 1;
        lines.push_back(displayText.substr(start, end - start));
        start = end;
    }
    // A negative limit is raised to 0, as the cast to size_t would otherwise turn it into a huge
    // count.
    if (maximumLineCount < int(lines.size()))
        lines.resize(size_t(std::max(0, maximumLineCount)));
    // The widest line decides, and only lines left after the cut are measured.
    for (const std::string& line : lines)
        naturalWidth = std::max(naturalWidth, ttFont->StringWidth(line.c_str()) * inverseScale);
    // Three lines at a pitch of 24 give a height of 72.
    naturalHeight = pitch * double(lines.size());
    ttFont->SetExtraSpacing(spacing);
    ttFont->SetVirtualCoordinates(virtualCoordinates);
}

void EzText::reshape(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                     std::string* errors)
{
    // Everything is redone without a comparison and the snapshot is not updated, so the next
    // Refresh still compares with the state before this call. Glyphs are cached here without being
    // uploaded.
    BuildDisplayText();
    LoadFont(defaultFontName, fontDirectory, fallbackFontPath, errors);
    if (ttFont)
        ttFont->CacheString(displayText.c_str(), false);
    Layout();
}

void EzText::OnRetranslate(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                           std::string* errors)
{
    // The font is loaded again along with the text because its file name can depend on the
    // language too.
    reshape(defaultFontName, fontDirectory, fallbackFontPath, errors);
    retranslated = true;
}

void EzText::OnResize(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                      std::string* errors)
{
    reshape(defaultFontName, fontDirectory, fallbackFontPath, errors);
    // Stays set until the next Refresh, which then loads the font again and attaches and uploads
    // its glyphs.
    resized = true;
}

void EzText::OnVisualDebugChanged(const Matrix4& objectToScreen)
{
    // Raised before the call so that it is already visible while the geometry is updated.
    visualDebugChanged = true;
    UpdateGeometry(false, objectToScreen);
}

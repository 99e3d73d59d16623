/*
 * Sets up and draws the pieces that online menu screens have in common, and keeps the local
 * player's colour in range. Callers give positions in design units; the fill and line helpers turn
 * them into pixels through the common sheet, and the frames, boxes and notes are built from those
 * two. The text fitters use a font as the caller left it, while labels, notes and headers first
 * call setUpViewFont. The chosen colour is kept in the engine store and a button's lock in the
 * button, so nothing is remembered here.
 */
#include "onlineViewCommon.h"

#include "common/art/commonSheets.h"
#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "game/view/gameViewArt.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "menus/menuCommon.h"
#include "platform/input/cp_input.h"
#include "art/GameFonts.h"
#include "scene/ViewButton.h"
#include "text/fonts/TTFont.h"
#include "text/views/TextEntryField.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr const char* kMiddleDot = "\xC2\xB7";
constexpr uint8_t kTankColours[10][3] = {{0, 0, 0},     {255, 255, 255}, {250, 0, 0},   {250, 140, 0},  {250, 250, 0},
                                         {100, 250, 0}, {0, 250, 250},   {50, 50, 250}, {140, 60, 250}, {250, 0, 250}};

bool isBlank(char c)
{
    // Plain comparisons also hold for the bytes of UTF-8 letters, which are negative where char is
    // signed; std::isspace is undefined for those.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void drawScaled(AFont& font, double scale, int x, int y, const char* text)
{
    font.SetTransform(0, scale, scale, font.GetAlpha());
    font.Draw(x, y, text);
    // The scale goes back to 1 because the font is shared: the next text drawn with it would
    // otherwise keep this size. The alpha is passed through unchanged both times.
    font.SetTransform(0, 1, 1, font.GetAlpha());
}

} // namespace

const char* const kRefusedInEmail = " {}#$&?!~|%[]/\\();:'\",<>";
const char* const kRefusedInLogIn = "{}#$&?!~|%[]/\\();:'\",<>";
const char* const kRefusedInUsername = "[]{}/\\.`~!@#$%^&*()-_=+|;:'\",<>?";

int clampTankColour(int colour)
{
    // Codes 0 and 1, black and white, are not for players, so a stored 0 counts as 2.
    return std::clamp(colour, 2, 9);
}

int clampRecordColour(int colour)
{
    return std::clamp(colour, 1, 9);
}

int localOnlineColour()
{
    return clampTankColour(getCommonEngineStore().GetInt(kOnlineColourKey));
}

int cycleLocalOnlineColour()
{
    const int stored = getCommonEngineStore().GetInt(kOnlineColourKey);
    // The step starts from the colour that localOnlineColour shows, not from the raw value: a
    // stored 0 shows as 2, so the next is 3, and a stored 12 shows as 9, so the next is 2.
    const int next = stored < 3 ? 3 : stored > 8 ? 2 : stored + 1;
    getCommonEngineStore().SetInt(kOnlineColourKey, next, true);
    return next;
}

void tankColourOf(int code, double& r, double& g, double& b)
{
    const uint8_t* c = kTankColours[std::clamp(code, 0, 9)];
    r = c[0] / 255.0;
    g = c[1] / 255.0;
    b = c[2] / 255.0;
}

// For two spaces, "Bob" and one space, first is 2 and last is 5, which gives two dots, the name
// and one dot. Spaces inside the name stay, a name of blanks only becomes one dot for each, and an
// empty name stays empty.
std::string markNameSpaces(const std::string& name)
{
    size_t first = 0;
    while (first < name.size() && isBlank(name[first]))
        ++first;
    if (first == name.size()) {
        std::string marked;
        for (size_t i = 0; i < name.size(); ++i)
            marked += kMiddleDot;
        return marked;
    }
    size_t last = name.size();
    while (last > first && isBlank(name[last - 1]))
        --last;
    std::string marked;
    for (size_t i = 0; i < first; ++i)
        marked += kMiddleDot;
    marked += name.substr(first, last - first);
    for (size_t i = last; i < name.size(); ++i)
        marked += kMiddleDot;
    return marked;
}

void formatFittedText(AFont& font, double maxWidth, int x, int y, const char* format, ...)
{
    char text[AFont::kTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const double width = font.StringWidth(text);
    double scale = 1.0;
    // The width is measured once and multiplied by each scale: 300 units into 200 fails at 0.7
    // (210) and fits at 0.6 (180). The limit 0.55 lies between two steps, so rounding in the
    // repeated subtraction cannot add or lose one. Text that is too wide even at 0.5 runs past
    // maxWidth.
    while (scale > 0.55 && width * scale > maxWidth)
        scale -= 0.1;
    drawScaled(font, std::max(scale, 0.5), x, y, text);
}

void drawFittedUserName(AFont& font, double maxWidth, int x, int y, const std::string& name, int colour)
{
    std::string text = name.substr(0, 16);
    // The colour code goes in front after the cut, so it takes none of the 16 places; colour 5
    // turns "Bob" into "^5Bob".
    if (colour >= 0)
        text = "^" + std::to_string(colour) + text;
    const double width = font.StringWidth(text.c_str());
    double scale = 1.05;
    while (scale > 0.6 && width * scale > maxWidth)
        scale -= 0.05;
    // Rounding can let the loop take one step below 0.6; the maximum brings that back.
    drawScaled(font, std::max(scale, 0.6), x, y, text.c_str());
}

void setButtonLocked(ViewButton& button, bool locked)
{
    button.SetPassive(locked ? 1 : 0);
    const double shade = locked ? 0.5 : 1.0;
    button.SetImageParams(0, 1, 1, shade, shade, shade, 1);
}

bool isButtonLocked(const ViewButton& button)
{
    return button.IsPassive();
}

void initOnlineButton(ViewButton& button, const char* image, int x, int y, int margin, int bottomMargin)
{
    initViewButton(button, viewArt(image), x, y, margin, bottomMargin);
}

void initBackButton(ViewButton& button)
{
    initOnlineButton(button, "backarrow", 48, visibleDesignBottom() - 62, 23, 0);
}

void fillDesignRect(double x1, double y1, double x2, double y2, double r, double g, double b, double a)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    // Each corner is converted and cut to whole pixels by itself, so two rectangles that share a
    // design edge also share its pixel.
    cp_3d_fillRect(int(sheet.ToScreenX(x1)), int(sheet.ToScreenY(y1)), int(sheet.ToScreenX(x2)),
                   int(sheet.ToScreenY(y2)), r, g, b, a);
}

void drawDesignLine(double x1, double y1, double x2, double y2, double r, double g, double b, double a)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_drawLine(int(sheet.ToScreenX(x1)), int(sheet.ToScreenY(y1)), int(sheet.ToScreenX(x2)),
                   int(sheet.ToScreenY(y2)), r, g, b, a);
}

void drawTitledFrame(double x1, double y1, double x2, double y2, double gapLeft, double gapRight, double fillAlpha)
{
    if (fillAlpha > 0)
        fillDesignRect(x1, y1, x2, y2, 0, 0, 0, fillAlpha);
    // The top edge is drawn as two pieces around the gap. Equal gap ends close it, and gap ends
    // outside x1 to x2 would draw lines beyond the frame.
    drawDesignLine(x1, y1, gapLeft, y1, 1, 1, 1, 1);
    drawDesignLine(gapRight, y1, x2, y1, 1, 1, 1, 1);
    drawDesignLine(x2, y1, x2, y2, 1, 1, 1, 1);
    drawDesignLine(x2, y2, x1, y2, 1, 1, 1, 1);
    drawDesignLine(x1, y2, x1, y1, 1, 1, 1, 1);
}

double lineHeight(AFont& font)
{
    return font.StringHeight("M");
}

void setUpViewFont(AFont& font, int justification)
{
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(justification);
}

void drawTextCentredOn(AFont& font, int x, double y, const char* text)
{
    font.Draw(x, int(y - lineHeight(font) / 2), text);
}

void initOnlineField(TextEntryField& field, int maxLength, int x1, int y1, int x2, int y2, const char* refused,
                     const char* placeholder)
{
    field.Init(&getCommonNativeSheet(), &getGameFonts().font16, maxLength, '1', x1, y1, x2, y2);
    field.SetMargins(8, 8);
    field.SetBoxColor(255, 255, 255, 255);
    field.SetFillColor(0, 0, 0, 160);
    if (refused)
        field.RejectCharacters(refused);
    field.SetPlaceholder(placeholder, 0.25);
    // Clearing the text and the focus lets a field that is set up again start empty.
    field.ClearText();
    field.SetFocus(false);
}

void drawFieldLabel(int boxLeft, int boxTop, const char* label)
{
    AFont& font = getGameFonts().font13;
    setUpViewFont(font, 0);
    font.Draw(boxLeft + 2, int(boxTop - 2 - font.MaxCharacterHeight(false)), label);
}

void drawCaseSensitiveNote(double x1, double y1, double x2, double y2)
{
    fillDesignRect(x1, y1, x2, y2, 0, 0, 0, 48 / 255.0);
    // The fill is already drawn, so the frame gets alpha 0; a second fill would darken the box.
    // Both gap ends at x1 leave the top edge unbroken.
    drawTitledFrame(x1, y1, x2, y2, x1, x1, 0);
    AFont& font = getGameFonts().font11;
    setUpViewFont(font, 2);
    const int centre = int((x1 + x2) / 2);
    font.Draw(centre, int(y1 + 5), "Names, emails & passwords");
    font.Draw(centre, int(y1 + 23), "are case sensitive");
}

void drawViewHeader(const char* title, Image* icon, double iconScale, int x, int y)
{
    AFont& font = getGameFonts().font20;
    setUpViewFont(font, 2);
    drawTextCentredOn(font, x, y, title);
    if (icon) {
        // With a title 200 wide centred on 400, left is 300; an icon 64 wide at scale 0.5 is then
        // drawn at 300 - 16 - 6 = 278.
        const double left = x - font.StringWidth(title) / 2;
        icon->Draw(left - designWidthOf(icon) * iconScale / 2 - 6, y, 0, iconScale, iconScale, 1, 1, 1, 1);
    }
}

void drawCaptionedBox(double x1, double y1, double x2, double y2, int captionLeft, const char* caption)
{
    AFont& small = getGameFonts().font11;
    setUpViewFont(small, 0);
    const double width = small.StringWidth(caption);
    // The frame comes before the caption because its fill would otherwise cover the text.
    drawTitledFrame(x1, y1, x2, y2, captionLeft, captionLeft + width, 48 / 255.0);
    drawTextCentredOn(small, captionLeft, y1, caption);
}

bool isKeyboardRectEmpty()
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cp_getKeyboardRect(&x0, &y0, &x1, &y1);
    return x1 <= x0 || y1 <= y0;
}

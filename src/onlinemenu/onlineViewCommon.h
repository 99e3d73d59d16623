// What the online menu's hand-drawn views share: the player colours, names with visible outer
// spaces, fitted texts, locked buttons, the back button and the titled frames. Positions are
// design units of the 800 x 480 menu sheet. Game thread only.
#pragma once

#include <string>

class AFont;
class Image;
class TextEntryField;
class ViewButton;

// The characters the account forms refuse: in e-mail addresses, in the log-in field (the
// e-mail set without the space) and in user names.
extern const char* const kRefusedInEmail;
extern const char* const kRefusedInLogIn;
extern const char* const kRefusedInUsername;

// The engine setting of the local player's colour in Internet matches.
constexpr const char* kOnlineColourKey = "game.onlineColor";
// What a list of friends shows while the friends are being fetched.
constexpr const char* kLoadingFriends = "Loading friends, please wait...";

// Tank colours a player may choose: below 3 gives 2, above 8 gives 9.
int clampTankColour(int colour);
// A colour read from a match record: below 2 gives 1, above 9 gives 9.
int clampRecordColour(int colour);
// The local player's colour: the engine setting "game.onlineColor", clamped to 2..9.
int localOnlineColour();
// The next colour of the cycle 2, 3, ..., 9, 2, stored in "game.onlineColor" at once.
int cycleLocalOnlineColour();
// The RGB bytes of a colour code 0..9 (0 black, 1 white, 2 red ... 9 magenta).
void tankColourOf(int code, double& r, double& g, double& b);

// White space before the first and after the last other character becomes middle dots, so
// that names which begin or end in spaces show where they do.
std::string markNameSpaces(const std::string& name);

// Draws the formatted text at the first of the scales 1.0, 0.9, ... 0.5 at which it fits the
// width (0.5 at the least), with the font's justification; y is the top of the text.
void formatFittedText(AFont& font, double maxWidth, int x, int y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The logged-in user's name (its first 16 characters) at the largest scale of 1.05, 1.00,
// 0.95 ... that fits the width, 0.6 at the least; with the colour code when given (>= 0).
void drawFittedUserName(AFont& font, double maxWidth, int x, int y, const std::string& name, int colour);

// A button that stays visible but ignores the pointer, drawn at half brightness; unlocking
// brings back its full colour.
void setButtonLocked(ViewButton& button, bool locked);
bool isButtonLocked(const ViewButton& button);
// A button centred on (x, y), hit by its picture widened by the margin (the extra margin
// below), pressed with the halo.
void initOnlineButton(ViewButton& button, const char* image, int x, int y, int margin, int bottomMargin);
// The back button of a full-screen view: 62 units above the bottom of the visible area.
void initBackButton(ViewButton& button);

// Fills and outlines in design units.
void fillDesignRect(double x1, double y1, double x2, double y2, double r, double g, double b, double a);
void drawDesignLine(double x1, double y1, double x2, double y2, double r, double g, double b, double a);
// A frame of white lines whose top edge breaks between gapLeft and gapRight (where a caption
// sits), over a black fill of the given alpha (0: no fill).
void drawTitledFrame(double x1, double y1, double x2, double y2, double gapLeft, double gapRight, double fillAlpha);
// The height of a text line of the font, in design units.
double lineHeight(AFont& font);

// A font reset for a view's text: colour codes on, the justification (0 left, 1 right, 2
// centred).
void setUpViewFont(AFont& font, int justification);
// Text whose middle lies on y.
void drawTextCentredOn(AFont& font, int x, double y, const char* text);
// An account form's field: the 16-point font, a white box, no focus, the grey placeholder.
void initOnlineField(TextEntryField& field, int maxLength, int x1, int y1, int x2, int y2, const char* refused,
                     const char* placeholder);
// A field's label in the 13-point font, 2 units right of the box's left edge, ending 2 units
// above its top.
void drawFieldLabel(int boxLeft, int boxTop, const char* label);
// The info box of the account forms: "Names, emails & passwords" / "are case sensitive".
void drawCaseSensitiveNote(double x1, double y1, double x2, double y2);
// A view's title in the 20-point font centred at (x, y), with its icon at the scale left of it.
void drawViewHeader(const char* title, Image* icon, double iconScale, int x, int y);
// A frame over a black fill of alpha 48/255 whose top edge breaks for the caption, which sits
// on the edge in the 11-point font from captionLeft on (the caption's own spaces pad it).
void drawCaptionedBox(double x1, double y1, double x2, double y2, int captionLeft, const char* caption);
// Whether the platform's on-screen keyboard takes no part of the screen (a desktop's never does).
bool isKeyboardRectEmpty();

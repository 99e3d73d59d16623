// A single-line text entry of the hand-built views (login forms, name dialogs): a box with an
// optional fill and border, a byte string edited through the platform's stream of typed key
// codes, a blinking underline caret, horizontal scrolling, a password display that briefly
// shows the last typed character, a placeholder while empty, refused characters and a most
// length. The view calls Update once per frame and Draw once per draw.
//
// The box is in the design space of a sprite sheet (none: screen pixels). The text is one byte
// per character; advances come from the font's CharacterSpaceWidth. An update takes every
// typed character that waits, so that nothing typed is left waiting when the typing ends or the
// view reads the text. Game thread only.
#pragma once

#include "graphics/raster/ClipRect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AFont;
class SpriteSheet;

class TextEntryField {
public:
    enum CaseMode : int { asTyped = 0, upperCase = 1, lowerCase = 2 };
    using TextHandler = std::function<void(const char* text, int code)>;
    using KeyHandler = std::function<void(int code)>;
    using FocusHandler = std::function<void(bool focused)>;

    // The caret's blink half-period, and how long the last typed character stays readable in
    // password display (two blinks).
    static constexpr double kBlinkPeriod = 0.4;

    // A field is on the list of password fields (passwordFields.h) while it exists.
    TextEntryField();
    ~TextEntryField();
    TextEntryField(const TextEntryField&) = delete;
    TextEntryField& operator=(const TextEntryField&) = delete;
    TextEntryField& operator=(TextEntryField&&) = default;

    // Releases the buffers and zeroes every field.
    void Free();
    // An enabled, focused, empty field of the box (inclusive corners); pending typed
    // characters are discarded.
    void Init(SpriteSheet* transformSheet, AFont* textFont, int maxLength, char colorCode, int x1, int y1, int x2,
              int y2);
    void SetRect(int x1, int y1, int x2, int y2);
    void SetMargins(int marginX, int marginY);
    void SetBoxColor(int r, int g, int b, int a);
    void SetFillColor(int r, int g, int b, int a);
    void SetColorCode(char c) { colorCode = c; }
    // Marks every byte of the string as refused (marks add up).
    void RejectCharacters(const char* characters);
    void SetPlaceholder(const char* text, double alpha);
    void SetPassword(bool on) { password = on; }
    void SetCaseMode(int mode) { caseMode = mode; }
    void SetManageKeyboard(bool on) { manageKeyboard = on; }
    void SetFocusCallback(FocusHandler handler) { onFocus = std::move(handler); }
    void SetEnterCallback(TextHandler handler) { onEnter = std::move(handler); }
    void SetKeyCallback(KeyHandler handler) { onKey = std::move(handler); }
    void SetDrawOnChangeOnly(bool on) { drawOnChangeOnly = on ? 1 : 0; }
    // A disabled field neither reads input nor draws; enabling it discards what was typed
    // meanwhile.
    void SetActive(bool on);
    bool IsActive() const { return enabled != 0; }
    // A field whose pointer is locked never counts the pointer as inside and drops its focus at
    // every update.
    void SetPointerLocked(bool on) { pointerLocked = on; }

    // At most the most length of bytes; the caret goes to the end. Refusals are not applied.
    void SetText(const char* text);
    void ClearText();
    const char* GetText() const { return textBuffer.empty() ? "" : textBuffer.data(); }
    int GetLength() const { return length; }
    ClipRect GetRect() const { return box; }
    // An index outside 0..length puts the caret at the end.
    void SetCaret(int index);
    int GetCaret() const { return caret; }
    double GetScroll() const { return scroll; }

    void SetFocus(bool on);
    // Focus comes with a tap inside the box and goes with a press outside it, which first takes
    // the characters typed before that press, or with SetFocus(false).
    bool HasFocus() const { return focused; }
    // These three hold for the update in which the event happened.
    bool FocusGained() const { return focusGained; }
    bool EnterPressed() const { return enterPressed; }
    bool Changed() const { return changed; }
    bool IsCaretVisible() const { return caretVisible; }
    // The text as drawn: the masked form in password display.
    std::string ShownText() const;

    void Update(double dt);
    void Draw();
    // Fill, border and text.
    void DrawBody();

    // The character a typing key stands for, before Shift: letters lower case, digits and the
    // punctuation keys as they are.
    static int KeyToChar(int key);
    // The character of a key with Shift held on a US keyboard; 0 for keys without one.
    static int ShiftChar(int c);

private:
    void applyMargins();
    void restartBlink();
    void takeFocus();
    void moveCaretToPointer(int pointerX);
    void handleKey(int code);
    // Takes that many typed characters from the queue, oldest first.
    void takeKeys(int count);
    void insert(int c);
    void removeAt(int index);
    double advance(int c) const;
    // The width of the caret and its offset from the text's start, as scrolling and drawing
    // place it.
    double caretWidth() const;
    double caretOffset() const;
    void scrollToCaret();
    double toScreenX(double x) const;
    double toScreenY(double y) const;

    int drawOnChangeOnly = 0;
    SpriteSheet* transformSheet = nullptr;
    AFont* textFont = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    ClipRect box{0, 0, 0, 0};
    int enabled = 0, drawnEnabled = 0;
    ClipRect borderRect{0, 0, 0, 0};
    ClipRect clipRect{0, 0, 0, 0};
    int marginX = 0, marginY = 0;
    ClipRect textRect{0, 0, 0, 0};
    int lineHeightPx = 0;
    uint8_t borderColor[4] = {};
    uint8_t fillColor[4] = {};
    char colorCode = 0;
    bool dirty = false;
    bool focused = false;
    uint8_t caretColor[4] = {};
    bool caretVisible = false;
    double blinkPeriod = 0;
    double blinkTimer = 0;
    int endCaretWidth = 0;
    int caretHeight = 0, caretRaise = 0;
    int caret = 0;
    TextHandler onEnter;
    KeyHandler onKey;
    FocusHandler onFocus;
    bool enterPressed = false, changed = false, focusGained = false, manageKeyboard = false;
    int maxLength = 0, length = 0;
    std::vector<char> textBuffer;
    double scroll = 0;
    bool pressedInside = false;
    // The button as the last update saw it: a press that begins outside the box ends the focus.
    bool buttonWasDown = false;
    bool rejected[256] = {};
    bool pointerLocked = false;
    int caseMode = asTyped;
    char passwordChar = 0;
    double revealTime = 0;
    double revealTimer = 0;
    bool revealLast = false, password = false;
    std::string placeholder;
    double placeholderAlpha = 0;
};

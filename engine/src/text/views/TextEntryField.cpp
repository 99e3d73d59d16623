/*
 * Edits a zero-terminated byte buffer with a caret and a horizontal scroll from pointer presses
 * and queued key codes. Update settles focus from the pointer first, then passes waiting keys to
 * handleKey, which changes the buffer, scrolls the caret into view and runs the key callback, and
 * last it advances the blink and reveal timers. Draw paints the body through the font and lays the
 * caret over it, both placed from the same scroll value. Init has to come before the other
 * setters, because it clears callbacks, margins, refused characters and display modes. The bytes
 * from length to the end of the buffer stay zero, and insert relies on that.
 */
#include "TextEntryField.h"

#include "platform/cp_app.h"
#include "text/fonts/AFont.h"
#include "text/layout/passwordFields.h"

#include "core/math/rects.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxPlaceholderBytes = 254;

// These codes equal the ASCII value of the unshifted key, with letters in upper case, so a code
// accepted here can go straight to KeyToChar.
bool isTypingKey(int code)
{
    return code == 32 || code == 39 || (code >= 44 && code <= 57) || code == 59 || code == 61 ||
           (code >= 65 && code <= 93) || code == 96;
}

bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The time left after taking whole periods off while it exceeds one period, and whether an
// odd number of periods was taken.
bool takePeriods(double& timer, double period)
{
    // A zero or negative period returns here, which also keeps the division below from dividing by
    // zero.
    if (!(timer > period) || !(period > 0))
        return false;
    // With a timer of 1.0 and a period of 0.4 this is ceil(2.5) - 1 = 2, leaving 0.2 and answering
    // false; a timer of 0.5 takes one period, leaves 0.1 and answers true. A timer at an exact
    // multiple keeps one whole period.
    const double periods = std::ceil(timer / period) - 1;
    timer -= periods * period;
    return std::fmod(periods, 2) != 0;
}

void fill(int x1, int y1, int x2, int y2, const uint8_t* rgba)
{
    cp_3d_fillRect(x1, y1, x2, y2, rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0);
}

} // namespace

int TextEntryField::KeyToChar(int key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return cp_translateKey(key, 0);
    return key;
}

int TextEntryField::ShiftChar(int c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c == ' ')
        return ' ';
    if (c < 0 || c >= 128)
        return 0;
    // The keyboard's shifted punctuation; any other character has no shifted form here.
    const int shifted = cp_translateKey(c, CP_MOD_SHIFT);
    // A translation equal to the plain upper-case form counts as no shifted form, and the
    // resulting 0 fails the c > 0 test in handleKey, so nothing is inserted.
    return shifted != std::toupper(c) ? shifted : 0;
}

TextEntryField::TextEntryField()
{
    // The list holds this object's address and asks the function at the time of the query, so
    // later changes of focus or password mode need no new registration.
    addPasswordField(this, [](const void* field) {
        const auto* f = static_cast<const TextEntryField*>(field);
        return f->focused && f->password;
    });
}

TextEntryField::~TextEntryField()
{
    removePasswordField(this);
}

// Move assignment from a fresh field resets the members one by one, callbacks included. The
// temporary registers and removes its own address, so this object's entry in the password list
// stays.
void TextEntryField::Free()
{
    *this = TextEntryField();
}

void TextEntryField::Init(SpriteSheet* sheet, AFont* fieldFont, int mostBytes, char code, int x1, int y1, int x2,
                          int y2)
{
    Free();
    transformSheet = sheet;
    textFont = fieldFont;
    enabled = drawnEnabled = 1;
    borderColor[0] = borderColor[1] = borderColor[2] = borderColor[3] = 255;
    fillColor[3] = 255;
    colorCode = code;
    dirty = true;
    focused = true;
    caretColor[0] = caretColor[1] = 255;
    caretColor[3] = 200;
    blinkPeriod = kBlinkPeriod;
    caretHeight = 2;
    maxLength = std::max(0, mostBytes);
    // One byte more than the longest text, so that a full field still ends in a zero.
    textBuffer.assign(size_t(maxLength) + 1, 0);
    passwordChar = '*';
    revealTime = 2 * blinkPeriod;
    if (textFont) {
        textFont->ResetDrawState();
        marginX = marginY = int(textFont->MaxCharacterHeight(false) * 0.5);
        lineHeightPx = int(textFont->MaxCharacterHeight(false));
        // The caret at the end of the text has no character to take its width from. The first of
        // these whose advance is at least 1 after truncation supplies it.
        for (int c : {'A', 'a', ' '}) {
            endCaretWidth = int(textFont->CharacterSpaceWidth(c));
            if (endCaretWidth > 0)
                break;
        }
    }
    // This must follow the margins above, since the text rectangle is computed from them.
    SetRect(x1, y1, x2, y2);
    // The press that opened the field's view is no press outside it.
    buttonWasDown = cp_inputGetMouseButton();
    cp_inputFlushChars();
}

void TextEntryField::SetRect(int x1, int y1, int x2, int y2)
{
    x = x1, y = y1;
    // The corners are inclusive: x1 = 10 and x2 = 109 give a width of 100.
    width = x2 - x1 + 1;
    height = y2 - y1 + 1;
    box = {x1, y1, x2, y2};
    borderRect = box;
    clipRect = {x1 + 1, y1 + 1, x2 - 1, y2 - 1};
    applyMargins();
}

void TextEntryField::applyMargins()
{
    textRect = {borderRect.x1 + marginX, borderRect.y1 + marginY, borderRect.x2 - marginX, borderRect.y2 - marginY};
}

void TextEntryField::SetMargins(int newMarginX, int newMarginY)
{
    marginX = newMarginX;
    marginY = newMarginY;
    applyMargins();
    dirty = true;
}

void TextEntryField::SetBoxColor(int r, int g, int b, int a)
{
    const uint8_t rgba[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    std::memcpy(borderColor, rgba, 4);
    dirty = true;
}

void TextEntryField::SetFillColor(int r, int g, int b, int a)
{
    const uint8_t rgba[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    std::memcpy(fillColor, rgba, 4);
    dirty = true;
}

void TextEntryField::RejectCharacters(const char* characters)
{
    for (const char* p = characters; p && *p; ++p)
        rejected[static_cast<unsigned char>(*p)] = true;
}

void TextEntryField::SetPlaceholder(const char* text, double alpha)
{
    // A null text gives an empty placeholder, and a longer one is cut to the byte limit.
    placeholder.assign(text ? text : "", 0, text ? std::min(std::strlen(text), size_t(kMaxPlaceholderBytes)) : 0);
    placeholderAlpha = alpha;
}

void TextEntryField::SetActive(bool on)
{
    if (!enabled && on)
        cp_inputFlushChars();
    enabled = on ? 1 : 0;
}

void TextEntryField::SetText(const char* text)
{
    // The buffer has no bytes until Init has run, and again after Free, so there is no room for
    // even a terminator.
    if (textBuffer.empty())
        return;
    std::fill(textBuffer.begin(), textBuffer.end(), 0);
    const size_t n = text ? std::min(std::strlen(text), size_t(maxLength)) : 0;
    std::memcpy(textBuffer.data(), text, n);
    length = caret = int(n);
    dirty = true;
}

void TextEntryField::ClearText()
{
    std::fill(textBuffer.begin(), textBuffer.end(), 0);
    length = caret = 0;
    dirty = true;
}

void TextEntryField::SetCaret(int index)
{
    caret = index >= 0 && index <= length ? index : length;
    scrollToCaret();
}

void TextEntryField::restartBlink()
{
    blinkTimer = 0;
    caretVisible = true;
}

void TextEntryField::SetFocus(bool on)
{
    // Blink and keyboard react to a change of focus, while the callback below runs on every call,
    // even when the focus stays as it was.
    if (on != focused) {
        restartBlink();
        if (manageKeyboard)
            cp_showKeyboard(on);
    }
    focused = on;
    if (onFocus)
        onFocus(on);
}

double TextEntryField::advance(int c) const
{
    // The mask turns a negative char, a byte above 127, into its value from 128 to 255.
    return textFont ? textFont->CharacterSpaceWidth(c & 0xFF) : 0;
}

double TextEntryField::caretWidth() const
{
    // Inside the text the caret is as wide as the character it stands under; at the end textBuffer
    // holds the terminator, so the stored width is used.
    if (caret == length)
        return endCaretWidth;
    return advance(password ? passwordChar : textBuffer[size_t(caret)]);
}

double TextEntryField::caretOffset() const
{
    // In password display the caret always stands after the last mask character.
    if (password)
        return advance(passwordChar) * length;
    double offset = 0;
    for (int i = 0; i < caret; ++i)
        offset += advance(textBuffer[size_t(i)]);
    return offset;
}

void TextEntryField::scrollToCaret()
{
    const double w = caretWidth();
    const double o = caretOffset();
    const double visible = textRect.x2 - textRect.x1 + 1;
    // Scrolls just far enough to show the caret. With 100 units visible, scroll 0, a caret offset
    // of 130 and a width of 10, the second case gives 130 + 10 - 100 = 40.
    if (o < scroll)
        scroll = w > visible ? o + w - visible : o;
    else if (o + w > scroll + visible)
        scroll = o + w - visible;
}

std::string TextEntryField::ShownText() const
{
    if (!password)
        return GetText();
    std::string shown(size_t(length), passwordChar);
    if (revealLast && length > 0)
        shown.back() = textBuffer[size_t(length) - 1];
    return shown;
}

void TextEntryField::takeFocus()
{
    focused = true;
    if (onFocus)
        onFocus(true);
    focusGained = true;
    if (manageKeyboard)
        cp_showKeyboard(true);
    // Keys typed before the field had focus are dropped here, before Update reaches its own
    // takeKeys call.
    cp_inputFlushChars();
    restartBlink();
    scrollToCaret();
}

void TextEntryField::moveCaretToPointer(int pointerX)
{
    double left = textRect.x1 - int(scroll);
    for (int i = 0; i < length; ++i) {
        const double right = left + advance(password ? passwordChar : textBuffer[size_t(i)]);
        // The first match wins, so a shared edge belongs to the left character. With text starting
        // at 20, no scroll and advances of 10, a pointer at 30 gives caret 0 and one at 31 gives
        // caret 1.
        if (pointerX >= left && pointerX <= int(right)) {
            caret = i;
            restartBlink();
            return;
        }
        left = right;
    }
    caret = pointerX > textRect.x1 ? length : 0;
    restartBlink();
}

void TextEntryField::insert(int c)
{
    // The caller must have checked length < maxLength. The terminator is not moved, because the
    // byte after the new end is already zero. Typing x at caret 1 of "abc" moves two bytes and
    // gives "axbc".
    std::memmove(&textBuffer[size_t(caret) + 1], &textBuffer[size_t(caret)], size_t(length - caret));
    textBuffer[size_t(caret)] = char(c);
    ++length;
    ++caret;
    revealLast = true;
    revealTimer = 0;
}

void TextEntryField::removeAt(int index)
{
    // The count takes in the terminator: removing index 1 of "abc" moves the c and the zero,
    // giving "ac". The index must be below length.
    std::memmove(&textBuffer[size_t(index)], &textBuffer[size_t(index) + 1], size_t(length - index));
    --length;
    revealLast = false;
    revealTimer = revealTime;
}

void TextEntryField::handleKey(int code)
{
    restartBlink();
    int reported = code;
    if (isTypingKey(code)) {
        int c = KeyToChar(code);
        const bool shiftHeld = cp_inputGetKeyDown(CP_KEY_SHIFT);
        bool shifted = false;
        // Upper case shifts letters whether or not Shift is held, and lower case ignores Shift for
        // letters; in both modes digits and punctuation still follow the key.
        switch (caseMode) {
        case asTyped: shifted = shiftHeld; break;
        case upperCase: shifted = isLetter(c) || shiftHeld; break;
        case lowerCase: shifted = !isLetter(c) && shiftHeld; break;
        default: break;
        }
        if (shifted)
            c = ShiftChar(c);
        // The key callback receives the resulting character even when the test below refuses it;
        // other keys are reported by their code.
        reported = c;
        const bool hasGlyph = textFont && int(textFont->CharacterWidth(c)) >= 1;
        if (c > 0 && c < 256 && !rejected[c] && hasGlyph && length < maxLength)
            insert(c);
    } else if (code == CP_KEY_BACKSPACE) {
        if (caret >= 1 && length >= 1) {
            // Scrolling back by the removed width keeps the caret in place on screen while hidden
            // text remains on the left. With scroll 40 and a width of 10, the offset falls from
            // 130 to 120 and the scroll to 30, so the caret stays at 90. The width must be read
            // before the byte is removed.
            scroll = std::max(0.0, scroll - advance(textBuffer[size_t(caret) - 1]));
            --caret;
            removeAt(caret);
        }
    } else if (code == CP_KEY_RETURN) {
        if (onEnter)
            onEnter(GetText(), CP_KEY_RETURN);
        enterPressed = true;
    } else if (code == CP_KEY_LEFT) {
        caret = std::max(0, caret - 1);
    } else if (code == CP_KEY_RIGHT) {
        caret = std::min(length, caret + 1);
    } else if (code == CP_KEY_DELETE) {
        if (caret < length)
            removeAt(caret);
    }
    scrollToCaret();
    if (onKey)
        onKey(reported);
    // Set for every key handled, including caret movements and refused characters.
    changed = true;
    dirty = true;
}

void TextEntryField::takeKeys(int count)
{
    // A key's callback may end the typing: what follows is no longer the field's.
    for (; count > 0 && focused; --count) {
        // Codes outside 1 to 255 are taken from the queue and ignored, and they still use up the
        // count.
        const int code = cp_inputGetChar();
        if (code >= 1 && code <= 255)
            handleKey(code);
    }
}

void TextEntryField::Update(double dt)
{
    cp_assertGameThread("TextEntryField::Update");
    if (!enabled)
        return;
    CP_INPUT_POS raw{0, 0};
    cp_inputGetMousePos(&raw);
    IntPoint p{raw.x, raw.y};
    if (transformSheet)
        p = transformSheet->ToDesignPoint(p);
    enterPressed = changed = focusGained = false;
    const bool inside = !pointerLocked && p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
    const bool buttonDown = cp_inputGetMouseButton();
    // The comparison needs the previous update's button, so it comes before buttonWasDown is
    // overwritten.
    const bool pressedNow = buttonDown && !buttonWasDown;
    buttonWasDown = buttonDown;
    if (!inside) {
        pressedInside = false;
        // The flag is cleared directly here, so neither the focus callback nor the keyboard call
        // runs.
        if (pointerLocked)
            focused = false;
        else if (focused && pressedNow) {
            // A press anywhere else (another widget, a button, the empty screen) ends the
            // typing, so the keys act on the screen again at once; what was typed before it is
            // the field's all the same.
            takeKeys(cp_inputGetCharsBeforePress());
            SetFocus(false);
        }
    } else if (buttonDown) {
        // A tap takes effect on release. Leaving the box with the button held clears this mark, so
        // a release outside does nothing. The first tap gives focus, and a later one moves the
        // caret.
        pressedInside = true;
    } else if (pressedInside) {
        if (!focused)
            takeFocus();
        else
            moveCaretToPointer(p.x);
        pressedInside = false;
    }

    // The focus is tested again because the pointer handling above may have just given or ended
    // it.
    if (focused)
        takeKeys(cp_inputGetCharCount());
    if (focused && manageKeyboard && cp_getKeyboardState() != 1) {
        restartBlink();
        cp_showKeyboard(false);
        focused = false;
        if (onFocus)
            onFocus(false);
    }
    blinkTimer += dt;
    // After a long frame an even number of elapsed periods leaves the caret as it was.
    if (takePeriods(blinkTimer, blinkPeriod))
        caretVisible = !caretVisible;
    if (password) {
        revealTimer += dt;
        if (revealTimer > revealTime) {
            takePeriods(revealTimer, revealTime);
            revealLast = false;
        }
    }
}

double TextEntryField::toScreenX(double v) const
{
    return transformSheet ? transformSheet->ToScreenX(v) : v;
}

double TextEntryField::toScreenY(double v) const
{
    return transformSheet ? transformSheet->ToScreenY(v) : v;
}

void TextEntryField::Draw()
{
    cp_assertGameThread("TextEntryField::Draw");
    if (!drawOnChangeOnly) {
        DrawBody();
    } else if (dirty || enabled != drawnEnabled) {
        // In this mode the body is painted again after a change, while the caret below is drawn on
        // every call for which it is visible.
        DrawBody();
        dirty = false;
        drawnEnabled = enabled;
    }
    if (!enabled || !focused || !caretVisible || !textFont)
        return;
    double w = caretWidth();
    double o = caretOffset();
    // In this mode the font's advances are in design units and have to be scaled, because the
    // offset is added after the start of the text has been converted to the screen.
    if (textFont->GetVirtualCoordinates() == 1 && transformSheet) {
        w = int(transformSheet->ScaleX(w + 1));
        o = transformSheet->ScaleX(o);
    }
    const int x1 = int(toScreenX(textRect.x1 - scroll) + o);
    const int y1 = int(toScreenY(textRect.y2 - caretRaise) - caretHeight);
    const int y2 = int(toScreenY(textRect.y2) - caretRaise);
    fill(x1, y1, x1 + int(w), y2, caretColor);
}

void TextEntryField::DrawBody()
{
    if (!enabled)
        return;
    if (fillColor[3] != 0)
        fill(int(toScreenX(box.x1)), int(toScreenY(box.y1)), int(toScreenX(box.x2)), int(toScreenY(box.y2)),
             fillColor);
    if (borderColor[3] != 0) {
        const int x1 = int(toScreenX(borderRect.x1)), y1 = int(toScreenY(borderRect.y1));
        const int x2 = int(toScreenX(borderRect.x2)), y2 = int(toScreenY(borderRect.y2));
        // Each side leaves out one corner, so that no corner pixel is drawn twice.
        fill(x1, y1, x2 - 1, y1, borderColor);
        fill(x2, y1, x2, y2 - 1, borderColor);
        fill(x2, y2, x1 + 1, y2, borderColor);
        fill(x1, y2, x1, y1 + 1, borderColor);
    }
    if (!textFont)
        return;
    textFont->ResetDrawState();
    // Typed text must show a colour escape as plain characters, not have it change the colour.
    textFont->SetColorCodes(false);
    textFont->SetClipping(true);
    // Scrolled text reaches past the box on either side; the clip keeps it one unit inside the
    // border.
    textFont->SetClipRect(clipRect.x1, clipRect.y1, clipRect.x2, clipRect.y2);
    textFont->SelectColorCode(colorCode);
    const int textX = textRect.x1 - int(scroll);
    const int textY = int(textRect.y2 - textFont->MaxCharacterHeight(false));
    textFont->Draw(textX, textY, ShownText().c_str());
    if (length <= 0 && !placeholder.empty()) {
        textFont->SetTransform(0, 1, 1, placeholderAlpha);
        textFont->Draw(textX, textY, placeholder.c_str());
        // Puts the opacity back to full, so the placeholder's alpha does not carry over to later
        // drawing with this font.
        textFont->SetTransform(0, 1, 1, 1);
    }
}

/*
 * Turns edits of a hidden text field into key and character events, and mirrors a keyboard's
 * opening and closing in the app delegate's flags. insertText and deleteBackward both go through
 * shouldChangeCharacters, which pushes the events and then updates text and cursor if the change
 * is accepted. The delegate's fields are written under its keyboardMonitor, while firstResponder,
 * text and cursor are the field's own state. Opening runs textFieldShouldBeginEditing,
 * keyboardWillShow and keyboardDidShow in that order; closing goes through resign.
 */
#include "KeyboardField.h"

#include "platform/cp_app.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& monitor()
{
    return cp_getAppDelegate().keyboardMonitor;
}

// Every backspace must reach the field, so it is never empty: 283 "#" separated by spaces.
std::u32string fillerText()
{
    // 283 signs and 282 spaces make 565 characters. The last one is a sign, so a space typed right
    // after opening does not count as a repeated one.
    std::u32string s;
    for (int i = 0; i < 283; ++i) {
        if (i)
            s += U' ';
        s += U'#';
    }
    return s;
}

bool isWhite(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

// Gives the key that types the symbol together with Shift, such as '1' for '!'. 0 means the
// character is not in the table; capital letters are not, so handleKeyboardInput tests for them
// itself.
int unshiftedKey(char32_t c)
{
    switch (c) {
    case U'!': return '1';
    case U'"': return '\'';
    case U'#': return '3';
    case U'$': return '4';
    case U'%': return '5';
    case U'&': return '7';
    case U'(': return '9';
    case U')': return '0';
    case U'*': return '8';
    case U'+': return '=';
    case U':': return ';';
    case U'<': return ',';
    case U'>': return '.';
    case U'?': return '/';
    case U'@': return '2';
    case U'^': return '6';
    case U'_': return '-';
    case U'{': return '[';
    case U'|': return '\\';
    case U'}': return ']';
    case U'~': return '`';
    default: return 0;
    }
}

} // namespace

void KeyboardField::genKeyboardEvent(uint32_t code)
{
    // Codes from 128 up have no key-down and are sent as characters only.
    if (code < 128) {
        CP_EVENT down = {};
        down.type = CP_EVENT_KEYDOWN;
        down.code = int32_t(code);
        down.mods = cp_getKeyModifiers();
        cp_pushEvent(&down);
    }
    CP_EVENT ch = {};
    ch.type = CP_EVENT_CHAR;
    cp_setEventChar(ch, code);
    cp_pushEvent(&ch);
    cp_pushChar(code);
}

void KeyboardField::setKeyboardVisible()
{
    {
        Lock lock(monitor());
        cp_getAppDelegate().keyboardWillHideFlag = false;
    }
    if (firstResponder)
        return;
    if (textFieldShouldBeginEditing()) {
        firstResponder = true;
        keyboardWillShow();
        keyboardDidShow();
    }
}

void KeyboardField::setKeyboardHidden()
{
    if (firstResponder)
        resign();
}

void KeyboardField::resign()
{
    firstResponder = false;
    {
        Lock lock(monitor());
        cp_getAppDelegate().doneEditing = true; // textFieldDidEndEditing
    }
    keyboardWillHide();
    keyboardDidHide();
}

bool KeyboardField::textFieldShouldBeginEditing()
{
    {
        Lock lock(monitor());
        cp_getAppDelegate().keyboardIsEditing = true;
    }
    text = fillerText();
    cursor = text.size();
    return true;
}

void KeyboardField::returnPressed()
{
    // resign takes the same monitor again on this thread, which works only because the mutex is
    // recursive.
    Lock lock(monitor());
    if (firstResponder)
        resign();
}

void KeyboardField::forceKeyboardToResignOnAppForeground()
{
    // If the field is already editing, this call only clears keyboardWillHideFlag and the next one
    // resigns. If it is not, the field opens and closes at once, so doneEditing is set either way.
    setKeyboardVisible();
    setKeyboardHidden();
}

bool KeyboardField::insertText(const std::u32string& inserted)
{
    if (!firstResponder || inserted.empty())
        return false;
    return shouldChangeCharacters(cursor, 0, inserted);
}

void KeyboardField::deleteBackward(int count)
{
    // A count beyond the cursor is dropped whole rather than shortened, which keeps the unsigned
    // subtraction below from wrapping.
    if (!firstResponder || count <= 0 || size_t(count) > cursor)
        return;
    shouldChangeCharacters(cursor - size_t(count), size_t(count), U"");
}

bool KeyboardField::shouldChangeCharacters(size_t location, size_t length, const std::u32string& replacement)
{
    cp_clearRawKeys();
    bool accept;
    // Whitespace typed after whitespace is refused as text but still sent as a space: "# " stays
    // two characters long while the event for 32 goes out. The test on location comes first
    // because text[location - 1] needs a character before it.
    if (location > 0 && !replacement.empty() && isWhite(replacement[0]) && isWhite(text[location - 1])) {
        if (length > 0) {
            text.replace(location, length, U" ");
            cursor = location + 1;
        }
        genKeyboardEvent(32);
        cp_markRawKeyHit(32);
        return false;
    }
    // Each removed character gets its own backspace event, while the raw key is marked once.
    if (replacement.empty() && length > 0) {
        for (size_t i = 0; i < length; ++i)
            genKeyboardEvent(CP_KEY_BACKSPACE);
        cp_markRawKeyHit(CP_KEY_BACKSPACE);
        accept = true;
    } else if (!replacement.empty() && location == cursor) {
        accept = handleKeyboardInput(replacement);
    } else {
        accept = true;
    }
    if (accept) {
        text.replace(location, length, replacement);
        cursor = location + replacement.size();
        if (text.empty()) {
            // Keep the field from running dry so the next backspace still arrives.
            text = fillerText();
            cursor = text.size();
        }
    }
    return accept;
}

bool KeyboardField::handleKeyboardInput(const std::u32string& inserted)
{
    const char32_t c = inserted[0];
    if (c >= 128) {
        // UTF-32 text holds whole code points; a lone surrogate is refused as the
        // platform refuses an unpaired high surrogate.
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
        genKeyboardEvent(uint32_t(c));
        return true;
    }
    int key = unshiftedKey(c);
    // '!' sends Shift and then '1'; 'A' is missing from the table and sends Shift and then its own
    // code, 65.
    if (key || (c >= U'A' && c <= U'Z')) {
        if (!key)
            key = int(c);
        cp_markRawKeyHit(CP_KEY_SHIFT);
        genKeyboardEvent(CP_KEY_SHIFT);
        genKeyboardEvent(uint32_t(key));
        cp_markRawKeyHit(key);
        return true;
    }
    // Lower-case letters use the capital's code: 'a' (97) becomes 65, sent without Shift.
    key = (c >= U'a' && c <= U'z') ? int(c - U'a' + U'A') : int(c);
    genKeyboardEvent(uint32_t(key));
    cp_markRawKeyHit(key);
    return true;
}

void KeyboardField::keyboardWillShow()
{
    // The emulated keyboard is one point tall below the view: under 80 points, so the
    // stored frame is the zero rectangle.
    Lock lock(monitor());
    cp_getAppDelegate().keyboardFrame = CP_RECTF{};
}

void KeyboardField::keyboardDidShow()
{
    Lock lock(monitor());
    cp_AppDelegate& d = cp_getAppDelegate();
    d.keyboardFrame = CP_RECTF{};
    d.KeyboardDidShowFlag = true; // the end frame has a width and a height

}

void KeyboardField::keyboardWillHide()
{
    // Reads KeyboardDidShowFlag, which keyboardDidHide clears, so this has to run first. Without
    // that flag neither method reports a hide.
    Lock lock(monitor());
    cp_AppDelegate& d = cp_getAppDelegate();
    if (d.KeyboardDidShowFlag) {
        d.keyboardIsHidingFlag = true;
        d.keyboardWillHideFlag = true;
    }
    d.keyboardFrame = CP_RECTF{};
}

void KeyboardField::keyboardDidHide()
{
    Lock lock(monitor());
    cp_AppDelegate& d = cp_getAppDelegate();
    d.keyboardIsHidingFlag = false;
    if (d.KeyboardDidShowFlag) {
        d.KeyboardDidShowFlag = false;
        d.keyboardDidHideFlag = true;
    }
}

// The hidden text field that stands for the handheld's on-screen keyboard. While it edits,
// typed text and backspaces arrive here instead of as hardware presses. The desktop has no
// on-screen keyboard, so the keyboard reports a frame just below the view: the game sees
// the keyboard open and close, and nothing of the view is covered.
#pragma once

#include <string>

class KeyboardField {
public:
    void setKeyboardVisible();
    void setKeyboardHidden();
    bool IsFirstResponder() const { return firstResponder; }

    // Text typed while editing (UTF-32); false when the change is refused.
    bool insertText(const std::u32string& text);
    // Backspace with nothing selected deletes one character.
    void deleteBackward(int count = 1);
    // The keyboard's return ("done") key.
    void returnPressed();
    // Back in the foreground while editing: the handheld's keyboard is gone by then, so
    // editing ends as if the keyboard had closed.
    void forceKeyboardToResignOnAppForeground();

    static void genKeyboardEvent(uint32_t code);

    const std::u32string& Text() const { return text; }

private:
    bool textFieldShouldBeginEditing();
    bool shouldChangeCharacters(size_t location, size_t length, const std::u32string& replacement);
    bool handleKeyboardInput(const std::u32string& inserted);
    void resign();
    void keyboardWillShow();
    void keyboardDidShow();
    void keyboardWillHide();
    void keyboardDidHide();

    bool firstResponder = false;
    std::u32string text;
    size_t cursor = 0;
};

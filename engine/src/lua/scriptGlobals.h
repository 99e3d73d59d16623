// Global functions that both Lua states give their scripts in the same form: key and button
// polling, text splitting and the system names.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace kvlua {

// Whether the key of a keymap value (8 to 222) is held; values without a key never are.
bool pollKeyDown(int key);
// The platform key code of a keymap value, 0 when there is none.
int platformKeyCode(int key);
// Button 1 asks for the right button, 2 for the middle one, anything else the left one.
bool pollMouseButton(int button);
// The non-empty pieces of text between the separator's first character (a space when the
// separator is empty). Throws Error with the decoder's message for text that is not UTF-8.
std::vector<std::string> splitText(const std::string& text, const std::string& separator);
// Pushes a new array table of the pieces.
void pushTextList(lua_State* L, const std::vector<std::string>& pieces);
// 1 "CP_WIN32" ... 6 "CP_WINRT"; this platform is number 4.
const char* osName(int number);
constexpr int kThisOs = 4;

} // namespace kvlua

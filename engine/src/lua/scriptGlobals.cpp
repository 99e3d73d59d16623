/*
 * Supplies the key, mouse, text and system name helpers behind script globals. Key numbers pass
 * through a table built at compile time before the platform is polled. Text is split by decoded
 * characters, not bytes, and the pieces can then be pushed as a Lua array.
 */
#include "scriptGlobals.h"

#include "Error.h"

#include "platform/input/cp_input.h"

#include <lua.h>
#include <utf8.h>

#include <array>

namespace kvlua {

namespace {

// The platform key code of each key number 8 to 222 that scripts poll (the numbers of the
// keymap table); 0 where there is no key.
constexpr int FIRST_KEY = 8;
constexpr int LAST_KEY = 222;
constexpr std::array<int, LAST_KEY - FIRST_KEY + 1> keyTable()
{
    std::array<int, LAST_KEY - FIRST_KEY + 1> table{};
    // Key numbers start at FIRST_KEY, so key 8 is stored at index 0. Entries that are not set keep
    // the 0 of the initializer, which means no key.
    auto set = [&table](int key, int code) { table[size_t(key - FIRST_KEY)] = code; };
    const int pairs[][2] = {{8, 8},    {9, 9},    {13, 10},  {16, 16},  {17, 17},  {18, 18},  {19, 30},
                            {20, 31},  {27, 27},  {32, 32},  {33, 29},  {34, 28},  {35, 19},  {36, 20},
                            {37, 21},  {38, 22},  {39, 23},  {40, 24},  {44, 7},   {45, 25},  {46, 127},
                            {144, 1},  {145, 2},  {160, 3},  {161, 4},  {162, 5},  {163, 6},  {164, 14},
                            {165, 15}, {186, 59}, {187, 61}, {188, 44}, {189, 45}, {190, 46}, {191, 47},
                            {192, 96}, {219, 91}, {220, 92}, {221, 93}, {222, 39}};
    for (const auto& pair : pairs)
        set(pair[0], pair[1]);
    for (int key = '0'; key <= '9'; ++key)
        set(key, key);
    for (int key = 'A'; key <= 'Z'; ++key)
        set(key, key);
    // Twelve keys in a row: 112 becomes 241 and 123 becomes 252.
    for (int f = 0; f < 12; ++f)
        set(112 + f, 241 + f);
    return table;
}
constexpr auto kKeyTable = keyTable();

// Moves the iterator past one character and turns the decoder's exception into the Error that
// callers expect.
uint32_t nextCharacter(std::string::const_iterator& it, std::string::const_iterator end)
{
    try {
        return utf8::next(it, end);
    } catch (const utf8::exception& e) {
        throw Error(e.what());
    }
}

} // namespace

int platformKeyCode(int key)
{
    return key >= FIRST_KEY && key <= LAST_KEY ? kKeyTable[size_t(key - FIRST_KEY)] : 0;
}

bool pollKeyDown(int key)
{
    const int code = platformKeyCode(key);
    // Code 0 marks a missing key and must not reach the platform call.
    return code != 0 && cp_getKeyDown(code);
}

bool pollMouseButton(int button)
{
    return cp_getMouseButton(button == 1 ? 2 : button == 2 ? 4 : 1);
}

std::vector<std::string> splitText(const std::string& text, const std::string& separator)
{
    uint32_t mark = ' ';
    if (!separator.empty()) {
        auto it = separator.begin();
        mark = nextCharacter(it, separator.end());
        // The rest of the separator is not used, but it must be text all the same.
        while (it != separator.end())
            nextCharacter(it, separator.end());
    }
    // The last piece is the one being filled, and a separator opens a new one only if it has text:
    // "a,,b," split at ',' gives "a" and "b".
    std::vector<std::string> pieces(1);
    for (auto it = text.begin(); it != text.end();) {
        auto start = it;
        // The character's original bytes are copied, from start to the advanced iterator, so
        // nothing is encoded again.
        if (nextCharacter(it, text.end()) != mark)
            pieces.back().append(start, it);
        else if (!pieces.back().empty())
            pieces.emplace_back();
    }
    // Removes the piece left open by a separator at the end; for empty text this leaves an empty
    // list.
    if (pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

void pushTextList(lua_State* L, const std::vector<std::string>& pieces)
{
    lua_createtable(L, int(pieces.size()), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        lua_pushlstring(L, pieces[i].data(), pieces[i].size());
        // Lua arrays count from 1, and rawseti pops the text, which leaves the table on top for
        // the next round.
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
}

const char* osName(int number)
{
    static const char* const names[] = {"CP_WIN32", "CP_MAC", "CP_LINUX", "CP_IPHONE", "CP_ANDROID", "CP_WINRT"};
    return number >= 1 && number <= 6 ? names[number - 1] : "(no OS name found!)";
}

} // namespace kvlua

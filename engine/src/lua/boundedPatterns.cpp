/*
 * Runs the four string functions on PatternMatch, which reports failure through Error() instead of
 * raising. Each function checks its arguments, hands a matcher the step counter picked by
 * stepsFor, and tries one start position after another. Error() is looked at before a result is
 * used, so a spent budget is not taken for a failed match. Captures reach Lua through getCapture,
 * which the result lists and the replacement code of gsub share.
 */
#include "boundedPatterns.h"

#include "ScriptLimits.h"
#include "patternMatch.h"

#include <lauxlib.h>
#include <lua.h>

#include <cctype>
#include <cstring>

// Lua's errors jump over these frames, so nothing here owns anything: the matcher holds only
// pointers into strings that stay on the Lua stack.

namespace kvlua {

namespace {

// The steps of one call made outside a limited entry (by the host itself).
constexpr int64_t STEPS_OF_A_CALL = 50'000'000;

// Picks the counter a matcher works against. Within a limited entry it belongs to the entry, so
// successive calls draw on one budget; elsewhere each call starts afresh. The result may point at
// ofThisCall, so the caller's variable must outlive the matcher.
int64_t* stepsFor(lua_State* L, int64_t& ofThisCall)
{
    ScriptLimits* limits = ScriptLimits::Of(L);
    if (int64_t* left = limits ? limits->MatchStepsLeft() : nullptr)
        return left;
    ofThisCall = STEPS_OF_A_CALL;
    return &ofThisCall;
}

int raise(lua_State* L, const PatternMatch& m)
{
    // The message goes through "%s" so that a percent sign in it is not read as a format
    // directive.
    return luaL_error(L, "%s", m.Error());
}

// A position relative to a text of length n, 1 for anything before its start.
size_t startPosition(lua_Integer position, size_t n)
{
    if (position > 0)
        return size_t(position);
    // For a text of 5, both 0 and -6 give 1. A position past the end is not cut back here; the
    // callers compare it with the length.
    if (position == 0 || position < -lua_Integer(n))
        return 1;
    // The cast wraps a negative position and the sum wraps back: -2 in a text of 5 gives 5 - 2 + 1
    // = 4.
    return n + size_t(position) + 1;
}

// Pushes capture i, or the whole match from s to e when the pattern has none. A position
// capture is pushed as a number and answered as CAPTURE_POSITION; otherwise the capture's text
// is answered through text and its length returned.
ptrdiff_t getCapture(lua_State* L, const PatternMatch& m, int i, const char* s, const char* e, const char** text)
{
    // Index 0 without captures means the whole match, which is why %1 works in a replacement for a
    // pattern that has none. Indexes count from 0 here, so the message adds one.
    if (i >= m.level) {
        if (i != 0)
            luaL_error(L, "invalid capture index %%%d", i + 1);
        *text = s;
        return e - s;
    }
    const PatternMatch::Capture& capture = m.capture[i];
    *text = capture.init;
    // luaL_error does not return, so callers never see the unfinished marker as a length.
    if (capture.length == PatternMatch::CAPTURE_UNFINISHED)
        luaL_error(L, "unfinished capture");
    else if (capture.length == PatternMatch::CAPTURE_POSITION)
        lua_pushinteger(L, lua_Integer(capture.init - m.subjectStart) + 1);
    return capture.length;
}

void pushCapture(lua_State* L, const PatternMatch& m, int i, const char* s, const char* e)
{
    const char* text = nullptr;
    const ptrdiff_t length = getCapture(L, m, i, s, e, &text);
    if (length != PatternMatch::CAPTURE_POSITION)
        lua_pushlstring(L, text, size_t(length));
}

int pushCaptures(lua_State* L, const PatternMatch& m, const char* s, const char* e)
{
    // A null s comes from find, which has already pushed its two positions: a pattern without
    // captures then adds nothing, while for match it yields the whole match.
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        pushCapture(L, m, i, s, e);
    return count;
}

int findOrMatch(lua_State* L, bool find)
{
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const size_t init = startPosition(luaL_optinteger(L, 3, 1), subjectLength) - 1;
    // An offset equal to the length is allowed, since an empty match can still stand there: for a
    // text of 5, position 6 is searched and 7 fails.
    if (init > subjectLength) {
        luaL_pushfail(L);
        return 1;
    }
    int64_t ofThisCall = 0;
    if (find && (lua_toboolean(L, 4) || PatternMatch::IsPlain(pattern, patternLength))) {
        PatternMatch m(subject, subjectLength, pattern, patternLength, stepsFor(L, ofThisCall));
        const char* found = m.FindPlain(subject + init);
        if (m.Error())
            return raise(L, m);
        if (found) {
            lua_pushinteger(L, lua_Integer(found - subject) + 1);
            lua_pushinteger(L, lua_Integer(found - subject) + lua_Integer(patternLength));
            return 2;
        }
    } else {
        // The anchor is taken off the pattern here and kept as a flag that ends the loop after its
        // first attempt.
        const bool anchor = patternLength > 0 && *pattern == '^';
        if (anchor) {
            ++pattern;
            --patternLength;
        }
        PatternMatch m(subject, subjectLength, pattern, patternLength, stepsFor(L, ofThisCall));
        const char* start = subject + init;
        // The test compares before it increments, so the end of the subject is tried too: a text
        // of 5 gets up to six attempts, at offsets 0 to 5.
        do {
            const char* end = m.MatchAt(start, pattern);
            if (m.Error())
                return raise(L, m);
            if (end) {
                if (!find)
                    return pushCaptures(L, m, start, end);
                // The end pointer lies one past the match, which equals the 1-based position of
                // its last character: offsets 2 to 4 are answered as 3, 4.
                lua_pushinteger(L, lua_Integer(start - subject) + 1);
                lua_pushinteger(L, lua_Integer(end - subject));
                return pushCaptures(L, m, nullptr, nullptr) + 2;
            }
        } while (start++ < m.subjectEnd && !anchor);
    }
    luaL_pushfail(L);
    return 1;
}

int find(lua_State* L)
{
    return findOrMatch(L, true);
}

int match(lua_State* L)
{
    return findOrMatch(L, false);
}

// Where an iteration of gmatch stands, as offsets into its subject.
struct GmatchState {
    size_t position;
    ptrdiff_t lastMatch; // -1 before the first match
};

int gmatchStep(lua_State* L)
{
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &subjectLength);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternLength);
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    int64_t ofThisCall = 0;
    PatternMatch m(subject, subjectLength, pattern, patternLength, stepsFor(L, ofThisCall));
    for (size_t at = state->position; at <= subjectLength; ++at) {
        const char* end = m.MatchAt(subject + at, pattern);
        if (m.Error())
            return raise(L, m);
        // A match ending where the last one ended is skipped, or an empty match would repeat
        // forever. With "a*" on "ab" the first step gives "a" (end 1); the next skips the empty
        // match at 1 and gives the one at 2.
        if (end && end - subject != state->lastMatch) {
            state->position = size_t(end - subject);
            state->lastMatch = end - subject;
            return pushCaptures(L, m, subject + at, end);
        }
    }
    // Keeps a finished iterator finished: a further call starts past the subject and returns
    // nothing.
    state->position = subjectLength + 1;
    return 0;
}

int gmatch(lua_State* L)
{
    size_t subjectLength = 0;
    luaL_checklstring(L, 1, &subjectLength);
    luaL_checkstring(L, 2);
    const size_t init = startPosition(luaL_optinteger(L, 3, 1), subjectLength) - 1;
    // Dropping the third argument also puts the state at index 3, so the closure's upvalues are
    // subject, pattern and state, in the order gmatchStep reads them.
    lua_settop(L, 2); // the closure keeps both texts alive
    auto* state = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    state->position = init > subjectLength ? subjectLength + 1 : init;
    state->lastMatch = -1;
    lua_pushcclosure(L, gmatchStep, 3);
    return 1;
}

// Adds the replacement text of gsub (argument 3) for the match from s to e.
void addReplacementText(lua_State* L, const PatternMatch& m, luaL_Buffer* b, const char* s, const char* e)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    const char* escape;
    while ((escape = static_cast<const char*>(std::memchr(text, '%', length))) != nullptr) {
        luaL_addlstring(b, text, size_t(escape - text));
        const char* p = escape + 1; // the text ends in a zero, so this is always readable
        if (*p == '%') {
            luaL_addchar(b, *p);
        } else if (*p == '0') {
            luaL_addlstring(b, s, size_t(e - s));
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            const char* capture = nullptr;
            // A position capture leaves its number on the stack, which luaL_addvalue takes off
            // again; other captures push nothing.
            const ptrdiff_t captureLength = getCapture(L, m, *p - '1', s, e, &capture);
            if (captureLength == PatternMatch::CAPTURE_POSITION)
                luaL_addvalue(b);
            else
                luaL_addlstring(b, capture, size_t(captureLength));
        } else {
            // A lone % at the end of the text reads the closing zero and lands here too.
            luaL_error(L, "invalid use of '%c' in replacement string", '%');
        }
        // Skips the literal part, the % and the character after it: in "a%1b" that is 3 of 4
        // characters, leaving "b".
        length -= size_t(p + 1 - text);
        text = p + 1;
    }
    luaL_addlstring(b, text, length);
}

// Adds what replaces the match from s to e; whether it changed the text.
bool addReplacement(lua_State* L, const PatternMatch& m, luaL_Buffer* b, const char* s, const char* e, int kind)
{
    switch (kind) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = pushCaptures(L, m, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        // A table is looked up by the first capture alone, or by the whole match when there are no
        // captures.
        pushCapture(L, m, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        addReplacementText(L, m, b, s, e);
        return true;
    }
    if (!lua_toboolean(L, -1)) {
        // The buffer may keep its own storage on the stack, so the rejected value has to go before
        // text is added.
        lua_pop(L, 1);
        luaL_addlstring(b, s, size_t(e - s));
        return false;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int gsub(lua_State* L)
{
    size_t subjectLength = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int kind = lua_type(L, 3);
    // The default cannot cut the work short: a text of n characters has at most n + 1 matches, one
    // at each offset and one at the end. With zero or less the loop does not run and the subject
    // comes back with count 0.
    const lua_Integer most = luaL_optinteger(L, 4, lua_Integer(subjectLength) + 1);
    luaL_argexpected(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                     "string/function/table");
    const bool anchor = patternLength > 0 && *pattern == '^';
    if (anchor) {
        ++pattern;
        --patternLength;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int64_t ofThisCall = 0;
    PatternMatch m(subject, subjectLength, pattern, patternLength, stepsFor(L, ofThisCall));
    const char* s = subject;
    const char* lastMatch = nullptr;
    lua_Integer count = 0;
    bool changed = false;
    while (count < most) {
        const char* e = m.MatchAt(s, pattern);
        if (m.Error())
            return raise(L, m);
        // The same rule as in gmatchStep: "%w*" on "abc" replaces the whole word once, then
        // rejects the empty match at its end and stops. Without a usable match one character is
        // copied and the search moves on.
        if (e && e != lastMatch) {
            ++count;
            changed = addReplacement(L, m, &b, s, e, kind) || changed;
            s = lastMatch = e;
        } else if (s < m.subjectEnd) {
            luaL_addchar(&b, *s++);
        } else {
            break;
        }
        if (anchor)
            break;
    }
    // When nothing was replaced by new text, the original string is returned and the buffer is
    // abandoned; count still includes matches whose replacement was false or nil.
    if (!changed) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&b, s, size_t(m.subjectEnd - s));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, count);
    return 2;
}

} // namespace

void openBoundedPatterns(lua_State* L)
{
    if (lua_getglobal(L, "string") == LUA_TTABLE) {
        const luaL_Reg functions[] = {{"find", find}, {"match", match}, {"gmatch", gmatch}, {"gsub", gsub}, {nullptr, nullptr}};
        // Fields are overwritten in the existing table, so method calls such as s:find reach them
        // as well. They carry no upvalues, which openChargedLibraries requires of a function it
        // wraps.
        luaL_setfuncs(L, functions, 0);
    }
    lua_pop(L, 1);
}

} // namespace kvlua

/*
 * Matches Lua patterns by backtracking. MatchAt starts an attempt, and match walks the pattern in
 * a loop, recursing where it may have to come back: for captures and for repetitions. A recursive
 * call matches the whole rest of the pattern, so its result is the end of the full match, and a
 * null makes the caller undo its capture change and try the next choice. Charge takes the work
 * from the shared step counter, and the first error stays set, so the recursion unwinds with nulls
 * and later attempts on the object fail too.
 */
#include "patternMatch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kvlua {

namespace {

constexpr char ESCAPE = '%';
// How deep the matcher may recurse, as in the string library.
constexpr int MAX_DEPTH = 200;

// The ctype functions accept only unsigned char values and EOF, while a plain char may be negative
// for bytes from 128 up.
int uchar(char c)
{
    return static_cast<unsigned char>(c);
}

// An upper-case class letter inverts the test, so %D accepts what %d refuses. Anything that is no
// class letter stands for itself, which is how "%." matches a dot.
bool matchClass(int c, int cl)
{
    bool result;
    switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'g': result = std::isgraph(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = c == 0; break; // kept by the library for older scripts
    default: return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

// A set from its '[' at p to its ']' at ec.
bool matchBracketClass(int c, const char* p, const char* ec)
{
    // The answer to give on a hit. For "[^a-c]" it is false, so 'b' falls in the range and yields
    // false, while 'x' passes the loop and yields true.
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        ++p;
    }
    while (++p < ec) {
        if (*p == ESCAPE) {
            ++p;
            if (matchClass(c, uchar(*p)))
                return found;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // A '-' makes a range only with a member after it: in "[a-]" p + 2 is already ec, so
            // 'a' and '-' are two plain members.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p))
                return found;
        } else if (uchar(*p) == c) {
            return found;
        }
    }
    return !found;
}

} // namespace

PatternMatch::PatternMatch(const char* subject, size_t subjectLength, const char* pattern, size_t patternLength,
                           int64_t* stepsLeft)
    : subjectStart(subject), subjectEnd(subject + subjectLength), patternStart(pattern),
      patternEnd(pattern + patternLength), stepsLeft(stepsLeft), depthLeft(MAX_DEPTH)
{
}

const char* PatternMatch::MatchAt(const char* s, const char* p)
{
    // Captures and depth start afresh, so one object can try one start after another. The error
    // and the step counter carry over.
    level = 0;
    depthLeft = MAX_DEPTH;
    return error ? nullptr : match(s, p);
}

bool PatternMatch::IsPlain(const char* pattern, size_t length)
{
    // strchr also finds the terminator of its own list, so a zero byte in the pattern needs the
    // second test to count as plain.
    for (size_t i = 0; i < length; ++i)
        if (std::strchr("^$*+?.([%-", pattern[i]) && pattern[i] != '\0')
            return false;
    return true;
}

const char* PatternMatch::FindPlain(const char* s)
{
    const size_t length = size_t(patternEnd - patternStart);
    if (length == 0)
        return s;
    if (length > size_t(subjectEnd - s))
        return nullptr;
    // The last start at which the whole text still fits: offset 7 for 3 bytes in a subject of 10.
    // It also keeps the memcmp below inside the subject.
    const char* last = subjectEnd - length;
    while (s <= last) {
        const void* first = std::memchr(s, *patternStart, size_t(last - s) + 1);
        if (!first)
            return nullptr;
        s = static_cast<const char*>(first);
        // Each place where the first byte agrees costs the full length: finding "aab" in "aaaab"
        // tries offsets 0, 1 and 2 and charges 9 steps.
        if (!Charge(int64_t(length)))
            return nullptr;
        if (std::memcmp(s + 1, patternStart + 1, length - 1) == 0)
            return s;
        ++s;
    }
    return nullptr;
}

bool PatternMatch::Charge(int64_t steps)
{
    if (error)
        return false;
    *stepsLeft -= steps;
    // Using up the counter exactly is still allowed: with 5 left, a charge of 5 passes and the
    // next charge of 1 fails. The counter then stays negative, so other matches that share it stop
    // as well.
    if (*stepsLeft >= 0)
        return true;
    fail("pattern matching ran out of its steps");
    return false;
}

const char* PatternMatch::fail(const char* message)
{
    if (!error)
        error = message;
    return nullptr;
}

int PatternMatch::checkCapture(int l)
{
    // Turns the digit into an index, '1' to 0. "%0" gives -1 and is refused, as is a reference to
    // a group that is still open, such as "(a%1)".
    l -= '1';
    if (l < 0 || l >= level || capture[l].length == CAPTURE_UNFINISHED) {
        // The text is built in a member because error keeps only a pointer to it after this call
        // returns.
        std::snprintf(errorText, sizeof errorText, "invalid capture index %%%d", l + 1);
        fail(errorText);
        return -1;
    }
    return l;
}

int PatternMatch::captureToClose()
{
    // Searching downwards finds the innermost open group: at the last ')' of "(a(b)c)" capture 1
    // is already closed, so capture 0 is taken. Position captures have their own marker and are
    // passed over.
    for (int l = level - 1; l >= 0; --l)
        if (capture[l].length == CAPTURE_UNFINISHED)
            return l;
    fail("invalid pattern capture");
    return -1;
}

// Answers the place just after one single item (a character, an escape or a set), where its
// repetition mark would stand. The caller must have checked that p is before the pattern's end.
const char* PatternMatch::classEnd(const char* p)
{
    const char c = *p++;
    if (c == ESCAPE) {
        if (p >= patternEnd)
            return fail("malformed pattern (ends with '%')");
        return p + 1;
    }
    if (c == '[') {
        if (at(p) == '^')
            ++p;
        // Look for the ']' that ends the set; the first one in the set is a member.
        do {
            if (p >= patternEnd)
                return fail("malformed pattern (missing ']')");
            // An escape takes the next character with it, so the ']' of "%]" does not close the
            // set.
            if (*(p++) == ESCAPE && p < patternEnd)
                ++p;
        } while (at(p) != ']');
        return p + 1;
    }
    return p;
}

bool PatternMatch::singleMatch(const char* s, const char* p, const char* ep) const
{
    // False at the subject's end, which stops the loops of both expansions before they read past
    // it.
    if (s >= subjectEnd)
        return false;
    const int c = uchar(*s);
    switch (*p) {
    case '.': return true;
    case ESCAPE: return matchClass(c, uchar(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return uchar(*p) == c;
    }
}

const char* PatternMatch::matchBalance(const char* s, const char* p)
{
    // Both delimiters must be inside the pattern, as they are read without at().
    if (p >= patternEnd - 1)
        return fail("malformed pattern (missing arguments to '%b')");
    if (s >= subjectEnd || *s != *p)
        return nullptr;
    const char open = *p, close = *(p + 1);
    int depth = 1;
    while (++s < subjectEnd) {
        if (!Charge(1))
            return nullptr;
        // The closing character is tested first, so equal delimiters work: with "%b''" the second
        // quote ends the match. For "%b()" on "(a(b))" the depth goes 1, 2, 1, 0.
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

const char* PatternMatch::maxExpand(const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (singleMatch(s + i, p, ep))
        ++i;
    // The run is counted first and charged in one go; the attempts below charge for themselves in
    // match.
    if (!Charge(i))
        return nullptr;
    // Tries the longest run first, then shorter ones.
    for (; i >= 0; --i) {
        if (const char* result = match(s + i, ep + 1))
            return result;
        if (error)
            return nullptr;
    }
    return nullptr;
}

const char* PatternMatch::minExpand(const char* s, const char* p, const char* ep)
{
    // Tries the rest of the pattern before taking another character, so the shortest run wins.
    // Each attempt is charged inside match.
    for (;;) {
        if (const char* result = match(s, ep + 1))
            return result;
        if (error || !singleMatch(s, p, ep))
            return nullptr;
        ++s;
    }
}

const char* PatternMatch::startCapture(const char* s, const char* p, ptrdiff_t what)
{
    if (level >= MAX_CAPTURES)
        return fail("too many captures");
    // The slot is filled before the rest is matched, because that rest closes the group and may
    // refer back to it. On failure the level drops again, so another attempt can reuse the slot.
    capture[level].init = s;
    capture[level].length = what;
    ++level;
    const char* result = match(s, p);
    if (!result)
        --level;
    return result;
}

const char* PatternMatch::endCapture(const char* s, const char* p)
{
    const int l = captureToClose();
    if (l < 0)
        return nullptr;
    capture[l].length = s - capture[l].init;
    const char* result = match(s, p);
    // Reopened so that backtracking can close it elsewhere: "(a*)ab" on "aaab" first closes the
    // group at length 3, fails, and closes it again at length 2.
    if (!result)
        capture[l].length = CAPTURE_UNFINISHED;
    return result;
}

const char* PatternMatch::matchCapture(const char* s, int l)
{
    l = checkCapture(l);
    if (l < 0)
        return nullptr;
    const size_t length = size_t(capture[l].length);
    if (!Charge(int64_t(length)))
        return nullptr;
    // The length is compared first, so memcmp cannot read beyond the subject.
    if (size_t(subjectEnd - s) >= length && std::memcmp(capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

const char* PatternMatch::match(const char* s, const char* p)
{
    if (error)
        return nullptr;
    // Counts nested calls: 200 may be active and the next one fails. That failure leaves the count
    // one too low, which does no harm because the error ends the match and MatchAt resets the
    // count.
    if (depthLeft-- == 0)
        return fail("pattern too complex");
    for (;;) {
        if (!Charge(1)) {
            s = nullptr;
            break;
        }
        if (p == patternEnd)
            break;
        // Set when s and p have moved on and the same frame can continue. Plain items therefore
        // use no depth, however long the pattern is; without it s is the final answer.
        bool again = false;
        switch (*p) {
        case '(':
            s = at(p + 1) == ')' ? startCapture(s, p + 2, CAPTURE_POSITION) : startCapture(s, p + 1, CAPTURE_UNFINISHED);
            break;
        case ')': s = endCapture(s, p + 1); break;
        case '$':
            // An anchor only as the pattern's last character; elsewhere '$' goes on to the default
            // case and is matched as itself.
            if (p + 1 == patternEnd) {
                s = s == subjectEnd ? s : nullptr;
                break;
            }
            [[fallthrough]];
        default:
            if (*p == ESCAPE && at(p + 1) == 'b') {
                s = matchBalance(s, p + 2);
                if (s) {
                    p += 4;
                    again = true;
                }
                break;
            }
            if (*p == ESCAPE && at(p + 1) == 'f') {
                p += 2;
                if (at(p) != '[') {
                    s = fail("missing '[' after '%f' in pattern");
                    break;
                }
                const char* ep = classEnd(p);
                if (!ep) {
                    s = nullptr;
                    break;
                }
                // The subject reads as if a zero stood before its start and after its end.
                const int previous = s == subjectStart ? 0 : uchar(*(s - 1));
                const int current = s < subjectEnd ? uchar(*s) : 0;
                // True only where the subject passes from outside the set to inside it, and it
                // consumes nothing: "%f[%a]" on " cat" holds at offset 1 but not at 2, where the
                // previous 'c' is already a letter.
                if (!matchBracketClass(previous, p, ep - 1) && matchBracketClass(current, p, ep - 1)) {
                    p = ep;
                    again = true;
                } else {
                    s = nullptr;
                }
                break;
            }
            if (*p == ESCAPE && std::isdigit(uchar(at(p + 1)))) {
                s = matchCapture(s, uchar(*(p + 1)));
                if (s) {
                    p += 2;
                    again = true;
                }
                break;
            }
            const char* ep = classEnd(p);
            if (!ep) {
                s = nullptr;
                break;
            }
            const char repetition = at(ep);
            if (!singleMatch(s, p, ep)) {
                // These three marks accept no occurrence at all, so the item and its mark are
                // skipped. With '+' or no mark the match fails here.
                if (repetition == '*' || repetition == '?' || repetition == '-') {
                    p = ep + 1;
                    again = true;
                } else {
                    s = nullptr;
                }
                break;
            }
            switch (repetition) {
            case '?':
                // Taking the character is tried first, in a nested call, because the match may
                // have to come back and go on without it.
                if (const char* result = match(s + 1, ep + 1)) {
                    s = result;
                } else if (!error) {
                    p = ep + 1;
                    again = true;
                } else {
                    s = nullptr;
                }
                break;
            // singleMatch has already accepted one character, so the expansion may add none, which
            // makes '+' a '*' that starts one later.
            case '+': s = maxExpand(s + 1, p, ep); break;
            case '*': s = maxExpand(s, p, ep); break;
            case '-': s = minExpand(s, p, ep); break;
            default:
                ++s;
                p = ep;
                again = true;
            }
            break;
        }
        if (!again)
            break;
    }
    ++depthLeft;
    return error ? nullptr : s;
}

} // namespace kvlua

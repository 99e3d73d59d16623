// Lua's string patterns (character classes, sets, the four repetitions, anchors, captures,
// back references, %b and %f), matched as the string library matches them but with every step
// of the backtracking counted against a budget. The library's own matcher can take time
// exponential in the number of repetitions, all of it inside one C call where no instruction
// count ticks. A malformed pattern or a spent budget stops the match with an error text
// instead of raising, so a caller can raise it once its own frames are done.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvlua {

class PatternMatch {
public:
    static constexpr int MAX_CAPTURES = 32;
    static constexpr ptrdiff_t CAPTURE_UNFINISHED = -1;
    static constexpr ptrdiff_t CAPTURE_POSITION = -2;

    struct Capture {
        const char* init;
        ptrdiff_t length; // or one of the two markers above
    };

    // The subject and the pattern must stay alive while the match is used; both are read
    // only within their lengths. stepsLeft is charged for every step and may be shared by
    // several matches.
    PatternMatch(const char* subject, size_t subjectLength, const char* pattern, size_t patternLength,
                 int64_t* stepsLeft);

    // Where a match of the pattern from p, starting in the subject at s, ends; null when
    // there is none or when the match stopped with an error. Captures are those of the last
    // attempt.
    const char* MatchAt(const char* s, const char* p);
    // Whether the pattern has none of the characters that make it more than plain text.
    static bool IsPlain(const char* pattern, size_t length);
    // The first place of the pattern text in the subject from s on, charged as it goes; null
    // when it is not there or the budget is spent.
    const char* FindPlain(const char* s);
    // Charges steps of work done outside the matcher; false once the budget is spent.
    bool Charge(int64_t steps);

    // The error that stopped the match, or null.
    const char* Error() const { return error; }

    const char* const subjectStart;
    const char* const subjectEnd;
    const char* const patternStart;
    const char* const patternEnd;
    int level = 0;
    Capture capture[MAX_CAPTURES] = {};

private:
    const char* match(const char* s, const char* p);
    const char* classEnd(const char* p);
    bool singleMatch(const char* s, const char* p, const char* ep) const;
    const char* maxExpand(const char* s, const char* p, const char* ep);
    const char* minExpand(const char* s, const char* p, const char* ep);
    const char* startCapture(const char* s, const char* p, ptrdiff_t what);
    const char* endCapture(const char* s, const char* p);
    const char* matchBalance(const char* s, const char* p);
    const char* matchCapture(const char* s, int l);
    int captureToClose();
    int checkCapture(int l);
    // Sets the error (the first one stays) and answers null.
    const char* fail(const char* message);
    // The pattern's character at p, or 0 past its end (as the library reads its terminator).
    char at(const char* p) const { return p < patternEnd ? *p : '\0'; }

    int64_t* stepsLeft;
    int depthLeft;
    const char* error = nullptr;
    char errorText[64] = {};
};

} // namespace kvlua

/*
 * Turns the text of an operator line into float words and later runs those words against a target
 * value. A line has three forms: legacy, where operators change the target from left to right;
 * stack form, which starts with the RPN word; and infix, which parseOperatorLine rewrites to stack
 * form through convertInfixToRPN. ProcessOperatorLine runs the legacy form and hands over to
 * ProcessRPNOperatorLine when it meets the RPN word. Lines lie one after another in a program,
 * each ended by 0, and the shared cursor must be left after that 0 or the following lines are read
 * out of step.
 */
#include "operatorline.h"

#include "Trigger.h"
#include "triggergame.h"
#include "triggers.h"

#include "core/math/exactMath.h"
#include "core/tokens.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double PI = 3.141592653589793;

struct Token {
    const char* text;
    int code;
};

// Words are matched with their case, and "/" and "\" mean the same. No code may be 0, since 0
// means "not found" here and "end of line" in a program.
const Token kTokens[] = {
    {"+", OP_ADD}, {"-", OP_SUB}, {"*", OP_MUL}, {"/", OP_DIV}, {"\\", OP_DIV}, {"RND", OP_RND}, {"SET", OP_SET},
    {"ABS", OP_ABS}, {"RESET", OP_RESET}, {"STANK_HORIZ", OP_STANK_HORIZ}, {"STANK_VERT", OP_STANK_VERT},
    {"STANK_DIRECT", OP_STANK_DIRECT}, {"CTANK_HORIZ", OP_CTANK_HORIZ}, {"CTANK_VERT", OP_CTANK_VERT},
    {"CTANK_DIRECT", OP_CTANK_DIRECT}, {"STANK_X", OP_STANK_X}, {"STANK_Y", OP_STANK_Y}, {"CTANK_X", OP_CTANK_X},
    {"CTANK_Y", OP_CTANK_Y}, {"STANK_GROUNDX", OP_STANK_GROUNDX}, {"STANK_GROUNDY", OP_STANK_GROUNDY},
    {"CTANK_GROUNDX", OP_CTANK_GROUNDX}, {"CTANK_GROUNDY", OP_CTANK_GROUNDY}, {"STANK_TURRETX", OP_STANK_TURRETX},
    {"STANK_TURRETY", OP_STANK_TURRETY}, {"CTANK_TURRETX", OP_CTANK_TURRETX}, {"CTANK_TURRETY", OP_CTANK_TURRETY},
    {"MATCH", OP_MATCH}, {"TERRAIN_BOTTOM", OP_TERRAIN_BOTTOM}, {"LOOP_COUNT", OP_LOOP_COUNT}, {"FLOOR", OP_FLOOR},
    {"CEIL", OP_CEIL}, {"ROUND", OP_ROUND}, {"SIN", OP_SIN}, {"COS", OP_COS}, {"TAN", OP_TAN}, {"RPN", OP_RPN},
    {"CURRENT", OP_CURRENT}, {"%", OP_MOD}, {"^", OP_POW}, {"TIMEDELAY", OP_TIMEDELAY}, {"XOFFSET", OP_XOFFSET},
    {"YOFFSET", OP_YOFFSET}, {"XOFFSET2", OP_XOFFSET2}, {"YOFFSET2", OP_YOFFSET2}, {"AX", OP_AX}, {"BX", OP_BX},
    {"CX", OP_CX}, {"DX", OP_DX}, {"ANGLE", OP_ANGLE}, {"POWER", OP_POWER}, {"(", OP_LPAREN}, {")", OP_RPAREN},
    {",", OP_COMMA}, {"ATAN2", OP_ATAN2}, {"==", OP_EQ}, {"!=", OP_NE}, {">", OP_GT}, {">=", OP_GE}, {"<", OP_LT},
    {"<=", OP_LE}, {"&&", OP_AND}, {"||", OP_OR}, {"!", OP_NOT},
};

int tokenCode(const char* text)
{
    for (const Token& t : kTokens)
        if (std::strcmp(t.text, text) == 0)
            return t.code;
    return 0;
}

// A higher value binds tighter. Operand words such as AX get 60, so convertInfixToRPN sends them
// out before whatever operator follows. An open parenthesis has 0, so operators waiting below it
// stay there.
int precedence(int code)
{
    switch (code) {
    case OP_ADD: case OP_SUB: return 20;
    case OP_MUL: case OP_DIV: case OP_MOD: return 30;
    case OP_POW: return 40;
    case OP_NOT: return 35;
    case OP_SET: case OP_ABS: case OP_FLOOR: case OP_CEIL: case OP_ROUND: case OP_SIN: case OP_COS: case OP_TAN:
    case OP_ATAN2: return 50;
    case OP_EQ: case OP_NE: case OP_GT: case OP_GE: case OP_LT: case OP_LE: return 10;
    case OP_AND: case OP_OR: return 5;
    case OP_RPN: case OP_NUMBER: case OP_LPAREN: case OP_RPAREN: case OP_COMMA: return 0;
    default: return 60;
    }
}

// Functions and "!" stand before their single argument. ATAN2 shares their precedence but takes
// two arguments in parentheses, so it is handled apart.
bool isPrefix(int code)
{
    return code == OP_NOT || (precedence(code) == 50 && code != OP_ATAN2);
}

// Relies on the codes from OP_ADD to OP_SET being contiguous. The parser and the legacy evaluator
// both use this test, which keeps them in step on how many words belong together.
bool takesOperand(int code)
{
    return (code >= OP_ADD && code <= OP_SET) || code == OP_NUMBER;
}

// The operator code of a word, or 0 for a word that is no whole code. Words outside the
// codes are numbers (a legacy line keeps them as they were written), and only inside the
// codes is the conversion to int defined.
int wordCode(float word)
{
    // Written as a negated test so that NaN is turned away too.
    if (!(word >= float(OP_ADD) && word <= float(OP_NOT)))
        return 0;
    const int code = int(word);
    // A fraction is no code: 2.5 becomes 2, which differs from the word, so the answer is 0.
    return float(code) == word ? code : 0;
}

void reportUnknownOperator(const Trigger* trigger, float word)
{
    // Without a named command there is nothing to point the script's author to, so nothing is
    // reported.
    const TRIGGER_COMMAND* command = trigger ? trigger->currentCommand : nullptr;
    if (!command || command->actionName.empty())
        return;
    char text[1024];
    std::snprintf(text, sizeof text, "%s: Unknown Operator %f in command %s\n",
                  trigger->definition ? trigger->definition->name.c_str() : "", double(word), command->actionName.c_str());
    // Passed as an argument, not as the format, because a trigger or command name may contain a
    // percent sign.
    cp_log("%s", text);
    cp_messageBox("Script Error", text, true);
}

// Needs a trigger for everything except RESET, MATCH and CURRENT, which come from the caller's
// arguments.
double stackValue(const Trigger* trigger, int code, double target, double resetValue, double matchValue)
{
    switch (code) {
    case OP_RESET: return resetValue;
    case OP_MATCH: return matchValue;
    case OP_CURRENT: return target;
    case OP_TIMEDELAY: return trigger->m_timeDelay;
    case OP_XOFFSET: return trigger->m_x;
    case OP_YOFFSET: return trigger->m_y;
    case OP_XOFFSET2: return trigger->m_x2;
    case OP_YOFFSET2: return trigger->m_y2;
    case OP_AX: return trigger->m_ax;
    case OP_BX: return trigger->m_bx;
    case OP_CX: return trigger->m_cx;
    case OP_DX: return trigger->m_dx;
    case OP_ANGLE: return trigger->m_angle;
    case OP_POWER: return trigger->m_power;
    default: return trigger->OperandValue(code);
    }
}

uint32_t drawRandom(uint32_t bound)
{
    auto random = triggerGameLinks().random;
    return bound && random ? random(bound) : 0;
}

uint32_t randomBound(float operand)
{
    // Catches NaN as well as zero and negative values.
    if (!(operand > 0))
        return 0;
    // Converting a float beyond the 32-bit range is undefined, so large operands are held at the
    // maximum. Fractions are cut: 0.5 becomes 0 and draws nothing.
    return operand >= 4294967295.0f ? 4294967295u : uint32_t(operand);
}

// Skips to after the terminating 0 of the stack-form sequence at cursor; a number after 38
// may be 0 and is no end.
void skipSequence(const float* program, int length, int* cursor)
{
    while (*cursor < length && program[*cursor] != 0)
        *cursor += wordCode(program[*cursor]) == OP_NUMBER ? 2 : 1;
    if (*cursor < length)
        ++*cursor;
}

} // namespace

// Appends to words from *count on. On success *count stands after the new words and does not
// include an ending 0; on failure it is back where it began, so the line leaves nothing behind.
// "SET 5" becomes 6 5, while "RPN 5" becomes 36 38 5.
bool parseOperatorLine(const char* line, float* words, int* count, bool expression)
{
    const int start = *count;
    bool stackForm = false;
    bool awaitingOperand = false;

    // Every part of a line must read in step with its evaluation: a legacy operator takes the
    // word after it, the stack form takes 38 and a number together.
    const auto dropDanglingOperator = [&] {
        if (!awaitingOperand)
            return;
        cp_log("ERROR: Operator line ends without an operand: %s\n", line);
        // Takes the operator itself back out, the last word written.
        --*count;
        awaitingOperand = false;
    };
    const auto convertExpression = [&] {
        int converted = *count - start;
        // Written past *count, so words needs room beyond the words counted so far.
        words[*count] = 0;
        if (!convertInfixToRPN(words + start, &converted)) {
            cp_log("ERROR: Unbalanced parentheses in operator line: %s\n", line);
            *count = start;
            return false;
        }
        *count = start + converted;
        return true;
    };

    char token[256];
    const char* p = line ? line : "";
    for (;;) {
        p = getNextToken(p, token, -1, nullptr, sizeof token);
        if (!token[0] || std::strcmp(token, "NONE") == 0)
            break;
        // Only switches the mode and adds no word; the conversion writes the RPN word itself.
        if (std::strcmp(token, "INFIX") == 0) {
            stackForm = false;
            expression = true;
            continue;
        }
        int code = tokenCode(token);
        double parsed = 0;
        if (!code) {
            // Text that is no number gives 0, which the legacy check further down reports and
            // leaves out.
            parsed = std::atof(token);
            if (!std::isfinite(parsed) || std::fabs(parsed) > double(FLT_MAX)) {
                // A word must hold a finite float: an infinite delay, count or position has
                // no defined end, and NaN compares unequal to every code.
                cp_log("ERROR: Number out of range \"%s\" in operator line: %s\n", token, line);
                *count = start;
                return false;
            }
            // A bare legacy number that is no operand is evaluated as the code of its value,
            // so it is read as that code's word: 6 takes an operand like SET, 36 switches to
            // the stack form like RPN.
            if (!stackForm && !expression && !awaitingOperand)
                code = wordCode(float(parsed));
        }
        if (code == OP_RPN) {
            // A legacy operator would take the RPN word as its operand; an infix part left
            // unconverted would be evaluated as legacy pairs, out of step with its numbers.
            dropDanglingOperator();
            // Turns the infix part before the RPN word into stack form first. The RPN word is
            // still added after it, and the stack evaluator passes over it.
            if (expression && *count > start && !convertExpression())
                return false;
        }
        // A number in stack form or infix takes two words, 38 and its value; all else takes one.
        int needed = code ? 1 : (stackForm || expression ? 2 : 1);
        // Checked before anything is written, so a number is never split from its 38.
        if (*count + needed > MAX_OPERATOR_LINE_WORDS) {
            cp_log("ERROR: Operator line too long: %s\n", line);
            *count = start;
            return false;
        }
        if (code) {
            words[(*count)++] = float(code);
            if (code == OP_RPN) {
                stackForm = true;
                expression = false;
            }
            // A code that follows a waiting operator is that operator's operand to the evaluator,
            // so it ends the wait and does not start one of its own.
            awaitingOperand = !stackForm && !expression && takesOperand(code) && !awaitingOperand;
            continue;
        }
        const float value = float(parsed);
        if (!stackForm && !expression && !awaitingOperand && value == 0) {
            // A legacy word of 0 is no operator, and left in it would end the line early and
            // shift every later line of the command onto the wrong target.
            cp_log("ERROR: Unknown operator \"%s\" in operator line: %s\n", token, line);
            continue;
        }
        if (stackForm || expression)
            words[(*count)++] = float(OP_NUMBER);
        words[(*count)++] = value;
        awaitingOperand = false;
    }
    // A legacy operator at the end of a line has no operand: it would take the end word as
    // one and run into the next line.
    dropDanglingOperator();
    if (expression && *count > start)
        return convertExpression();
    return true;
}

// Operator-precedence conversion: numbers go straight out while operators wait on a stack. "2 + 3
// * 4" comes out as 36, 2, 3, 4, *, + with each number behind its 38. Neither work array may
// overflow, so *count must not exceed MAX_TRIGGER_OPERATORS. The result can be one word longer
// than the input and gets an ending 0, so words needs room for *count + 2.
bool convertInfixToRPN(float* words, int* count)
{
    float output[MAX_TRIGGER_OPERATORS];
    int operators[MAX_TRIGGER_OPERATORS];
    int out = 0;
    int top = 0;
    bool balanced = true;
    for (int i = 0; i < *count && words[i] != 0; ++i) {
        const int code = wordCode(words[i]);
        if (code == 0) {
            // A number left bare by a legacy part of the line: no code, so it goes out as it
            // is and its evaluation reports it.
            output[out++] = words[i];
        } else if (code == OP_NUMBER) {
            // The value is copied together with its 38, so a value of 0 does not end the loop and
            // one that equals a code is not taken for an operator.
            output[out++] = words[i];
            if (i + 1 < *count)
                output[out++] = words[++i];
        } else if (code == OP_LPAREN || code == OP_ATAN2) {
            // Both wait without moving anything out: what they belong to is not complete until the
            // closing parenthesis.
            operators[top++] = code;
        } else if (code == OP_RPAREN || code == OP_COMMA) {
            // Finishes the argument that ends here. A comma leaves the parenthesis in place, so
            // that the next argument stops at it as well.
            while (top > 0 && operators[top - 1] != OP_LPAREN)
                output[out++] = float(operators[--top]);
            // No open parenthesis was found, so the line is rejected at the end.
            if (top == 0) {
                balanced = false;
                continue;
            }
            if (code == OP_RPAREN) {
                --top;
                // Both arguments are out by now, so ATAN2 follows them: ATAN2(1, 2) becomes 1 2
                // ATAN2.
                if (top > 0 && operators[top - 1] == OP_ATAN2)
                    output[out++] = float(operators[--top]);
            }
        } else if (code != 37) {
            // Equal operators group from the left unless this is set: 8 - 3 - 2 becomes 8 3 - 2 -
            // and gives 3, but 2 ^ 3 ^ 2 becomes 2 3 2 ^ ^ and gives 512.
            const bool rightGrouping = code == OP_POW || code == OP_NOT;
            // A function or "!" comes before its argument: nothing before it is complete yet,
            // so it moves nothing (ABS SIN 90 would otherwise emit ABS with no argument).
            while (top > 0 && !isPrefix(code)) {
                int t = operators[top - 1];
                if (precedence(t) > precedence(code) || (precedence(t) == precedence(code) && !rightGrouping))
                    output[out++] = float(operators[--top]);
                else
                    break;
            }
            operators[top++] = code;
        }
    }
    // What still waits goes out from the top down; a parenthesis found here was never closed.
    while (top > 0) {
        int code = operators[--top];
        if (code == OP_LPAREN)
            balanced = false;
        else
            output[out++] = float(code);
    }
    // Nothing has been written to words or *count yet, so a rejected line leaves both as they
    // were.
    if (!balanced)
        return false;
    // The RPN word in front is what makes ProcessOperatorLine choose the stack evaluator.
    words[0] = float(OP_RPN);
    std::memcpy(words + 1, output, sizeof(float) * size_t(out));
    words[out + 1] = 0;
    *count = out + 1;
    return true;
}

// Applies each operator at once, without precedence: from a target of 10, ADD 5 MUL 2 gives 30.
// Stops after the line's 0, or at length when there is none. A null program leaves target and
// cursor alone.
void ProcessOperatorLine(Trigger* trigger, double* target, const float* program, int length, int* cursor,
                         double resetValue, double matchValue)
{
    if (!program)
        return;
    while (*cursor < length) {
        float word = program[*cursor];
        if (word == 0) {
            ++*cursor;
            return;
        }
        int code = wordCode(word);
        // The cursor still stands on the RPN word, which the stack evaluator ignores. Legacy
        // operators before it have already changed *target, and CURRENT then reads that changed
        // value.
        if (code == OP_RPN) {
            ProcessRPNOperatorLine(trigger, target, program, length, cursor, resetValue, matchValue);
            return;
        }
        float operand = 0;
        if (code && takesOperand(code)) {
            // The operand would lie beyond the program, so the operator is not applied and the
            // cursor goes to the end.
            if (*cursor + 1 >= length)
                break;
            operand = program[*cursor + 1];
            *cursor += 2;
        } else {
            ++*cursor;
        }
        switch (code) {
        case OP_ADD: *target += operand; break;
        case OP_SUB: *target -= operand; break;
        case OP_MUL: *target *= operand; break;
        case OP_DIV: *target /= operand; break;
        // Adds the draw to the target, with the operand as its bound; in stack form RND pushes its
        // draw instead.
        case OP_RND: *target += drawRandom(randomBound(operand)); break;
        case OP_SET: case OP_NUMBER: *target = operand; break;
        case OP_ABS: *target = std::fabs(*target); break;
        case OP_RESET: *target = resetValue; break;
        default:
            // MATCH lies inside this range but is known only to the caller, so it is taken from
            // the argument. A word outside it is reported and leaves the target as it was.
            if (code >= OP_STANK_HORIZ && code <= OP_LOOP_COUNT)
                *target = code == OP_MATCH ? matchValue : trigger->OperandValue(code);
            else
                reportUnknownOperator(trigger, word);
        }
    }
    *cursor = length;
}

// Works on a stack of its own and writes *target only at the end. The result is the bottom entry:
// "RPN 5 7" gives 5, and an empty line gives 0. Too few operands, a full stack or an unknown word
// breaks the line, which then gives 0.
void ProcessRPNOperatorLine(Trigger* trigger, double* target, const float* program, int length, int* cursor,
                            double resetValue, double matchValue)
{
    if (!program)
        return;
    double stack[MAX_TRIGGER_OPERATORS];
    int depth = 0;
    bool broken = false;
    while (*cursor < length && program[*cursor] != 0 && !broken) {
        float word = program[(*cursor)++];
        int code = wordCode(word);
        // Reports whether n values are on the stack; when they are not, the line is marked broken
        // and the loop ends.
        auto need = [&](int n) {
            if (depth < n)
                broken = true;
            return !broken;
        };
        auto push = [&](double v) {
            if (depth >= MAX_TRIGGER_OPERATORS)
                broken = true;
            else
                stack[depth++] = v;
        };
        switch (code) {
        case OP_NUMBER:
            // The value is taken raw, whatever it is, so 0 is a number here and not the end of the
            // line.
            if (*cursor < length)
                push(program[(*cursor)++]);
            break;
        case OP_SET: case OP_RPN: break;
        // Takes nothing from the stack and uses a fixed bound, unlike the legacy RND.
        case OP_RND: push(drawRandom(2147483647u)); break;
        case OP_ABS: if (need(1)) stack[depth - 1] = std::fabs(stack[depth - 1]); break;
        case OP_FLOOR: if (need(1)) stack[depth - 1] = std::floor(stack[depth - 1]); break;
        case OP_CEIL: if (need(1)) stack[depth - 1] = std::ceil(stack[depth - 1]); break;
        // Halves go up: 2.5 gives 3 and -2.5 gives -2.
        case OP_ROUND: if (need(1)) stack[depth - 1] = std::floor(stack[depth - 1] + 0.5); break;
        // The argument is in degrees, and the result is scaled by 180 / PI as well: SIN 30 gives
        // about 28.65.
        case OP_SIN: if (need(1)) stack[depth - 1] = exactSin(stack[depth - 1] * PI / 180) * 180 / PI; break;
        case OP_COS: if (need(1)) stack[depth - 1] = exactCos(stack[depth - 1] * PI / 180) * 180 / PI; break;
        case OP_TAN: if (need(1)) stack[depth - 1] = exactTan(stack[depth - 1] * PI / 180) * 180 / PI; break;
        case OP_NOT: if (need(1)) stack[depth - 1] = stack[depth - 1] == 0 ? 1 : 0; break;
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW: case OP_ATAN2:
        case OP_EQ: case OP_NE: case OP_GT: case OP_GE: case OP_LT: case OP_LE: case OP_AND: case OP_OR: {
            if (!need(2))
                break;
            // The value pushed last is the right-hand operand, and the result takes the place of
            // the left one: 10 4 SUB leaves 6.
            double b = stack[--depth];
            double a = stack[depth - 1];
            double r = 0;
            switch (code) {
            case OP_ADD: r = a + b; break;
            case OP_SUB: r = a - b; break;
            case OP_MUL: r = a * b; break;
            case OP_DIV: r = a / b; break;
            // The result has the sign of the left operand: -7 % 3 gives -1.
            case OP_MOD: r = std::fmod(a, b); break;
            case OP_POW: r = exactPow(a, b); break;
            // The second argument goes in first, so ATAN2(x, y) takes x before y. The result is
            // not converted to degrees.
            case OP_ATAN2: r = exactAtan2(b, a); break;
            // Comparisons and logic push 1 or 0, so their results can be used in further
            // arithmetic.
            case OP_EQ: r = a == b; break;
            case OP_NE: r = a != b; break;
            case OP_GT: r = a > b; break;
            case OP_GE: r = a >= b; break;
            case OP_LT: r = a < b; break;
            case OP_LE: r = a <= b; break;
            // Both sides have been evaluated by now, so an RND on the right draws even when the
            // left is 0.
            case OP_AND: r = a != 0 && b != 0; break;
            case OP_OR: r = a != 0 || b != 0; break;
            }
            stack[depth - 1] = r;
            break;
        }
        default:
            // Words that stand for a value. *target has not been written yet, so CURRENT gives the
            // value from before this line.
            if ((code >= OP_RESET && code <= OP_LOOP_COUNT) || (code >= OP_CURRENT && code <= OP_POWER && code != OP_MOD &&
                                                                 code != OP_POW))
                push(stackValue(trigger, code, *target, resetValue, matchValue));
            else
                broken = true;
        }
    }
    if (broken) {
        cp_log("ERROR: Bad operator line in trigger %s\n",
               trigger && trigger->definition ? trigger->definition->name.c_str() : "");
        // The cursor stands after a whole word or a whole 38 pair, so skipping from here finds the
        // true end and the next line still reads correctly.
        skipSequence(program, length, cursor);
        *target = 0;
        return;
    }
    *target = depth > 0 ? stack[0] : 0;
    // The loop stopped on the ending 0 or at length; this steps over the 0.
    skipSequence(program, length, cursor);
}

// Operator lines: the arithmetic of trigger commands, parsed once into words (floats) and
// evaluated against a running Trigger. The legacy form applies operator/operand pairs to the
// target; the stack form is reverse Polish, written after RPN or converted from infix.
#pragma once

struct Trigger;

constexpr int MAX_TRIGGER_OPERATORS = 42;
// Words a line may hold, leaving room for the conversion's mode word and the end word.
constexpr int MAX_OPERATOR_LINE_WORDS = 40;

enum OperatorCode {
    OP_ADD = 1, OP_SUB = 2, OP_MUL = 3, OP_DIV = 4, OP_RND = 5, OP_SET = 6, OP_ABS = 7, OP_RESET = 8,
    OP_STANK_HORIZ = 9, OP_STANK_VERT = 10, OP_STANK_DIRECT = 11,
    OP_CTANK_HORIZ = 12, OP_CTANK_VERT = 13, OP_CTANK_DIRECT = 14,
    OP_STANK_X = 15, OP_STANK_Y = 16, OP_CTANK_X = 17, OP_CTANK_Y = 18,
    OP_STANK_GROUNDX = 19, OP_STANK_GROUNDY = 20, OP_CTANK_GROUNDX = 21, OP_CTANK_GROUNDY = 22,
    OP_STANK_TURRETX = 23, OP_STANK_TURRETY = 24, OP_CTANK_TURRETX = 25, OP_CTANK_TURRETY = 26,
    OP_MATCH = 27, OP_TERRAIN_BOTTOM = 28, OP_LOOP_COUNT = 29,
    OP_FLOOR = 30, OP_CEIL = 31, OP_ROUND = 32, OP_SIN = 33, OP_COS = 34, OP_TAN = 35,
    OP_RPN = 36, OP_NUMBER = 38, OP_CURRENT = 39, OP_MOD = 40, OP_POW = 41, OP_TIMEDELAY = 42,
    OP_XOFFSET = 43, OP_YOFFSET = 44, OP_XOFFSET2 = 45, OP_YOFFSET2 = 46,
    OP_AX = 47, OP_BX = 48, OP_CX = 49, OP_DX = 50, OP_ANGLE = 51, OP_POWER = 52,
    OP_LPAREN = 53, OP_RPAREN = 54, OP_COMMA = 55, OP_ATAN2 = 56,
    OP_EQ = 57, OP_NE = 58, OP_GT = 59, OP_GE = 60, OP_LT = 61, OP_LE = 62, OP_AND = 63, OP_OR = 64,
    OP_NOT = 65,
};

// Appends the words of one line to words[0..count). False, with the line left out and a log
// line, when it is too long, holds a number no float can (NaN, infinite, out of range) or its
// parentheses do not balance.
bool parseOperatorLine(const char* line, float* words, int* count, bool expression);
// Rewrites the infix words [0..count) into 36, the stack form, and a 0 (not counted).
bool convertInfixToRPN(float* words, int* count);

// Evaluate the sequence that starts at *cursor in a program of length words and leave the
// cursor after its terminating 0. Nothing happens without a program.
void ProcessOperatorLine(Trigger* trigger, double* target, const float* program, int length, int* cursor,
                         double resetValue, double matchValue);
void ProcessRPNOperatorLine(Trigger* trigger, double* target, const float* program, int length, int* cursor,
                            double resetValue, double matchValue);

#include "support/TempFolders.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/triggers/operatorline.h"
#include "weapons/triggers/triggergame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> randomBounds;

bool twoTanks(int tank, TankPoints* out)
{
    if (tank == 0)
        *out = {100, 200, 100, 207, 110, 195};
    else if (tank == 1)
        *out = {300, 150, 300, 157, 290, 145};
    else
        return false;
    return true;
}

class OperatorLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TriggerGameLinks& links = triggerGameLinks();
        links.getTankPoints = twoTanks;
        links.getTerrainBottom = [] { return 479; };
        links.random = [](uint32_t bound) -> uint32_t {
            randomBounds.push_back(bound);
            return bound - 1;
        };
        randomBounds.clear();
        trigger.m_x = 200;
        trigger.m_y = 100;
        trigger.m_ax = 3;
    }
    void TearDown() override { triggerGameLinks() = TriggerGameLinks{}; }

    std::vector<float> Parse(const char* line, bool expression)
    {
        float words[MAX_TRIGGER_OPERATORS];
        int count = 0;
        parseOperatorLine(line, words, &count, expression);
        std::vector<float> program(words, words + count);
        program.push_back(0);
        return program;
    }
    double Evaluate(const char* line, bool expression, double start = 0, double reset = 0, double match = 0)
    {
        std::vector<float> program = Parse(line, expression);
        double target = start;
        int cursor = 0;
        ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, reset, match);
        EXPECT_EQ(cursor, int(program.size())) << line;
        return target;
    }

    TempFolders folders; // the log lines of bad lines need a save folder
    Trigger trigger;
};

TEST_F(OperatorLineTest, WorkedValues)
{
    struct Case {
        const char* line;
        bool expression;
        double start;
        double expected;
    } cases[] = {
        {"SET 5 + 2", false, 0, 7},
        {"RESET * 2", false, 0, 8},             // reset value 4
        {"STANK_X - 20", false, 0, 80},
        {"AX * 2 + 100", true, 0, 106},
        {"ATAN2 ( 1 , 1 )", true, 0, 0.7853981633974483},
        {"RPN 10 AX +", false, 0, 13},
        {"500", true, 0, 500},
        {"500", false, 9, 9},                   // a bare number is no operator
        {"SET 500", false, 0, 500},
        {"CTANK_VERT", false, 0, 90},
        {"CTANK_VERT", true, 0, 90},
        {"ABS SIN -90", true, 0, 57.29577951308232},
        {"2 ^ ! 3", true, 0, 1},
        {"2 ^ 3 ^ 2", true, 0, 512},
        {"10 - 4 - 3", true, 0, 3},
        {"! 0 && 1", true, 0, 1},
        {"1 || 0 == 0", true, 0, 1},
        {"SIN 90", true, 0, 57.29577951308232},
        {"RPN 1 2", false, 0, 1},
        {"NONE", false, 42, 42},
        {"NONE", true, 42, 42},
        {"ABS AX + 1", true, 0, 4},
        {"TERRAIN_BOTTOM", false, 0, 479},
        {"MATCH", false, 0, 77},                // match value 77
        {"( 1 + 2 ) * 3", true, 0, 9},
        {"7 % 4 + ROUND 2.5 + FLOOR -1.5 + CEIL 1.2", true, 0, 3 + 3 - 2 + 2},
        {"CURRENT + 1", true, 5, 6},
        {"STANK_GROUNDY + CTANK_TURRETX", true, 0, 207 + 290},
        {"XOFFSET 5 +", false, 1, 1 + 0},       // XOFFSET is no legacy operator; 5 is skipped too
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.line, c.expression, c.start, 4, 77), c.expected, 1e-9) << c.line;
}

TEST_F(OperatorLineTest, ExpressionsBecomeStackForm)
{
    std::vector<float> expected = {36, 47, 38, 2, 3, 38, 100, 1, 0};
    EXPECT_EQ(Parse("AX * 2 + 100", true), expected);
    EXPECT_EQ(Parse("NONE", true), std::vector<float>{0}) << "an empty expression stays empty";
}

TEST_F(OperatorLineTest, TankFacing)
{
    // The source tank (0) lies left of and below the position, the other right of and above it.
    EXPECT_EQ(Evaluate("STANK_HORIZ", false), 180);
    EXPECT_EQ(Evaluate("CTANK_HORIZ", false), 0);
    EXPECT_EQ(Evaluate("STANK_VERT", false), 90);
    EXPECT_NEAR(Evaluate("CTANK_DIRECT", true), std::atan2(50.0, 100.0) * 57.29577866666166, 1e-9);
    trigger.m_x = 100; // straight above the source tank's turret base
    EXPECT_EQ(Evaluate("STANK_HORIZ", false), 0);
    trigger.m_tankNumber = 5; // no such tank: every value of a missing tank is 0
    EXPECT_EQ(Evaluate("STANK_X", false, 9), 0);
    EXPECT_EQ(Evaluate("STANK_HORIZ", true, 9), 0);
}

TEST_F(OperatorLineTest, RandomDrawsFromTheMatchGenerator)
{
    EXPECT_EQ(Evaluate("RND 6", false, 10), 15);
    EXPECT_EQ(Evaluate("RND 0", false, 10), 10);
    EXPECT_EQ(randomBounds, std::vector<uint32_t>{6}) << "RND 0 draws nothing";
    EXPECT_EQ(Evaluate("RND", true), 2147483646);
}

TEST_F(OperatorLineTest, BrokenLinesStayInsideTheirArrays)
{
    std::string longLine;
    for (int i = 0; i < 30; ++i)
        longLine += "+ 1 ";
    float words[MAX_TRIGGER_OPERATORS];
    int count = 0;
    EXPECT_FALSE(parseOperatorLine(longLine.c_str(), words, &count, false));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(parseOperatorLine("( 1 + 2", words, &count, true));
    EXPECT_FALSE(parseOperatorLine("1 + 2 )", words, &count, true));
    EXPECT_EQ(count, 0);

    // Too few values on the stack, and codes the stack form does not know, give 0.
    EXPECT_EQ(Evaluate("RPN +", false, 5), 0);
    EXPECT_EQ(Evaluate("RPN 1 (", false, 5), 0);
    EXPECT_EQ(Evaluate("RPN", false, 5), 0);
    // A legacy operator without its operand is left out instead of eating the end word, and
    // a word that reads as 0 is left out instead of ending the line early.
    EXPECT_EQ(Parse("SET 2 +", false), (std::vector<float>{6, 2, 0}));
    EXPECT_EQ(Parse("FOO + 1", false), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(Parse("SET 0", false), (std::vector<float>{6, 0, 0}));
    // A bare number is evaluated as the code of its value: 6 is SET, and without its operand
    // it would take the end word and run into the next line.
    EXPECT_EQ(Parse("6", false), (std::vector<float>{0}));
    EXPECT_EQ(Parse("+ 1 38", false), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(Parse("6 9", false), (std::vector<float>{6, 9, 0}));
    EXPECT_EQ(Evaluate("6 9", false, 5), 9);
    // 36 is RPN: the rest of the line is read in the stack form, as it is evaluated.
    EXPECT_EQ(Parse("36 1 2 +", false), (std::vector<float>{36, 38, 1, 38, 2, 1, 0}));
    EXPECT_EQ(Evaluate("+ 36 36 1 2 +", false, 5), 3) << "an operand of 36 is a number";
    // Switching to the stack form: a legacy operator waiting for its operand is dropped, and
    // an infix part is converted first; either left as it was would be read out of step.
    EXPECT_EQ(Parse("SET RPN 1 2 +", false), (std::vector<float>{36, 38, 1, 38, 2, 1, 0}));
    EXPECT_EQ(Evaluate("SET RPN 1 2 +", false, 5), 3);
    EXPECT_EQ(Parse("2 * 0 RPN 4", true), (std::vector<float>{36, 38, 2, 38, 0, 3, 36, 38, 4, 0}));
    EXPECT_EQ(Evaluate("2 * 0 RPN 4", true, 5), 0) << "the bottom of the stack";
    // A broken stack line is skipped whole, past numbers that are 0.
    std::vector<float> program = Parse("RPN + 0 0", false);
    program.push_back(6);
    program.push_back(9);
    program.push_back(0);
    double target = 1;
    int cursor = 0;
    ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, 0, 0);
    EXPECT_EQ(target, 0);
    ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, 0, 0);
    EXPECT_EQ(target, 9) << "the next line is read from its own start";
}

TEST_F(OperatorLineTest, NumbersOutsideTheCodesStayNumbers)
{
    // A legacy number is kept as it was written and is no operator code; far outside the
    // codes its conversion to int was undefined.
    const double huge = double(float(3000000000.0));
    EXPECT_EQ(Parse("3000000000", false), (std::vector<float>{float(huge), 0}));
    EXPECT_EQ(Evaluate("3000000000", false, 5), 5) << "reported and skipped";
    EXPECT_EQ(Evaluate("-3000000000 SET 2", false, 5), 2);
    EXPECT_EQ(Evaluate("3000000000 INFIX 1 + 1", false, 5), 0) << "no stack value: reported, gives 0";
    EXPECT_EQ(Evaluate("1e30 INFIX 2", false, 5), 0);

    // NaN and infinities are refused with the whole line.
    for (const char* line : {"INF", "SET INF", "SET -inf", "NAN", "SET 1e39", "INF INFIX 1", "RPN 1 nan +"}) {
        for (bool expression : {false, true}) {
            float words[MAX_TRIGGER_OPERATORS];
            int count = 0;
            EXPECT_FALSE(parseOperatorLine(line, words, &count, expression)) << line;
            EXPECT_EQ(count, 0) << line;
        }
    }
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("ERROR: Number out of range \"INF\" in operator line: SET INF\n"),
              std::string::npos);
}

// An independent evaluator of the infix grammar: precedence climbing with the same levels.
struct Oracle {
    const std::vector<std::string>& t;
    size_t i = 0;

    static int Level(const std::string& op)
    {
        if (op == "||" || op == "&&") return 5;
        if (op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=") return 10;
        if (op == "+" || op == "-") return 20;
        if (op == "*" || op == "/" || op == "%") return 30;
        if (op == "^") return 40;
        return -1;
    }
    static double Apply(const std::string& op, double a, double b)
    {
        if (op == "||") return a != 0 || b != 0;
        if (op == "&&") return a != 0 && b != 0;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == "<=") return a <= b;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b;
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        if (op == "/") return a / b;
        if (op == "%") return std::fmod(a, b);
        return std::pow(a, b);
    }
    double Primary()
    {
        const std::string& tok = t[i++];
        if (tok == "(") {
            double v = Expression(0);
            ++i; // ")"
            return v;
        }
        if (tok == "!") {
            // "!" binds tighter than every binary operator but "^".
            double v = Unary();
            while (i < t.size() && t[i] == "^") {
                ++i;
                v = std::pow(v, Exponent());
            }
            return v == 0 ? 1 : 0;
        }
        return std::atof(tok.c_str());
    }
    double Exponent() { return Unary(); }
    double Unary()
    {
        double v = Primary();
        if (i < t.size() && t[i] == "^") {
            ++i;
            return std::pow(v, Unary());
        }
        return v;
    }
    double Expression(int minLevel)
    {
        double left = Unary();
        while (i < t.size() && Level(t[i]) > minLevel && t[i] != "^") {
            std::string op = t[i++];
            double right = Expression(Level(op));
            left = Apply(op, left, right);
        }
        return left;
    }
};

TEST_F(OperatorLineTest, InfixPrecedenceMatchesAnIndependentEvaluator)
{
    std::mt19937 rng(1234);
    const char* ops[] = {"+", "-", "*", "/", "%", "^", "==", "!=", "<", "<=", ">", ">=", "&&", "||"};
    for (int n = 0; n < 300; ++n) {
        std::vector<std::string> tokens;
        int terms = 2 + int(rng() % 4);
        int open = 0;
        for (int k = 0; k < terms; ++k) {
            if (rng() % 4 == 0 && k + 1 < terms) {
                tokens.push_back("(");
                ++open;
            }
            if (rng() % 6 == 0)
                tokens.push_back("!");
            tokens.push_back(std::to_string(1 + rng() % 5));
            if (open && rng() % 3 == 0) {
                tokens.push_back(")");
                --open;
            }
            if (k + 1 < terms)
                tokens.push_back(ops[rng() % 14]);
        }
        for (; open; --open)
            tokens.push_back(")");
        std::string line;
        for (const std::string& tok : tokens)
            line += tok + " ";
        if (line.size() > 100)
            continue;
        Oracle oracle{tokens};
        double expected = oracle.Expression(0);
        double got = Evaluate(line.c_str(), true);
        // Words are floats, so a large power may round; compare loosely where values are large.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << line;
        else if (std::isinf(expected))
            EXPECT_EQ(got, expected) << line;
        else
            EXPECT_NEAR(got, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << line;
    }
}

} // namespace

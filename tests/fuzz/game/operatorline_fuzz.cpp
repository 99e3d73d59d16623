// Operator lines of trigger commands in weapon packs. An input is one line, parsed in both
// modes. Properties: a line keeps within its array (sized exactly) and its word limit, holds
// finite words only, and its evaluation stops at its own end word: a line never runs into
// the line after it.
#include "weapons/triggers/Trigger.h"
#include "weapons/triggers/operatorline.h"
#include "weapons/triggers/triggergame.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

bool twoTanks(int tank, TankPoints* out)
{
    if (tank != 0 && tank != 1)
        return false;
    *out = tank == 0 ? TankPoints{100, 200, 100, 207, 110, 195} : TankPoints{300, 150, 300, 157, 290, 145};
    return true;
}

void check(const std::string& line, bool expression)
{
    const std::unique_ptr<float[]> words(new float[MAX_TRIGGER_OPERATORS]);
    int count = 0;
    parseOperatorLine(line.c_str(), words.get(), &count, expression);
    // The conversion of an expression adds its mode word to the words read.
    fuzzRequire(count >= 0 && count <= MAX_OPERATOR_LINE_WORDS + 1, "a line keeps within its word limit");
    for (int i = 0; i < count; ++i)
        fuzzRequire(std::isfinite(words[i]), "every word is finite");

    // The line, then a line that sets its target to 7, as in a command's program.
    std::vector<float> program(words.get(), words.get() + count);
    program.push_back(0);
    const int next = int(program.size());
    program.insert(program.end(), {6, 7, 0});

    Trigger trigger;
    trigger.m_ax = 3;
    trigger.m_x = 200;
    trigger.m_y = 100;
    double target = 1;
    int cursor = 0;
    ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, 5, 9);
    fuzzRequire(cursor == next, "a line's evaluation stops at its own end word");
    ProcessOperatorLine(&trigger, &target, program.data(), int(program.size()), &cursor, 5, 9);
    fuzzRequire(target == 7 && cursor == int(program.size()), "the next line is read from its own start");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TriggerGameLinks& links = triggerGameLinks();
    links.getTankPoints = twoTanks;
    links.getTerrainBottom = [] { return 479; };
    links.random = [](uint32_t bound) -> uint32_t { return bound ? bound / 2 : 0; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    check(line, false);
    check(line, true);
    return 0;
}

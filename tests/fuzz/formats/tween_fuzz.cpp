// Tween lines written by scripts and layouts: a line that reads back is written again as the
// same line, a restored tween advances without end or fault whatever its times, a curve
// text gives at most one point for every two characters, and a released tween keeps nothing
// of its curve.
#include "core/Tween.h"

#include "fuzz/fuzzing.h"

#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tween curve;
    ParseBezierStringIntoVertexList(curve, text);
    fuzzRequire(curve.GetVertexList().count <= int(size / 2 + 1), "a curve text gives few points");

    double value = 0;
    Tween tween;
    if (!tween.Deserialize(&value, text))
        return 0;
    const std::string line = tween.Serialize();
    double copyValue = 0;
    Tween copy;
    fuzzRequire(copy.Deserialize(&copyValue, line), "a written tween reads back");
    fuzzRequire(copy.Serialize() == line, "and is written again as the same line");

    for (double dt : {0.016, -1.0, 1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        tween.Update(dt);
    tween.GetPercentComplete();
    tween.GetTimeLeft();
    tween.Release();
    fuzzRequire(tween.HeldBytes() == 0, "a released tween keeps nothing of its curve");
    return 0;
}

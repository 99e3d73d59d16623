// Colour texts of layout files and scripts: a text either sets all four components to finite
// values that are not negative, or leaves the colour as it was; every colour formats in every
// form, and its name reads back as a colour of the same name.
#include "core/Color.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Color before{0.25, 0.5, 0.75, 0.125};
    Color color = before;
    if (!color.Parse(text)) {
        fuzzRequire(color.r == before.r && color.g == before.g && color.b == before.b && color.a == before.a,
                    "a text that does not parse leaves the colour as it was");
        return 0;
    }
    for (double component : {color.r, color.g, color.b, color.a})
        fuzzRequire(std::isfinite(component) && component >= 0, "components are finite and not negative");
    for (int form = 0; form <= 10; ++form)
        fuzzRequire(color.ToString(form).size() < 64, "every form is a short text");
    color.ToPacked();

    const std::string name = color.ToString(9);
    Color named;
    fuzzRequire(named.Parse(name), "the nearest name is a colour");
    fuzzRequire(named.ToString(9) == name, "the name reads back as itself");
    return 0;
}

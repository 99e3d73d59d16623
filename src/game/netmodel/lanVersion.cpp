/*
 * Settles which version this program shows on a local network: the built-in one, or a well-formed
 * one from the environment. The parser takes exactly three dotted numbers and nothing around them.
 */
#include "lanVersion.h"

#include "platform/cp_log.h"

#include <cstdlib>

namespace {

constexpr LanVersion kProgramVersion{2, 7, 3};
constexpr int32_t kLargestPart = 9999;

LanVersion chosenVersion()
{
    const char* text = std::getenv("KELVADOR_LAN_VERSION");
    if (!text || !*text)
        return kProgramVersion;
    LanVersion version{};
    if (!parseLanVersion(text, version)) {
        cp_log("LAN: KELVADOR_LAN_VERSION \"%.40s\" is not major.minor.patch; the version stays %d.%d.%d\n", text,
               kProgramVersion.major, kProgramVersion.minor, kProgramVersion.patch);
        return kProgramVersion;
    }
    cp_log("LAN: playing as version %d.%d.%d\n", version.major, version.minor, version.patch);
    return version;
}

} // namespace

bool parseLanVersion(const std::string& text, LanVersion& out)
{
    int32_t parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != '.'))
            return false;
        const size_t start = at;
        // Five digits are enough to exceed the largest part and too few to overflow: "10000" is
        // read and refused, "00007" gives 7, and a sixth digit fails the next check for a dot or
        // the end.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 5)
            parts[i] = parts[i] * 10 + (text[at++] - '0');
        if (at == start || parts[i] > kLargestPart)
            return false;
    }
    if (at != text.size())
        return false;
    // Written only on success; a refused text leaves the caller's value alone.
    out = LanVersion{parts[0], parts[1], parts[2]};
    return true;
}

const LanVersion& lanVersion()
{
    // The environment is read and logged once, on the first call.
    static const LanVersion version = chosenVersion();
    return version;
}

std::string lanVersionText()
{
    const LanVersion& version = lanVersion();
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

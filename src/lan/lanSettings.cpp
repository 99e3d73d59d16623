#include "lanSettings.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "netmodel/lanVersion.h"

#include <boost/property_tree/ptree.hpp>

namespace {

constexpr LanRgb kColours[10] = {
    {0, 0, 0},     {255, 255, 255}, {250, 0, 0},  {250, 140, 0}, {250, 250, 0},
    {100, 250, 0}, {0, 250, 250},   {50, 50, 250}, {140, 60, 250}, {250, 0, 250},
};

} // namespace

std::string lanUsername()
{
    return getCommonEngineStore().GetString(kLanUsernameKey);
}

// Bounds the stored colour to 2 to 9, leaving out black and white at 0 and 1: a stored 0 gives 2
// and a stored 12 gives 9.
int lanColour()
{
    const int32_t stored = getCommonEngineStore().GetInt(kLanColourKey);
    return stored < 3 ? 2 : stored > 8 ? 9 : stored;
}

LanRgb lanColourOf(int index)
{
    return kColours[index < 0 || index > 9 ? 1 : index];
}

// Joins the three parts with dots and puts "?" for an absent one: 1 and 2 without a patch give
// "1.2.?", and null metadata gives "?.?.?".
std::string lanPeerVersion(const boost::property_tree::ptree* metadata)
{
    std::string text;
    for (const char* key : {"appVersionMajor", "appVersionMinor", "appVersionPatch"}) {
        if (!text.empty())
            text += ".";
        text += metadata ? metadata->get<std::string>(key, "?") : "?";
    }
    return text;
}

bool lanPeerVersionMatches(const boost::property_tree::ptree* metadata)
{
    return lanPeerVersion(metadata) == lanVersionText();
}

/*
 * Turns a player's colour and weapon numbers into JSON text by way of a property tree, and
 * collects those numbers by scanning the weapon list.
 */
#include "playerMetadata.h"

#include "weapons/packs/weaponlist.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

std::string buildPlayerMetadata(int colour, const std::vector<int>& availableWeapons)
{
    boost::property_tree::ptree tree;
    tree.put("color", std::to_string(colour));
    boost::property_tree::ptree weapons;
    for (int number : availableWeapons) {
        boost::property_tree::ptree entry;
        entry.put_value(std::to_string(number));
        weapons.push_back({"", entry});
    }
    tree.add_child("availableWeapons", weapons);
    std::ostringstream text;
    boost::property_tree::write_json(text, tree, true);
    return text.str();
}

std::vector<int> availableWeaponNumbers()
{
    std::vector<int> numbers;
    const int total = totalWeapons();
    for (int n = 0; n < total; ++n) {
        const WEAPLIST_STRUCT* weapon = getWeapon(n);
        // Skipped entries do not shift the later ones: with entry 2 of four removed the result is
        // 0, 1, 3, because the numbers are positions in the full list.
        if (weapon && !weapon->removedFlag)
            numbers.push_back(n);
    }
    return numbers;
}

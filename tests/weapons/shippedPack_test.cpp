// The game's own weapon pack as the build makes it: it reads without faults, every weapon fires
// a trigger of the pack and shows an icon of the icon bank, every trigger its shells name
// exists, the default line-of-sight and air-dirt rows name weapons it ships, and its hooks run.
#include "PackFixture.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "weapons/packs/packhooks.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

class ShippedPackTest : public PackTest {
protected:
    void SetUp() override
    {
        PackTest::SetUp();
        for (const char* name : {"weaplist.wep", "weaplist.lua"})
            std::filesystem::copy_file(std::string(BUILT_DATA) + "/weapdata/" + name,
                                       folders.Data(std::string("weapdata/") + name));
        const std::string bank = std::string(BUILT_DATA) + "/icons128.bbk";
        ASSERT_TRUE(icons.Load(bank.c_str(), false, nullptr));
        setWeaponIconBank(&icons);
        const std::string pictures = std::string(BUILT_DATA) + "/weapons.bbk";
        ASSERT_TRUE(shells.Load(pictures.c_str(), false, nullptr));
        setWeaponImageBank(&shells);
        logStart = MainLog().size();
        Load();
        log = LogSince(logStart);
    }
    void TearDown() override
    {
        setWeaponIconBank(nullptr);
        setWeaponImageBank(nullptr);
        PackTest::TearDown();
    }

    BankFile icons;
    BankFile shells;
    size_t logStart = 0;
    std::string log;
};

// The names that follow "prefix" up to "suffix" on each line of the text.
std::set<std::string> namesBetween(const std::string& text, const std::string& prefix, const std::string& suffix)
{
    std::set<std::string> names;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        const size_t end = text.find(suffix, start);
        if (end != std::string::npos)
            names.insert(text.substr(start, end - start));
    }
    return names;
}

TEST_F(ShippedPackTest, ReadsWithoutFaults)
{
    ASSERT_EQ(weaponPacks().size(), 1u);
    EXPECT_STREQ(weaponPacks()[0]->name, "Starter") << "shown as \"<weapon> (Starter Pack)\"";
    EXPECT_GE(totalWeapons(), 12);
    std::set<std::string> names;
    for (int i = 0; i < totalWeapons(); ++i)
        EXPECT_TRUE(names.insert(getWeapon(i)->name).second) << getWeapon(i)->name << " twice";
    EXPECT_EQ(getWeapon(0)->id, 0) << "the known first id of weaplist.wep";

    EXPECT_EQ(log.find("ERROR: weapon pack"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unknown trigger subcommand"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to load"), std::string::npos) << log;
    EXPECT_EQ(log.find("would leave the data folder"), std::string::npos) << log;
    // A command may only miss its action while the class of that action has no reader in
    // this build; the name itself must be defined by the pack.
    const std::set<std::string> skipped = namesBetween(log, "sections in this build; \"", "\" is skipped");
    for (const std::string& missing : namesBetween(log, "Unable to find action ", " in "))
        EXPECT_TRUE(skipped.count(missing)) << missing << " is defined nowhere";
}

TEST_F(ShippedPackTest, EveryWeaponFiresATriggerOfThePackAndShowsABankIcon)
{
    for (int i = 0; i < totalWeapons(); ++i) {
        const WEAPLIST_STRUCT& weapon = *getWeapon(i);
        SCOPED_TRACE(weapon.name);
        EXPECT_NE(findTrigger(weapon.triggerName), nullptr) << weapon.triggerName;
        EXPECT_STRNE(weapon.description, "");
        ASSERT_NE(weapon.icon, nullptr);
        EXPECT_EQ(std::string(weapon.icon->name).rfind("ico_", 0), 0u) << weapon.icon->name;
        EXPECT_EQ(weapon.icon, icons.GetImage(weapon.icon->name)) << "taken from the bank, not a file";
    }
}

// Both shipped packs together: the shop and the weapon list tell every weapon apart by its
// picture, so no two weapons share an icon.
TEST_F(ShippedPackTest, EveryShippedWeaponHasAnIconOfItsOwn)
{
    std::filesystem::copy_file(std::string(BUILT_DATA) + "/weapdata/weaplist2.wep", folders.Data("weapdata/weaplist2.wep"));
    Load();
    ASSERT_EQ(weaponPacks().size(), 2u);
    std::map<std::string, std::string> owners;
    for (int i = 0; i < totalWeapons(); ++i) {
        const WEAPLIST_STRUCT& weapon = *getWeapon(i);
        ASSERT_NE(weapon.icon, nullptr) << weapon.name;
        const auto [at, added] = owners.emplace(weapon.icon->name, weapon.name);
        EXPECT_TRUE(added) << weapon.name << " shows the icon of " << at->second;
    }
}

// The records of a pack file as text: each record's kind and the lines between its braces, by
// name.
struct ShippedPackRecord {
    std::string kind;
    std::vector<std::string> lines;
};
using ShippedPackRecords = std::map<std::string, ShippedPackRecord>;

void readShippedPackRecords(const std::string& path, ShippedPackRecords& records, std::vector<std::string>& weapons)
{
    std::ifstream file(path);
    std::string line, previous;
    ShippedPackRecord* open = nullptr;
    while (std::getline(file, line)) {
        if (open) {
            if (line == "}")
                open = nullptr;
            else
                open->lines.push_back(line);
        } else if (line == "{" && previous.find(": ") != std::string::npos) {
            const size_t colon = previous.find(": ");
            const std::string kind = previous.substr(0, colon), name = previous.substr(colon + 2);
            open = &records[name];
            open->kind = kind;
            if (kind == "WEAPON")
                weapons.push_back(name);
        }
        previous = line;
    }
}

// Every record a weapon reaches through its triggers, commands and its objects' triggers:
// the weapon objects it launches and the explosions they end in.
void reachShippedPackRecord(const ShippedPackRecords& records, const std::string& name, std::set<std::string>& seen,
                            std::set<std::string>& objects, std::set<std::string>& explosions)
{
    const auto found = records.find(name);
    if (found == records.end() || !seen.insert(name).second)
        return;
    const std::string& kind = found->second.kind;
    if (kind == "EXPLOSION")
        explosions.insert(name);
    else if (kind != "WEAPON" && kind != "TRIGGER")
        objects.insert(name);
    for (const std::string& line : found->second.lines) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key == "TRIGGER:" || key == "COMMAND:" || (key.size() > 9 && key.compare(key.size() - 9, 9, "_TRIGGER:") == 0))
            reachShippedPackRecord(records, value, seen, objects, explosions);
    }
}

// A player tells weapons apart by what bursts where they land: two weapons that launch
// different shells never end in the very same explosions. Weapons that fire the same shell
// (one pellet, three, five) share its blast, and are told apart by their numbers.
TEST_F(ShippedPackTest, WeaponsOfDifferentShellsEndInDifferentExplosions)
{
    ShippedPackRecords records;
    std::vector<std::string> weapons;
    // The build scrambles the packs it ships; their sources sit side by side.
    const std::filesystem::path sources = std::filesystem::path(PACK_SOURCE).parent_path();
    for (const char* file : {"weaplist.wep", "weaplist2.wep"})
        readShippedPackRecords((sources / file).string(), records, weapons);
    ASSERT_EQ(weapons.size(), 46u);
    std::map<std::set<std::string>, std::pair<std::string, std::set<std::string>>> endings;
    int ending = 0;
    for (const std::string& weapon : weapons) {
        std::set<std::string> seen, objects, explosions;
        reachShippedPackRecord(records, weapon, seen, objects, explosions);
        ASSERT_FALSE(objects.empty()) << weapon << " launches nothing";
        if (explosions.empty())
            continue;
        ++ending;
        const auto [at, added] = endings.emplace(explosions, std::make_pair(weapon, objects));
        EXPECT_TRUE(added || at->second.second == objects)
            << weapon << " ends in the explosions of " << at->second.first << ", from other shells";
    }
    EXPECT_GT(ending, 20);
}

TEST_F(ShippedPackTest, TriggersNamedByShellsExist)
{
    std::ifstream source(PACK_SOURCE);
    ASSERT_TRUE(source) << PACK_SOURCE;
    std::string line;
    int named = 0;
    while (std::getline(source, line)) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key.size() > 9 && key.compare(key.size() - 9, 9, "_TRIGGER:") == 0 && value != "NONE") {
            EXPECT_NE(findTrigger(value.c_str()), nullptr) << line;
            ++named;
        }
    }
    EXPECT_GT(named, 10);
}

TEST_F(ShippedPackTest, TheDefaultRowsNameWeaponsOfThePack)
{
    // Line of sight and air dirt come from the default table by name; the pack sets neither,
    // so a row whose name the pack does not ship would be missing from these counts.
    std::map<std::pair<int, int>, int> counts;
    for (int i = 0; i < totalWeapons(); ++i)
        ++counts[{getWeapon(i)->lineOfSight, getWeapon(i)->airDirtCount}];
    counts.erase({0, 0});
    const std::map<std::pair<int, int>, int> expected{{{0, 1}, 6}, {{1, 0}, 3}, {{1, 6}, 1}, {{1, 255}, 3}};
    EXPECT_EQ(counts, expected);
}

TEST_F(ShippedPackTest, HooksAndTriggerScriptsRun)
{
    // As a match calls them: its start resets the weapons and begins the first round; every
    // shot resets the weapons (a fresh pack environment), ends its round and begins the next.
    BeginGameHooks();
    BeginRoundHooks();
    for (int shot = 0; shot < 3; ++shot) {
        BeginGameHooks();
        EndRoundHooks();
        BeginRoundHooks();
    }
    EndGameHooks();
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    const std::string scriptLog = ScriptLog();
    const std::string inPlay = "Starter pack: " + std::to_string(totalWeapons()) + " of " +
                               std::to_string(totalWeapons()) + " weapons in play";
    EXPECT_NE(scriptLog.find(inPlay), std::string::npos) << scriptLog;
    EXPECT_EQ(scriptLog.find(inPlay), scriptLog.rfind(inPlay)) << "once, at the start of the match";
    // The count goes on across the shots.
    size_t at = 0;
    for (int round = 1; round <= 3; ++round) {
        at = scriptLog.find("Starter pack: round " + std::to_string(round) + " over", at);
        EXPECT_NE(at, std::string::npos) << round << "\n" << scriptLog;
    }

    // Every function the pack names, hooks and trigger commands alike, is in its Lua file.
    for (const std::string& function : namesBetween(readTextFile(PACK_SOURCE), "LUA: ", "\n"))
        EXPECT_TRUE(host().FunctionExists(function.c_str())) << function;
}

} // namespace

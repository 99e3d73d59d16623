/*
 * Checks how weapon packs turn from text files into the lists the game reads. A test writes pack
 * files into the fixture's data folder, calls Load, and compares the weapon list, the packs, the
 * triggers, the bullets and the log with what the text should give. A Load replaces the weapons,
 * packs and bullets of the one before, so pointers taken earlier have to be fetched again, while
 * the image list keeps its pictures. The last tests turn to the file search, the bounds on paths
 * and the question whether a shot is still going on, which is put to callbacks that record being
 * asked.
 */
#include "PackFixture.h"

#include "weapons/triggers/triggergame.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include "core/formats/descramble.h"
#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"

#include <lauxlib.h>
#include <lua.h>

#include <filesystem>
#include <utility>
#include <string>
#include <vector>

namespace {

// Gathers the names across all packs in list order, so a single comparison checks the count and
// the order too.
std::vector<std::string> weaponNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < totalWeapons(); ++i)
        names.push_back(getWeapon(i)->name);
    return names;
}

// Ids belong to a pack and not to the list, so the same number may come up more than once.
std::vector<int> weaponIds()
{
    std::vector<int> ids;
    for (int i = 0; i < totalWeapons(); ++i)
        ids.push_back(getWeapon(i)->id);
    return ids;
}

// The list holds pointers, so the reference names the pack itself and its address can be compared
// with a weapon's pack field. at() throws on an index past the end, which fails the test there.
const WeaponPack& pack(size_t i)
{
    return *weaponPacks().at(i);
}

TEST_F(PackTest, AFolderLoadsInSortedOrderWithStableIdsAndCrossPackActions)
{
    WriteFixturePacks();
    // A folder with a pack's file ending, which the search has to pass over.
    std::filesystem::create_directories(folders.Data("weapdata/folder.wep"));
    Load();

    EXPECT_EQ(weaponNames(), (std::vector<std::string>{"Extra One", "Extra Two", "Small Shot", "Big Shot", "Splitter",
                                                        "Fifteen", "Not Fifteen"}))
        << "packs in byte order of their names; a.b.wep, notes.txt and a folder are not packs; nothing after DONE";
    // Numbering starts afresh in each pack: 0 belongs to Extra One, Small Shot and Not Fifteen
    // alike.
    EXPECT_EQ(weaponIds(), (std::vector<int>{0, 1, 0, 1, 30, 170, 0}));
    ASSERT_EQ(weaponPacks().size(), 5u);
    EXPECT_STREQ(pack(1).fileName, "weaplist.wep");
    EXPECT_STREQ(pack(1).name, "Starter Pack");
    EXPECT_EQ(pack(1).headerNumber, 3);
    // Extra One and Extra Two fill positions 0 and 1, so the second pack starts at 2. Its
    // packNumber is 1 because packs count from 0.
    EXPECT_EQ(pack(1).firstListPosition, 2);
    EXPECT_EQ(pack(1).packNumber, 1);
    EXPECT_TRUE(pack(1).newFlag);
    EXPECT_STREQ(pack(1).releaseDate, "2024-05-01");
    EXPECT_STREQ(pack(1).description, "The weapons every player starts with");
    EXPECT_EQ(pack(1).hookLabels[PACK_HOOK_BEGINGAME], "BEGINGAME \"Starter Pack\" (function=\"starterBegin\")");
    EXPECT_EQ(getWeaponByName("Splitter")->pack, &pack(2));

    // BIG_SHOT, read first, names a record and a trigger of the second pack.
    const TRIGGER_STRUCT* bigShot = findTrigger("BIG_SHOT");
    // The asserts stop the test before a null pointer or a missing element is used below.
    ASSERT_NE(bigShot, nullptr);
    ASSERT_EQ(bigShot->commands.size(), 2u);
    ASSERT_EQ(bullets.size(), 2u);
    // Comparing addresses shows that the command is linked to the loaded record itself. As that
    // record comes from a later pack, the link cannot be made before the later pack is read.
    EXPECT_EQ(bigShot->commands[0]->actionRecord, bullets[1].get());
    EXPECT_EQ(bigShot->commands[0]->kind, ACTION_BULLET);
    EXPECT_EQ(bigShot->commands[1]->actionRecord, findTrigger("SPLITTER"));
    EXPECT_EQ(bigShot->commands[1]->kind, ACTION_TRIGGER);
    EXPECT_EQ(bullets[1]->speed, 5);

    // Keeps a weapon in a script variable across the next Load, for the last check of this test.
    ASSERT_EQ(Run("kept = getWeapon(2)"), WEAPSCRIPT_OK);
    Load();
    EXPECT_EQ(totalWeapons(), 7) << "a reload replaces the list";
    EXPECT_EQ(weaponPacks().size(), 5u);
    EXPECT_EQ(bullets.size(), 2u);
    EXPECT_EQ(bulletFrees, 2) << "each load frees the records of the one before";
    EXPECT_NE(Run("x = kept.name"), WEAPSCRIPT_OK) << "a weapon of the freed list is dead to scripts";
}

TEST_F(PackTest, KeywordLinesFollowTheirRules)
{
    // The first two lines are read by position as name and number; keywords start after them.
    // VERSION: has nothing behind it, so the blank line is passed over and DONE becomes its value.
    // Were that DONE obeyed, no weapon would load.
    WritePack("keywords.wep", R"(Keyword Pack
42
VERSION:

DONE
NEW_PACK: true
PAUSE
RELEASE_DATE: 0123456789012345678901234567890123456789
UNKNOWN_KEY: WEAPON: Swallowed
WEAPON_INDEX: 12
BEGINGAME_LUA: first
BEGINGAME_LUA: second
WEAPON: After Index
{
}
WEAPON: Next
{
}
DONE
WEAPON: Beyond Done
{
}
)");
    Load();
    ASSERT_EQ(weaponPacks().size(), 1u);
    EXPECT_EQ(pack(0).headerNumber, 42);
    EXPECT_FALSE(pack(0).newFlag) << "only TRUE sets the flag";
    // Of the 40 digits, 29 characters stay.
    EXPECT_STREQ(pack(0).releaseDate, "01234567890123456789012345678") << "cut to its field";
    EXPECT_EQ(pack(0).firstWeaponId, 12);
    // A later line for the same hook replaces the earlier one, and the label is built from the
    // name that remains.
    EXPECT_STREQ(pack(0).hookFunctions[PACK_HOOK_BEGINGAME], "second");
    EXPECT_EQ(pack(0).hookLabels[PACK_HOOK_BEGINGAME], "BEGINGAME \"Keyword Pack\" (function=\"second\")");
    EXPECT_EQ(weaponNames(), (std::vector<std::string>{"After Index", "Next"}))
        << "VERSION: took DONE as its value; PAUSE took no value; an unknown key took its line";
    // WEAPON_INDEX: 12 sets the id of the next weapon, and counting goes on from there.
    EXPECT_EQ(weaponIds(), (std::vector<int>{12, 13}));
}

TEST_F(PackTest, WeaponSectionsReadTheirKeysOverTheDefaults)
{
    WritePack("weapons.wep", R"(Weapons
1
WEAPON: Rail Slug
{
    COST: 300
    LINE_OF_SIGHT: 0
}
WEAPON: Dirt Jet
{
}
WEAPON: Plain
{
    UNKNOWN: 5
    COST: 7
    }x
    TRIGGER: PLAIN_TRIGGER
    LUA: plainFired
    DESCRIPTION: Falls  where it lands
    NEW_WEIGHT: 3
    DIRT_REMOVAL_RATING: 0.75
    AIR_DIRT_COUNT: 2
    DIRT_FALL_AT_END: 0
    DIRT_TEXTURE_UPDATE_TIME: 40
    EASING_TRACK_SOURCE_TANK: 2
    ZOOM_OUT: 1
    DAMAGE_CAP: 250
}
WEAPON: Bare
{ }
WEAPON: Flags
{
    DIRT_FALL_AT_END: 2
    ZOOM_OUT: 0
    DESCRIPTION: )" + std::string(300, 'd') + R"(
}
)");
    Load();
    ASSERT_EQ(totalWeapons(), 5);
    const WEAPLIST_STRUCT* sniper = getWeapon(0);
    EXPECT_EQ(sniper->lineOfSight, 0) << "its key turns the default off again";
    EXPECT_EQ(sniper->cost, 300);
    // Dirt Jet has no keys, yet its line of sight is on, while Plain below has it off, so this
    // default depends on the weapon. Defaults must be in place before the keys are read, or the 0
    // given for Rail Slug would be overwritten.
    EXPECT_EQ(getWeapon(1)->lineOfSight, 1);
    EXPECT_EQ(getWeapon(1)->airDirtCount, 255);

    const WEAPLIST_STRUCT* plain = getWeapon(2);
    EXPECT_EQ(plain->cost, 7) << "an unknown key is skipped by itself, its value with it";
    // The trigger name stands after the }x line, so it arrives only if reading went on past it.
    EXPECT_STREQ(plain->triggerName, "PLAIN_TRIGGER") << "}x does not end the section";
    EXPECT_STREQ(plain->luaFunctionName, "plainFired");
    // Both spaces survive, so a description is taken as the rest of its line and not word by word.
    EXPECT_STREQ(plain->description, "Falls  where it lands");
    EXPECT_EQ(plain->weight, 3);
    EXPECT_DOUBLE_EQ(plain->dirtRemovalRating, 0.75);
    EXPECT_EQ(plain->lineOfSight, 0);
    EXPECT_EQ(plain->airDirtCount, 2);
    EXPECT_FALSE(plain->dirtFallAtEndFlag);
    EXPECT_EQ(plain->dirtTextureUpdateTime, 40);
    // EASING_TRACK_SOURCE_TANK: fills this differently named field, and its value 2 counts as
    // true.
    EXPECT_TRUE(plain->easingTrackCurrentTank);
    EXPECT_TRUE(plain->zoomOutFlag);
    EXPECT_EQ(plain->damageCap, 250);
    EXPECT_EQ(plain->pack, &pack(0));

    const WEAPLIST_STRUCT* bare = getWeapon(3);
    // Bare has both braces on one line and no keys, so it shows the plain defaults.
    EXPECT_EQ(bare->damageCap, 1000);
    EXPECT_TRUE(bare->dirtFallAtEndFlag);
    EXPECT_FALSE(bare->zoomOutFlag);
    EXPECT_EQ(bare->cost, 0);
    EXPECT_TRUE(getWeapon(4)->dirtFallAtEndFlag);
    EXPECT_FALSE(getWeapon(4)->zoomOutFlag);
    EXPECT_EQ(std::string(getWeapon(4)->description), std::string(255, 'd')) << "a description is cut to its field";
}

TEST_F(PackTest, QueriesOfTheList)
{
    WritePack("five.wep", "Five\n1\nWEAPON: A\n{ }\nWEAPON: B\n{ }\nWEAPON: C\n{ }\nWEAPON: D\n{ }\nWEAPON: E\n{ }\n");
    // Asked before the first Load on purpose: the queries must cope with a list that holds
    // nothing.
    EXPECT_EQ(getWeapon(0), nullptr) << "an empty list";
    EXPECT_EQ(totalActiveWeapons(), 0);
    Load();
    ASSERT_EQ(totalWeapons(), 5);
    getWeapon(0)->removedFlag = true;
    getWeapon(1)->removedFlag = true;
    // Active positions skip removed weapons while list positions stay put. With A and B removed,
    // active 0 is C at list position 2, active 2 is E, and active 3 is past the end.
    EXPECT_STREQ(getActiveWeapon(0)->name, "C");
    EXPECT_EQ(getActiveWeapon(3), nullptr);
    EXPECT_EQ(getActiveWeapon(-1), nullptr);
    EXPECT_EQ(totalActiveWeapons(), totalWeapons() - 2);
    // The removed flag counts against the active weapons alone; these two totals still include A
    // and B.
    EXPECT_EQ(totalAcquirableWeapons(), 5);
    EXPECT_EQ(totalUnlockedWeapons(), 5);
    EXPECT_EQ(getUnlockedWeapon(4), getWeapon(4));
    EXPECT_EQ(getWeapon(-1), nullptr);
    EXPECT_EQ(getWeapon(totalWeapons()), nullptr);
    EXPECT_EQ(getWeaponByName("c"), nullptr) << "letter case matters";
    EXPECT_EQ(getWeaponByName("C"), getWeapon(2));
}

TEST_F(PackTest, ScriptsReadWeaponsButCannotChangeThem)
{
    WritePack("one.wep", "One\n1\nWEAPON: Mud Stream\n{\nCOST: 12\nDESCRIPTION: It streams mud\n}\n");
    Load();
    // Eval hands back the value as text, hence the quoted number.
    EXPECT_EQ(Eval("getWeaponByName('Mud Stream').cost"), "12");
    EXPECT_EQ(Eval("getWeapon(0).description"), "It streams mud");
    EXPECT_EQ(Eval("getActiveWeapon(0).airDirtCount"), "255");
    EXPECT_EQ(Eval("getWeapon(0).dirtFallAtEndFlag"), "true");
    EXPECT_EQ(Eval("getWeapon(1)"), "nil");
    EXPECT_EQ(Eval("totalWeapons()"), "1");
    // The assignment has to fail in the script, and the C++ side is then read to see that the cost
    // stayed at 12.
    EXPECT_NE(Run("getWeapon(0).cost = 1"), WEAPSCRIPT_OK);
    EXPECT_EQ(getWeapon(0)->cost, 12);
}

TEST_F(PackTest, IconsGoToTheWeaponImageList)
{
    Image icon;
    ASSERT_TRUE(icon.Create(4, 3));
    ASSERT_TRUE(icon.SaveBMP("weapdata\\pack_icon.bmp"));
    WritePack("icons.wep", "Icons\n1\nWEAPON: Pictured\n{\nICON: pack_icon.bmp\n}\nWEAPON: Escaping\n{\n"
                           "ICON: ../pack_icon.bmp\n}\nWEAPON: Missing\n{\nICON: no_such_icon.bmp\nCOST: 5\n}\n");
    // Remembers where the log ends, so that only messages written by this Load are searched.
    const size_t logStart = MainLog().size();
    Load();
    ASSERT_EQ(totalWeapons(), 3);
    const int position = weaponImageList().Find("weapdata\\pack_icon.bmp");
    ASSERT_GE(position, 0);
    // The weapon points at the list's own image and holds no copy. The width of 4 shows it is the
    // picture saved above.
    EXPECT_EQ(getWeapon(0)->icon, weaponImageList().GetByIndex(position));
    EXPECT_EQ(getWeapon(0)->icon->width, 4);
    // A refused path costs the weapon its icon but not its place: all three weapons are in the
    // list.
    EXPECT_EQ(getWeapon(1)->icon, nullptr);
    EXPECT_NE(LogSince(logStart).find("\"../pack_icon.bmp\" would leave the data folder"), std::string::npos);
    EXPECT_EQ(getWeapon(2)->icon, nullptr);
    EXPECT_EQ(getWeapon(2)->cost, 5) << "the section reads on after an icon that does not load";
    Load();
    // The position found after the first Load is still good, so a reload neither empties the image
    // list nor shifts this entry.
    EXPECT_EQ(getWeapon(0)->icon, weaponImageList().GetByIndex(position)) << "a reload finds the image loaded";
}

TEST_F(PackTest, LuaFilesLoadInFileOrderAndStayInTheDataFolder)
{
    WriteScript("weapdata/packs.lua", "function fired() return true end");
    std::string bytecode;
    // Compiles the text without running it and leaves the function on the stack, where lua_dump
    // expects it.
    ASSERT_EQ(luaL_loadstring(L(), "function compiled() end"), LUA_OK);
    // Lua may hand over the bytecode in several pieces, so they are appended. Returning 0 tells it
    // to go on. The string comes in through the last pointer, since a lambda that captures cannot
    // serve as a C callback.
    lua_dump(L(), [](lua_State*, const void* p, size_t n, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
        return 0;
    }, &bytecode, 0);
    // lua_dump leaves the function on the stack.
    lua_pop(L(), 1);
    WriteScript("weapdata/compiled.lua", bytecode);
    // Valid source placed above the data folder, so that its place is the reason it does not load.
    writeTextFile(folders.Root() + "/outside.lua", "function outside() end");

    WritePack("a.wep", "A\n1\nLUA_FILE: packs.lua\nLUA_FILE: ../../outside.lua\nWEAPON: Fires\n{\nLUA: fired\n}\n");
    WritePack("b.wep", "B\n1\nLUA_FILE: compiled.lua\nWEAPON: Compiled\n{\n}\n");
    const size_t logStart = MainLog().size();
    Load();
    // The field keeps the last LUA_FILE: line even though that file was refused; packs.lua from
    // the line before was loaded all the same.
    EXPECT_STREQ(pack(0).luaFile, "../../outside.lua");
    EXPECT_TRUE(host().FunctionExists("fired"));
    EXPECT_FALSE(host().FunctionExists("outside"));
    EXPECT_NE(LogSince(logStart).find("\"../../outside.lua\" would leave the data folder"), std::string::npos);
    EXPECT_FALSE(host().FunctionExists("compiled")) << "compiled Lua is refused";
    EXPECT_NE(ScriptLog().find("FILENAME:compiled.lua"), std::string::npos) << ScriptLog();
    EXPECT_EQ(weaponNames(), (std::vector<std::string>{"Fires", "Compiled"}));
}

TEST_F(PackTest, FaultsAreReportedWithFileAndLineAndTheRestLoads)
{
    const std::string longName(60, 'N');
    // The positions in the expected messages count the lines of this text from 1: pack name 1,
    // number 2, the overlong weapon 3, Kept 7 and its trigger 9. A line added here moves the
    // positions after it.
    WritePack("a_faults.wep", "Faults\n1\nWEAPON: " + longName + "\n{\nCOST: 1\n}\nWEAPON: Kept\n{\nTRIGGER: " +
                                  std::string(80, 'T') + "\n}\nWEAPON: Kept Too\n{\n}\nTRIGGER: " + longName +
                                  "\n{\n}\nDOGAME_LUA: " + longName + "\nLIGHTNING: BOLT\n{\nCOLOR: red\n}\n" +
                                  "WEAPON: After Bolt\n{\n}\nWEAPON: Open\n{\nCOST: 3\n");
    WritePack("b_name.wep", std::string(60, 'P') + "\n1\nWEAPON: Lost\n{\n}\n");
    WritePack("c_good.wep", "Good\n1\nWEAPON: Good\n{\n}\n");
    const size_t logStart = MainLog().size();
    Load();
    const std::string log = LogSince(logStart);

    EXPECT_EQ(weaponNames(), (std::vector<std::string>{"Kept Too", "After Bolt", "Open", "Good"}));
    // The overlong name used up id 0 and Kept id 1, so Kept Too gets 2. Good starts again at 0 in
    // its own pack.
    EXPECT_EQ(weaponIds(), (std::vector<int>{2, 3, 4, 0})) << "a refused weapon keeps its id";
    EXPECT_EQ(getWeaponByName("Open")->cost, 3) << "a section without its closing brace keeps what it read";
    EXPECT_NE(log.find("ERROR: weapon pack a_faults.wep:3: the weapon name \"" + longName), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: weapon pack a_faults.wep:9: the trigger name of the weapon \"Kept\" is too long"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: weapon pack a_faults.wep:14: the trigger name \"" + longName), std::string::npos)
        << log;
    EXPECT_EQ(findTrigger(longName.c_str()), nullptr);
    EXPECT_NE(log.find("ERROR: weapon pack a_faults.wep:17: the DOGAME function name"), std::string::npos) << log;
    // An overlong function name leaves the hook empty; it is not cut to fit, which could name
    // another function.
    EXPECT_STREQ(pack(0).hookFunctions[PACK_HOOK_DOGAME], "");
    EXPECT_NE(log.find("Weapon pack a_faults.wep:18: no reader for LIGHTNING: sections"), std::string::npos) << log;
    // The message gives the line that opened the section, not the end of the file where the brace
    // was missed.
    EXPECT_NE(log.find("ERROR: weapon pack a_faults.wep:25: the WEAPON: section \"Open\" has no closing brace"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: weapon pack b_name.wep:1: the pack name is longer than 49 characters"),
              std::string::npos)
        << log;
    // The pack with the overlong name is dropped whole, its weapon Lost included, so Good follows
    // as pack 1.
    ASSERT_EQ(weaponPacks().size(), 2u);
    EXPECT_STREQ(pack(1).name, "Good");
}

TEST_F(PackTest, APackFileNameTooLongForItsFieldIsNotLoaded)
{
    // The content is in order, so the 54 characters of the file name are what keeps this pack out.
    const std::string name = std::string(50, 'x') + ".wep";
    WritePack(name, "Long\n1\nWEAPON: Long\n{\n}\n");
    WritePack("short.wep", "Short\n1\nWEAPON: Short\n{\n}\n");
    Load();
    EXPECT_EQ(weaponNames(), std::vector<std::string>{"Short"});
}

TEST_F(PackTest, PackFilesOfFoldersAndSubFolders)
{
    std::filesystem::create_directories(folders.Data("extra/deeper/deepest"));
    // One pack file at each depth, then a name with a second dot and a text file, neither of which
    // may be listed.
    for (const char* name : {"extra/one.wep", "extra/deeper/two.weap", "extra/deeper/deepest/three.wep",
                             "extra/deeper/not.a.wep", "extra/deeper/readme.txt"})
        writeTextFile(folders.Data(name), "x");
    std::vector<std::string> names;
    findWeaponPackFiles("extra", 16, names, 1024);
    // A folder is entered when its name comes up in the order: deeper sorts before one.wep and
    // deepest before two.weap, so the innermost file is listed first.
    EXPECT_EQ(names, (std::vector<std::string>{"three.wep", "two.weap", "one.wep"})) << "each folder in name order";
    names.clear();
    findWeaponPackFiles("extra", 1, names, 1024);
    EXPECT_EQ(names, (std::vector<std::string>{"two.weap", "one.wep"})) << "depth 1 reaches one level down";
    names.clear();
    findWeaponPackFiles("extra", 16, names, 2);
    EXPECT_EQ(names.size(), 2u) << "the list stops when it is full";
}

TEST_F(PackTest, DataPathsAreBounded)
{
    EXPECT_EQ(resolveDataPath(std::string(3000, 'a').c_str()), std::string(2047, 'a'));
    EXPECT_EQ(weaponDataPath("boom.wav"), "weapdata\\boom.wav");
    // An empty string is how a refused path is reported, here for an absolute path and next for
    // one that climbs.
    EXPECT_EQ(weaponDataPath("/etc/passwd"), "");
    EXPECT_EQ(weaponDataPath("..\\x"), "");
}

// Shared by the callbacks below, which are plain functions without room for data: asked collects
// the terms in the order they are put, and answerTrue names the one term to answer yes to, or none
// when empty.
std::vector<std::string> asked;
std::string answerTrue;

// The callback gets no argument that would tell the kinds apart, so each kind has a function of
// its own, made from the template.
template <int Kind>
bool objectsActive()
{
    // Kind indexes this table directly, so its order must follow the action constants; the empty
    // entries fill the places before the bullets.
    static const char* const names[] = {"", "", "bullets", "explosions", "shrapnels", "dirtballs", "fires",
                                        "superBalls", "cruisers", "zappers", "dirtSlingers", "magicWalls",
                                        "dirtMovers", "tracers", "jumpJets", "lightnings", "fogs", "debris"};
    asked.push_back(names[Kind]);
    return answerTrue == names[Kind];
}

// The sequence counts from 0, so ACTION_BULLET is added to reach the real kinds. The fold then
// registers them one after another, with the other four hooks left null.
template <int... Kinds>
void setActiveTerms(std::integer_sequence<int, Kinds...>)
{
    (setActionClass(Kinds + ACTION_BULLET, ActionClass{nullptr, nullptr, nullptr, nullptr,
                                                       &objectsActive<Kinds + ACTION_BULLET>}),
     ...);
}

TEST_F(PackTest, TheShotGoesOnWhileAnyTermHoldsAskedInItsOrder)
{
    // The 1 is added because both the bullet and the debris kind are included.
    setActiveTerms(std::make_integer_sequence<int, ACTION_DEBRIS - ACTION_BULLET + 1>{});
    TriggerGameLinks& game = triggerGameLinks();
    game.terrainEffectsActive = [] { asked.push_back("terrainEffects"); return answerTrue == "terrainEffects"; };
    game.isDirtFalling = [] { asked.push_back("dirt"); return answerTrue == "dirt"; };
    game.tanksActive = [] { asked.push_back("tanks"); return answerTrue == "tanks"; };

    const std::vector<std::string> order = {"bullets", "cruisers", "debris", "dirtballs", "dirtSlingers", "explosions",
                                            "fires", "terrainEffects", "magicWalls", "dirtMovers", "shrapnels",
                                            "superBalls", "zappers", "tracers", "dirt", "fogs", "lightnings",
                                            "tanks"};
    // With no term answering yes the chain runs to its end, so asked holds the full order.
    EXPECT_FALSE(weaponsActive());
    EXPECT_EQ(asked, order) << "triggers are asked between super balls and zappers; jump jets have no objects";

    asked.clear();
    answerTrue = "magicWalls";
    EXPECT_TRUE(weaponsActive());
    // magicWalls is the ninth term, so nine names are recorded and the dirt movers are not
    // reached.
    EXPECT_EQ(asked, std::vector<std::string>(order.begin(), order.begin() + 9)) << "the first true term ends it";

    asked.clear();
    answerTrue.clear();
    // The delay keeps the launched trigger waiting, so it is still alive when weaponsActive asks.
    WritePack("t.wep", "T\n1\nTRIGGER: WAIT\n{\nTIMEDELAY: 100\n}\n");
    Load();
    launchTrigger("WAIT", 0, 0, 0, 0, 0, REGISTERS{}, 0);
    EXPECT_TRUE(weaponsActive()) << "a live trigger";
    EXPECT_EQ(asked.back(), "superBalls");
    // The waiting trigger would otherwise keep the final check true.
    ResetTriggers();

    // Takes the recording callbacks out again, so that code run later does not call into this
    // test.
    game = TriggerGameLinks{};
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        setActionClass(kind, {});
    EXPECT_FALSE(weaponsActive()) << "nothing handed in: nothing is going on";
}

} // namespace

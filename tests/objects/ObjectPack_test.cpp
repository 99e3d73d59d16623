// The game's weapon packs as the build makes them, read with every weapon-object class of the
// build: they read without faults, every command finds its action and every class has a
// weapon whose trigger reaches an object of that class.
#include "ObjectClassTest.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "objects/projectiles/Bullet.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <filesystem>
#include <map>
#include <string>

namespace {

class ObjectPackTest : public ObjectClassTest {
protected:
    // The packs are read from a copy in the test's own folder. Both image banks are set before the
    // packs are loaded, so they are in place while the weapons are read. The log is cut at its
    // earlier length, so the tests search only what the loading wrote.
    void SetUp() override
    {
        ObjectClassTest::SetUp();
        std::filesystem::copy(std::string(BUILT_DATA) + "/weapdata", folders.Data("weapdata"),
                              std::filesystem::copy_options::recursive);
        const std::string bank = std::string(BUILT_DATA) + "/icons128.bbk";
        ASSERT_TRUE(icons.Load(bank.c_str(), false, nullptr));
        setWeaponIconBank(&icons);
        const std::string pictures = std::string(BUILT_DATA) + "/weapons.bbk";
        ASSERT_TRUE(shells.Load(pictures.c_str(), false, nullptr));
        setWeaponImageBank(&shells);
        const size_t start = MainLog().size();
        loadWeaponPacks("weapdata\\");
        log = MainLog().substr(start);
    }
    void TearDown() override
    {
        // The packs are freed and the banks detached before the base class frees the records. The
        // bank pointers must be cleared here, since they point at members that end with this test.
        freeWeaponPacks();
        setWeaponIconBank(nullptr);
        setWeaponImageBank(nullptr);
        ObjectClassTest::TearDown();
    }

    BankFile icons;
    BankFile shells;
    std::string log;
};

TEST_F(ObjectPackTest, BothPacksReadWithoutFaultsAndEveryActionIsFound)
{
    ASSERT_EQ(weaponPacks().size(), 2u);
    EXPECT_EQ(log.find("ERROR: weapon pack"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to find action"), std::string::npos) << log;
    EXPECT_EQ(log.find("is skipped"), std::string::npos) << log;
}

// Whether the trigger reaches an action of the kind, through the triggers it starts and the
// end-of-life triggers of the shells it fires.
bool reaches(const char* triggerName, int kind, int depth = 4)
{
    // The depth also ends the search when triggers start each other in a circle. With 4, the named
    // trigger and up to three further ones along a chain are examined; an unknown name counts as
    // not reached.
    const TRIGGER_STRUCT* trigger = findTrigger(triggerName);
    if (!trigger || depth == 0)
        return false;
    for (const auto& command : trigger->commands) {
        // A direct match is tested first, so a search for ACTION_BULLET succeeds at the shell
        // itself without following its explosion trigger.
        if (command->kind == kind)
            return true;
        if (command->kind == ACTION_TRIGGER && reaches(command->actionName.c_str(), kind, depth - 1))
            return true;
        // A shell is followed only if its command was resolved to a record, because the name of
        // the next trigger is stored there.
        if (command->kind == ACTION_BULLET && command->actionRecord &&
            reaches(static_cast<const BULLET_STRUCT*>(command->actionRecord)->explosionTriggerName, kind, depth - 1))
            return true;
    }
    return false;
}

TEST_F(ObjectPackTest, EachClassHasAWeapon)
{
    const std::map<std::string, int> weapons = {
        {"Pellet", ACTION_BULLET},         {"Heavy Shell", ACTION_EXPLOSION},  {"Crawler", ACTION_CRUISER},
        {"Super Ball", ACTION_SUPERBALL},  {"Marker Shell", ACTION_TRACER},    {"Dirt Ball", ACTION_DIRTBALL},
        {"Jump Jets", ACTION_JUMPJETS},    {"Thunderbolt", ACTION_LIGHTNING},  {"Shrapnel Shell", ACTION_SHRAPNEL},
        {"Napalm", ACTION_FIRE},           {"Toxic Cloud", ACTION_FOG},        {"Rampart", ACTION_MAGICWALL},
        {"Dirt Fountain", ACTION_DIRTSLINGER}, {"Mole", ACTION_DIRTMOVER},     {"Zap Gun", ACTION_ZAPPER},
        {"Rock Drop", ACTION_DEBRIS},
    };
    // The map drops repeated names, so a weapon listed twice would make it too small. The sizes
    // compare counts alone: a new class needs a new entry here, with its own kind.
    EXPECT_EQ(weapons.size(), size_t(ACTION_DEBRIS - ACTION_BULLET + 1)) << "one weapon for every class";
    for (const auto& [name, kind] : weapons) {
        const WEAPLIST_STRUCT* weapon = getWeaponByName(name.c_str());
        // The assertion stops the test before a missing weapon is read through a null pointer.
        ASSERT_NE(weapon, nullptr) << name;
        EXPECT_TRUE(reaches(weapon->triggerName, kind)) << name;
    }
}

} // namespace

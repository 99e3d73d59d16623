/*
 * Sets up weapon packs for tests: plain text is scrambled by the real tool into the data folder,
 * then loaded, and bullet sections go to a small reader registered for ACTION_BULLET. The records
 * and the count of frees are static because the registered functions are plain functions without a
 * test object; SetUp clears them for each test.
 */
#include "PackFixture.h"

#include "core/tokens.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponpacks.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

std::vector<std::unique_ptr<FakeBullet>> PackTest::bullets;
int PackTest::bulletFrees = 0;

namespace {

const char* readBullet(const char* text, const char* name)
{
    auto bullet = std::make_unique<FakeBullet>();
    bullet->name = name;
    char token[256];
    const char* p = getNextToken(text, token, -1, nullptr, sizeof token);
    // An empty token also ends the loop, so a section without its closing brace cannot run on for
    // ever.
    while (token[0] && std::strcmp(token, "}") != 0) {
        p = getNextToken(p, token, -1, nullptr, sizeof token);
        if (std::strcmp(token, "SPEED:") == 0) {
            p = getNextToken(p, token, -1, nullptr, sizeof token);
            bullet->speed = std::atoi(token);
        }
    }
    // The address is registered before the move, which empties the local pointer. The record
    // itself stays where it is when the vector grows.
    addAction(name, bullet.get(), ACTION_BULLET);
    PackTest::bullets.push_back(std::move(bullet));
    return p;
}

void freeBullets()
{
    PackTest::bullets.clear();
    ++PackTest::bulletFrees;
}

} // namespace

void PackTest::SetUp()
{
    WeapScriptTest::SetUp();
    std::filesystem::create_directories(folders.Data("weapdata"));
    bullets.clear();
    bulletFrees = 0;
    ActionClass bulletClass;
    bulletClass.loadConfig = readBullet;
    bulletClass.freeConfigs = freeBullets;
    setActionClass(ACTION_BULLET, bulletClass);
}

void PackTest::TearDown()
{
    // The packs go first, while the bullet class still has its free function and the host is still
    // running.
    freeWeaponPacks();
    setActionClass(ACTION_BULLET, {});
    WeapScriptTest::TearDown();
}

void PackTest::WritePack(const std::string& name, const std::string& text)
{
    const std::string plain = folders.Temp("plain-" + name);
    writeTextFile(plain, text);
    const std::string command =
        std::string(SCRAMBLE_TOOL) + " '" + plain + "' '" + folders.Data("weapdata/" + name) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void PackTest::WriteFixturePacks()
{
    for (const auto& entry : std::filesystem::directory_iterator(PACK_FIXTURES))
        WritePack(entry.path().filename().string(), readTextFile(entry.path().string()));
}

void PackTest::Load()
{
    loadWeaponPacks("weapdata\\");
}

// A weapon host with a weapon data folder whose packs are made by the scrambling tool, and a
// stand-in reader of BULLET: sections so that packs can define weapon-object records.
#pragma once

#include "WeapScriptFixture.h"

#include <memory>
#include <string>
#include <vector>

struct FakeBullet {
    std::string name;
    int speed = 0;
};

class PackTest : public WeapScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Scrambles the plain text with tools/scramble into weapdata/name.
    void WritePack(const std::string& name, const std::string& text);
    // Every file of tests/weapons/fixtures/packs, scrambled the same way.
    void WriteFixturePacks();
    void Load();
    std::string LogSince(size_t start) const { return MainLog().substr(start); }

public:
    // The records the stand-in reader made, and how often the packs freed them.
    static std::vector<std::unique_ptr<FakeBullet>> bullets;
    static int bulletFrees;
};

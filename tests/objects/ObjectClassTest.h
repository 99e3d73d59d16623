// A weapon host with every weapon-object class of the build handed in, for the tests of the
// real classes: sections are read through the class readers, triggers through the trigger
// reader, and scripts can leave notes.
#pragma once

#include "../weapons/WeapScriptFixture.h"

#include "weapons/triggers/triggers.h"

#include <string>
#include <vector>

class ObjectClassTest : public WeapScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads one section of the class's keyword; the record it made, or null.
    template <class Record>
    Record* Section(const char* (*load)(const char*, const char*), const char* name, const char* body,
                    int expectedKind)
    {
        load(body, name);
        int kind = 0;
        void* record = findAction(name, &kind);
        EXPECT_EQ(kind, expectedKind) << name;
        return static_cast<Record*>(record);
    }
    void DefineTrigger(const char* name, const std::string& body);
    // A trigger that leaves the note "name" when it runs.
    void NoteTrigger(const char* name);
    // Runs the live triggers until none is left.
    static void RunTriggers();

    static std::vector<std::string> notes;
};

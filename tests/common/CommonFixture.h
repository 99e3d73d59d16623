// A fixture for the common services: fresh save folders, graphics mode 3, a fake millisecond
// clock, the engine store opened on an empty "engine.cfg" and the common switches and levels
// back at their start values.
#pragma once

#include "common/commonServices.h"
#include "common/commonState.h"
#include "common/commonTiming.h"
#include "core/formats/Preferences.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "support/RecordingSfxEngine.h"
#include "support/SizedGlView.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

class CommonFixture : public ::testing::Test {
protected:
    static inline uint32_t now = 0;
    static uint32_t fakeClock() { return now; }

    TempFolders folders;
    RecordingSfxEngine* sfx = nullptr; // what the services asked of sound

    void SetUp() override
    {
        auto engine = std::make_unique<RecordingSfxEngine>();
        sfx = engine.get();
        AudioPlayback::sharedInstance().setSfxEngine(std::move(engine));
        now = 100000;
        setCommonClock(fakeClock);
        cp_getAppDelegate().graphicsMode = 3;
        commonState().switches = CommonSwitches{};
        commonState().levels = CommonLevels{};
        commonState().pointer = CommonPointer{};
        commonState().config.videoModeCallback = nullptr;
        commonState().config.resetCallback = nullptr;
        // An empty file replaces whatever an earlier test left in the store's tree; the
        // engine defaults are applied on top.
        writeTextFile(folders.Save("engine.cfg"), "{}\n");
        openCommonPreferences("engine.cfg", 32);
        cp_setWaveFlag(true);
        cp_setMusicFlag(true);
        takeCommonLastSeenValues();
        timeControl(1.0);
        setCommonFreeze(true);
        doCommonSettings(0, 0); // takes any frozen step an earlier test left requested
        setCommonFreeze(false);
    }

    void TearDown() override
    {
        AudioPlayback::sharedInstance().setSfxEngine(nullptr);
        setCommonClock(nullptr);
        cp_setGLView(nullptr);
        cp_getAppDelegate().graphicsMode = 0;
    }

    // Starts the timer at the cap and lets one frame through at the fake clock's time.
    void startTimer(int cap)
    {
        setCommonTiming(cap);
        initCommonTiming();
        ASSERT_TRUE(doCommonTiming());
    }

    std::string engineFile() const { return readTextFile(folders.Save("engine.cfg")); }
};

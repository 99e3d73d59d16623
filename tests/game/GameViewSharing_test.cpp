// The replay bar's playback speed, and sharing a snapshot from the match screen on this
// desktop, where the camera roll is the only target.
#include "HotSeatMatchFixture.h"

#include "game/match/Game.h"
#include "game/view/GameViewCommon.h"
#include "game/tanks/Player.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/view/playbackSpeed.h"

#include "platform/cp_share.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the limits and labels of the playback speed, then which share targets a match view offers
// and lets the user touch. The sharing test runs on a hot-seat match with the home directory moved
// to a temporary folder. Its view subclass opens up the protected share state and finds buttons by
// target name, so the test can start sharing and then inspect each button.
TEST(PlaybackSpeed, HalvesToAQuarterDoublesToFourAndIsLabelled)
{
    std::vector<std::string> labels;
    double speed = 1;
    // Four halvings from 1 give 0.5 and 0.25, then two more that must stay at 0.25.
    for (int i = 0; i < 4; ++i)
        speed = slowerPlaybackSpeed(speed);
    EXPECT_EQ(speed, 0.25);
    for (int i = 0; i < 6; ++i) {
        // The label is taken before the speed goes up, so the list starts at 1/4 and the repeated
        // 4 shows the upper limit holding.
        labels.push_back(playbackSpeedLabel(speed));
        speed = fasterPlaybackSpeed(speed);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1/4", "1/2", "1", "2", "4", "4"}));
    EXPECT_EQ(speed, 4);
}

class ShareView : public GameViewCommon {
public:
    using GameViewCommon::StartShare;
    int32_t State() const { return shareState; }
    ViewButton& Button(const char* target)
    {
        for (const ShareTargetButton& t : ShareTargetButtons())
            if (std::string(t.target) == target)
                return *t.button;
        // A name that matches no target yields the share button itself, so a misspelt name does
        // not fail by itself.
        return shareButton;
    }
};

class GameViewSharingTest : public HotSeatMatchTest {
protected:
    void SetUp() override
    {
        HotSeatMatchTest::SetUp();
        if (const char* home = std::getenv("HOME"))
            savedHome = home;
        home = folders.Root() + "/home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        // By the XDG convention this variable takes precedence over HOME for configuration, so it
        // would bypass the temporary folder.
        unsetenv("XDG_CONFIG_HOME");
        getGame().Init();
        view.Init(getGame(), getGame());
    }
    void TearDown() override
    {
        view.Terminate();
        getGame().Terminate();
        setenv("HOME", savedHome.c_str(), 1);
        HotSeatMatchTest::TearDown();
    }
    TempFolders folders;
    std::string home, savedHome;
    ShareView view;
};

TEST_F(GameViewSharingTest, OnlyTheCameraRollTakesTouchesAndTheSheetIsNotOffered)
{
    view.StartShare();
    EXPECT_EQ(view.State(), 1) << "the targets are offered, since this desktop has no share sheet";
    EXPECT_TRUE(view.Button("cameraroll").IsEnabled());
    EXPECT_FALSE(view.Button("cameraroll").IsPassive());
    for (const char* missing : {"facebook", "twitter"}) {
        EXPECT_TRUE(view.Button(missing).IsEnabled()) << missing << " is drawn, dimmed";
        EXPECT_TRUE(view.Button(missing).IsPassive()) << missing << " takes no touches";
        EXPECT_FALSE(view.Button(missing).HitTest(view.Button(missing).GetX(), view.Button(missing).GetY()));
    }
    EXPECT_FALSE(view.Button("sheet").IsEnabled()) << "the sheet would stand where the first network does";
}

} // namespace

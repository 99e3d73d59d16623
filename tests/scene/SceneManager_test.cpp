/*
 * Checks how scene switches, history and per-frame calls behave, using scenes that log every call
 * they receive into one shared vector. A test requests a switch by name, runs the manager's
 * update, then compares the log, the history and the current, next and previous names. Scenes
 * enter a global table when constructed and leave it when destroyed, which is how a name finds its
 * scene. The last two tests work on that table directly.
 */
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A scene that writes each call into a shared journal as "NAME.Call".
class JournalScene : public Scene {
public:
    JournalScene(const char* name, std::vector<std::string>& journal) : journal(journal) { SetName(name); }

    // The log entry comes before the hook, so whatever the hook triggers appears after it in the
    // journal.
    void Init() override { note("Init"); if (onInit) onInit(); }
    void Reset() override { note("Reset"); }
    void Terminate() override { note("Terminate"); if (onTerminate) onTerminate(); }
    void Update() override { note("Update"); }
    void Draw() override { note("Draw"); }
    void ReformatGraphics() override { note("ReformatGraphics"); }
    void Resize() override { note("Resize"); }
    void RedrawGraphics() override { note("RedrawGraphics"); }
    void OnRetranslate() override { note("OnRetranslate"); }
    // Returning the event's code lets a test tell a forwarded result from the 0 the manager gives
    // when no scene is current.
    int HandleEvent(const CP_EVENT& event) override { note("HandleEvent"); return event.code; }
    void OnAlarm(const char* name) override { note(std::string("OnAlarm ") + name); }

    // Calling an empty std::function throws, so both callers test the hook first.
    std::function<void()> onInit, onTerminate;

private:
    void note(const std::string& call) { journal.push_back(std::string(GetName()) + "." + call); }
    std::vector<std::string>& journal;
};

class SceneManagerTest : public ::testing::Test {
protected:
    // Declared ahead of the scenes because they hold a reference to it; members are destroyed in
    // reverse order, so it also outlives them.
    std::vector<std::string> journal;
    JournalScene a{"A", journal}, b{"B", journal}, c{"C", journal};
    SceneManager manager;

    std::vector<std::string> history() const
    {
        std::vector<std::string> names;
        // Index 0 is the oldest entry: after entering A, B and C the result is A, B.
        for (int i = 0; i < manager.GetHistoryCount(); ++i)
            names.push_back(manager.GetHistoryScene(i)->GetName());
        return names;
    }
    // Switches and lets the switch take effect.
    void enter(const char* name)
    {
        // A failed ASSERT returns from this helper only: the update is skipped, but the calling
        // test carries on.
        ASSERT_TRUE(manager.SwitchTo(name));
        manager.Update();
    }
};

} // namespace

TEST_F(SceneManagerTest, ASwitchTakesEffectAtTheNextUpdate)
{
    EXPECT_STREQ(manager.GetCurrentSceneName(), "none");
    EXPECT_STREQ(manager.GetNextSceneName(), "none");
    EXPECT_STREQ(manager.GetPreviousSceneName(), "none");
    ASSERT_TRUE(manager.SwitchTo("A"));
    EXPECT_STREQ(manager.GetNextSceneName(), "A");
    EXPECT_STREQ(manager.GetCurrentSceneName(), "none");
    // The request alone calls no scene; Init waits for the manager's update.
    EXPECT_TRUE(journal.empty());
    manager.Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Init", "A.Update"}));
    EXPECT_TRUE(history().empty()) << "nothing was current at the first request";

    // The scene being left still names itself and sees where the switch goes.
    journal.clear();
    std::string seen;
    a.onTerminate = [&] { seen = std::string(manager.GetCurrentSceneName()) + ">" + manager.GetNextSceneName(); };
    enter("B");
    EXPECT_EQ(seen, "A>B");
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Terminate", "B.Init", "B.Update"}));
    EXPECT_STREQ(manager.GetPreviousSceneName(), "A");
}

// A screen left while its text field still takes the keys: the typing ends with it, so the
// next screen's keys act at once; a screen left without typing asks the keyboard nothing.
TEST_F(SceneManagerTest, LeavingAScreenEndsItsTyping)
{
    // Static so that the lambda, which captures nothing, can still reach it. It survives the test,
    // hence the clear when the test is run again.
    static std::vector<bool> asked;
    asked.clear();
    cp_setKeyboardPresenter([](bool show) {
        asked.push_back(show);
        cp_AppDelegate& d = cp_getAppDelegate();
        std::lock_guard<std::recursive_mutex> lock(d.keyboardMonitor);
        d.keyboardIsEditing = show;
    });
    enter("A");
    cp_showKeyboard(true);
    ASSERT_EQ(cp_getKeyboardState(), 1);
    enter("B");
    // The true comes from cp_showKeyboard, the false from the switch away from A.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_NE(cp_getKeyboardState(), 1);
    enter("C");
    EXPECT_EQ(asked.size(), 2u);
    // The presenter is process-wide, so it is removed before other tests run.
    cp_setKeyboardPresenter(nullptr);
}

TEST_F(SceneManagerTest, TwoRequestsInOneUpdateGiveOneHistoryEntry)
{
    enter("A");
    ASSERT_TRUE(manager.SwitchTo("B"));
    ASSERT_TRUE(manager.SwitchTo("C"));
    EXPECT_STREQ(manager.GetNextSceneName(), "C") << "the later request wins";
    manager.Update();
    EXPECT_STREQ(manager.GetCurrentSceneName(), "C");
    // B was replaced before any update, so it never became current and is not recorded.
    EXPECT_EQ(history(), (std::vector<std::string>{"A"}));
}

TEST_F(SceneManagerTest, SwitchingToTheCurrentSceneRestartsIt)
{
    enter("A");
    journal.clear();
    enter("A");
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Terminate", "A.Init", "A.Update"}));
    // A restart counts as a switch: A is recorded as the scene left, although it is also the one
    // entered.
    EXPECT_EQ(history(), (std::vector<std::string>{"A"}));
}

TEST_F(SceneManagerTest, RequestsFromTerminateAndInit)
{
    enter("A");
    // Terminate replaces the request: the switch goes to C.
    a.onTerminate = [&] { manager.SwitchTo("C"); };
    // The request is for B, but A's Terminate runs inside this update and changes the target
    // before any Init, so B is not entered.
    enter("B");
    EXPECT_STREQ(manager.GetCurrentSceneName(), "C");
    a.onTerminate = nullptr;

    // A request from Init waits for the next update; the new scene still updates this pass.
    journal.clear();
    b.onInit = [&] { manager.SwitchTo("A"); };
    enter("B");
    EXPECT_EQ(journal, (std::vector<std::string>{"C.Terminate", "B.Init", "B.Update"}));
    // A is only pending here: its Init is absent from the journal above.
    EXPECT_STREQ(manager.GetNextSceneName(), "A");
}

TEST_F(SceneManagerTest, TheHistoryKeepsItsLimitAndDropsTheOldest)
{
    enter("A");
    // 64 recorded switches, alternating B and C after A.
    for (int i = 0; i < 64; ++i)
        enter(i % 2 == 0 ? "B" : "C");
    // Entering A records nothing, and the 64 switches then record A, B, C, B and so on. The last
    // one, i = 63, is odd, so it leaves B for C and records B as the newest entry.
    const std::vector<std::string> names = history();
    ASSERT_EQ(names.size(), size_t(SceneManager::kHistorySize));
    EXPECT_EQ(names.front(), "B") << "the first recorded scene, A, is gone";
    EXPECT_STREQ(manager.GetPreviousSceneName(), "B") << "the scene current before the last switch";
    EXPECT_STREQ(manager.GetCurrentSceneName(), "C");
}

TEST_F(SceneManagerTest, BackGoesToTheLastHistoryEntryWithoutRecordingTheSceneLeft)
{
    EXPECT_FALSE(manager.Back());
    EXPECT_STREQ(manager.GetNextSceneName(), "none");

    enter("A");
    enter("B");
    enter("C");
    ASSERT_EQ(history(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(manager.Back());
    EXPECT_STREQ(manager.GetNextSceneName(), "B");
    // Back takes B off the history at the time of the request, not at the update. The update then
    // leaves C without adding it, so the list stays at A.
    EXPECT_EQ(history(), (std::vector<std::string>{"A"}));
    manager.Update();
    EXPECT_STREQ(manager.GetCurrentSceneName(), "B");
    EXPECT_EQ(history(), (std::vector<std::string>{"A"}));
}

TEST_F(SceneManagerTest, UnknownNamesAreLoggedAndChangeNothing)
{
    enter("A");
    for (const char* name : {"a", "D", "", "A "}) {
        EXPECT_FALSE(manager.SwitchTo(name)) << name;
        // A refused request leaves nothing pending; matching is exact, so case and a trailing
        // space both count.
        EXPECT_STREQ(manager.GetNextSceneName(), "none");
    }
    EXPECT_FALSE(manager.SwitchTo(nullptr));
    EXPECT_TRUE(history().empty());
}

TEST_F(SceneManagerTest, TheFrameCallsReachOnlyTheCurrentScene)
{
    CP_EVENT event = {};
    event.code = 7;
    // Nothing is current: every forwarder does nothing.
    manager.Draw();
    manager.Reset();
    EXPECT_EQ(manager.HandleEvent(event), 0);
    EXPECT_TRUE(journal.empty());

    enter("B");
    // Drops B.Init and B.Update, so that only the forwarded calls are compared.
    journal.clear();
    EXPECT_EQ(manager.HandleEvent(event), 7);
    manager.Reset();
    manager.Draw();
    manager.ReformatGraphics();
    manager.Resize();
    manager.RedrawGraphics();
    manager.OnRetranslate();
    manager.OnAlarm("buttonPressed");
    manager.Terminate();
    EXPECT_EQ(journal, (std::vector<std::string>{"B.HandleEvent", "B.Reset", "B.Draw", "B.ReformatGraphics",
                                                 "B.Resize", "B.RedrawGraphics", "B.OnRetranslate",
                                                 "B.OnAlarm buttonPressed", "B.Terminate"}));
}

// Scenes are not locked: once the shell has named its game thread, a scene reached from any
// other thread stops the process with the name of the call, whichever way it came in. Only the
// quit request may come from anywhere.
TEST_F(SceneManagerTest, AnotherThreadThanTheGameThreadCannotReachAScene)
{
    enter("A");
    // The helper thread names itself and ends, which leaves the test's own thread as one that is
    // not the game thread. A was entered earlier because a switch would now stop the process.
    std::thread([] { cp_markGameThread(); }).join();
    CP_EVENT event = {};
    // EXPECT_DEATH runs its statement in a child process, so the manager and journal here stay as
    // they were.
    EXPECT_DEATH(manager.Update(), "SceneManager::Update may only run on the game thread");
    EXPECT_DEATH(manager.Draw(), "SceneManager::Draw may only run on the game thread");
    EXPECT_DEATH(manager.HandleEvent(event), "SceneManager::HandleEvent may only run on the game thread");
    EXPECT_DEATH(manager.SwitchTo("B"), "SceneManager::SwitchTo may only run on the game thread");
    manager.RequestQuit();
    EXPECT_TRUE(manager.IsQuitRequested());
    // Lifts the restriction, so this thread may reach scenes again, both for the Draw below and
    // for later tests.
    cp_releaseGameThread();
    manager.Draw();
    EXPECT_EQ(journal.back(), "A.Draw");
}

TEST(SceneTable, NamesAreExactAndCutAt254Characters)
{
    struct Named : Scene {
        explicit Named(const std::string& name) { SetName(name.c_str()); }
    };
    const std::string longName(300, 'X');
    Named scene(longName);
    EXPECT_EQ(std::string(scene.GetName()), longName.substr(0, 254));
    // Only the stored name is cut. The search text is compared whole, so 300 characters do not
    // match the 254 kept.
    EXPECT_EQ(findScene(longName.c_str()), nullptr);
    EXPECT_EQ(findScene(longName.substr(0, 254).c_str()), &scene);

    Named title("TITLE");
    EXPECT_EQ(findScene("TITLE"), &title);
    EXPECT_EQ(findScene("title"), nullptr);
}

TEST(SceneTable, HoldsAtMost255ScenesAndForgetsOnesThatGoAway)
{
    struct Plain : Scene {};
    // Other scenes may already be registered, so the later check compares with this count rather
    // than with 0.
    const int before = getSceneCount();
    std::vector<std::unique_ptr<Plain>> scenes;
    while (getSceneCount() < kMaxScenes)
        scenes.push_back(std::make_unique<Plain>());
    // One more is silently not registered.
    auto extra = std::make_unique<Plain>();
    // The extra scene is constructed normally but left out, so the count stays at the limit.
    EXPECT_EQ(getSceneCount(), kMaxScenes);
    for (int i = 0; i < getSceneCount(); ++i)
        EXPECT_NE(getScene(i), extra.get());

    // A scene that goes away leaves the table and the manager it was current in.
    SceneManager& manager = getSceneManager();
    struct Named : Scene {
        Named() { SetName("GOING"); }
    };
    // The table must have room again before GOING is built; in a full table it would not be
    // registered and SwitchTo would fail.
    scenes.clear();
    extra.reset();
    // Destroying the unregistered extra scene must not lower the count below its starting value.
    EXPECT_EQ(getSceneCount(), before);
    {
        Named going;
        ASSERT_TRUE(manager.SwitchTo("GOING"));
        manager.Update();
        EXPECT_STREQ(manager.GetCurrentSceneName(), "GOING");
    }
    // The scene was destroyed at the end of the block while still current, with no switch
    // requested.
    EXPECT_STREQ(manager.GetCurrentSceneName(), "none");
    EXPECT_EQ(findScene("GOING"), nullptr);
    manager.Update(); // no scene to reach
}

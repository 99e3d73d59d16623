/*
 * Checks the order in which a stack of views draws, updates, closes and deletes them. Each test
 * pushes views that write their calls to a shared journal, drives the stack, and compares the
 * journal with the expected sequence. The main concern is a view that closes itself, or empties
 * the stack, from inside its own Update: it must stay alive until that call has returned.
 */
#include "scene/KVViewStack.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records its calls by name. The journal is held by reference and written even from the
// destructor, so it has to outlive the view.
class JournalView : public KVView {
public:
    JournalView(std::string name, bool opaque, std::vector<std::string>& journal)
        : name(std::move(name)), opaque(opaque), journal(journal)
    {
    }
    ~JournalView() override { journal.push_back(name + ".deleted"); }
    void Terminate() override { journal.push_back(name + ".Terminate"); }
    void Draw() override { journal.push_back(name + ".Draw"); }
    void Update(double) override
    {
        journal.push_back(name + ".Update");
        if (onUpdate)
            onUpdate();
        // Still usable after closing itself: deleted only once the update has returned.
        journal.push_back(name + ".after");
    }
    void Refresh() override { journal.push_back(name + ".Refresh"); }
    bool IsOpaque() const override { return opaque; }

    std::function<void()> onUpdate;

private:
    std::string name;
    bool opaque;
    std::vector<std::string>& journal;
};

class KVViewStackTest : public ::testing::Test {
protected:
    JournalView* push(const char* name, bool opaque)
    {
        return static_cast<JournalView*>(stack.Push(std::make_unique<JournalView>(name, opaque, journal)));
    }

    // Members are destroyed in reverse order, so the journal must stand before the stack, whose
    // views still write to it as they go.
    std::vector<std::string> journal;
    KVViewStack stack;
};

} // namespace

TEST_F(KVViewStackTest, DrawsFromTheTopmostOpaqueViewUpAndUpdatesOnlyTheTop)
{
    push("hidden", true);
    push("page", true);
    push("dialog", false);
    push("box", false);
    stack.Draw();
    stack.Update(0.016);
    // "hidden" is missing because the opaque "page" above it covers it; the two views over "page"
    // are not opaque and are drawn after it.
    EXPECT_EQ(journal, (std::vector<std::string>{"page.Draw", "dialog.Draw", "box.Draw", "box.Update", "box.after"}));

    // Without an opaque view nothing of the stack is drawn.
    // The journal outlives the stack, whose end terminates its views.
    std::vector<std::string> quiet;
    KVViewStack dialogs;
    dialogs.Push(std::make_unique<JournalView>("lonely", false, quiet));
    dialogs.Draw();
    EXPECT_TRUE(quiet.empty());
}

TEST_F(KVViewStackTest, AViewClosedDuringItsUpdateIsDeletedAfterItReturns)
{
    push("page", true);
    JournalView* dialog = push("dialog", false);
    // CloseTop returns true as long as a view remains below, here the page, which is refreshed at
    // once.
    dialog->onUpdate = [this] { EXPECT_TRUE(stack.CloseTop()); };
    stack.Update(0.016);
    // Terminate runs twice, on closing and again before deletion, so a view's Terminate must bear
    // being repeated.
    EXPECT_EQ(journal, (std::vector<std::string>{"dialog.Update", "dialog.Terminate", "page.Refresh", "dialog.after",
                                                 "dialog.Terminate", "dialog.deleted"}));
    EXPECT_EQ(stack.Count(), 1);
}

TEST_F(KVViewStackTest, AStackEmptiedDuringItsOwnUpdateDoesNotCrash)
{
    push("page", true);
    JournalView* top = push("dialog", false);
    top->onUpdate = [this] {
        EXPECT_TRUE(stack.CloseTop());
        EXPECT_FALSE(stack.CloseTop()) << "the last view closed: the owner leaves the scene";
        EXPECT_FALSE(stack.CloseTop());
        // The dialog's callback is still running here, so this nested update must not delete the
        // dialog.
        stack.Update(0.016); // nothing left to update
    };
    stack.Update(0.016);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "page.deleted"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "dialog.deleted"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "page.Terminate"), 2) << "closed, then before deletion";
    journal.clear();
    stack.Draw();
    stack.Update(0.016);
    EXPECT_TRUE(journal.empty());
}

TEST_F(KVViewStackTest, DeleteAllLeavesNoViewForALaterUpdate)
{
    push("page", true);
    push("dialog", false);
    stack.CloseTop();
    journal.clear();
    // An owner that stops updating (a scene that ends) deletes the closed view too.
    stack.DeleteAll();
    // Three calls of Terminate and two deletions: the open page is terminated on closing and
    // before deletion, the already closed dialog only before deletion.
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 3),
              (std::vector<std::string>{"page.Terminate", "dialog.Terminate", "page.Terminate"}));
    // The deletions are counted, not compared in sequence, so their order is left open.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "page.deleted"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "dialog.deleted"), 1);
    EXPECT_TRUE(stack.IsEmpty());
}

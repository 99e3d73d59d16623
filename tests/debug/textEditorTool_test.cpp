/*
 * Exercises the text editor tool from the placing of its windows to loading and saving through its
 * menu and dialogs. The tool keeps its instances in one list for the whole process; the callback
 * adds one when the list is empty and draws a window for each. A menu choice sets a pending flag
 * on the instance, which stays set over the following frames until the dialog is answered or
 * cancelled. Tests therefore run extra frames between clicks, and find each window by a name made
 * from the instance's address.
 */
#include "ImGuiFrame.h"
#include "support/TempFolders.h"

#include "debug/editor/TextEditorInstance.h"
#include "debug/commonDBTools.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>

namespace {

TEST(DBToolWindowCascade, TheEleventhPositionIsTheFirstAgain)
{
    // Earlier calls in the same process may have moved the cascade on, so the test takes the first
    // position as it comes and checks the others relative to it.
    const DBToolWindowPos first = getNextDBToolWindowPos();
    EXPECT_EQ(first.x, first.y);
    EXPECT_EQ(int(first.x) % 10, 0);
    for (int i = 1; i < 10; ++i) {
        const DBToolWindowPos next = getNextDBToolWindowPos();
        // Positions run from 10 to 100 in steps of 10 and then wrap. From 10, the next is (10 + 10
        // - 10) % 100 + 10 = 20; from 100 it is 100 % 100 + 10 = 10.
        EXPECT_EQ(next.x, float(int(first.x + 10 * i - 10) % 100 + 10));
    }
    const DBToolWindowPos eleventh = getNextDBToolWindowPos();
    EXPECT_EQ(eleventh.x, first.x);
    EXPECT_EQ(eleventh.y, first.y);
}

TEST(TextEditorFiles, AnInstanceFromAFileShowsItsTextUpToTheFirstNulByte)
{
    TempFolders folders;
    const std::string path = folders.Save("notes.txt");
    // The length of 18 is given because a string built from the literal alone would end at the
    // NUL, and the file would never contain the hidden part.
    writeTextFile(path, std::string("shown\nlines\0hidden", 18));
    TextEditorInstance instance(path.c_str());
    EXPECT_EQ(instance.editor.GetText(), "shown\nlines");
    EXPECT_EQ(instance.path, path);
    EXPECT_EQ(std::string(instance.picker.folder), folders.Save() + "/");
    EXPECT_STREQ(instance.picker.fileName, "notes.txt");

    // A file that cannot be found gives an empty editor instead of a failure.
    TextEditorInstance missing(folders.Save("missing.txt").c_str());
    EXPECT_EQ(missing.editor.GetText(), "");
}

// The tool on a fresh list of instances.
class TextEditorToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives a single test, so it is emptied before as well as after each one.
        getTextEditorInstances().clear();
        body = [this] { textEditorDBToolCallback(&toolOpen); };
    }
    void TearDown() override { getTextEditorInstances().clear(); }

    static std::string windowName(const TextEditorInstance& instance)
    {
        // ImGui shows only the part before "##", while the whole name identifies the window. The
        // address keeps windows with the same title apart, and the name fits only as long as the
        // instance stays where it is.
        char name[64];
        std::snprintf(name, sizeof name, "Text Editor##%p", static_cast<const void*>(&instance));
        return name;
    }
    void close(TextEditorInstance& instance)
    {
        const std::string name = windowName(instance);
        // "#CLOSE" is the identifier ImGui gives to the close button in a window's title bar.
        imgui.Click(imgui.ItemCentre(name.c_str(), "#CLOSE", body), body);
    }

    TempFolders folders;
    ImGuiFrame imgui;
    bool toolOpen = true;
    ImGuiFrame::Body body;
};

TEST_F(TextEditorToolTest, ClosingTheLastWindowClosesTheToolAndReopeningGivesAFreshOne)
{
    imgui.Frame(body);
    ASSERT_EQ(getTextEditorInstances().size(), 1u);
    getTextEditorInstances().emplace_back(); // a second window, as "New" makes one
    imgui.Frame(body);
    close(getTextEditorInstances().front());
    EXPECT_TRUE(toolOpen) << "another window is still open";
    // A closed window's instance leaves the list in the next frame, not during the click.
    imgui.Frame(body);
    ASSERT_EQ(getTextEditorInstances().size(), 1u);

    TextEditorInstance& last = getTextEditorInstances().front();
    last.editor.SetText("old text");
    close(last);
    EXPECT_FALSE(toolOpen);

    toolOpen = true; // the tool is opened again
    // Two frames are needed after reopening: the first removes the instance that was closed last,
    // and the second finds the list empty and adds a new one without the old text.
    imgui.Frame(body);
    EXPECT_TRUE(getTextEditorInstances().empty()) << "the closed window goes first";
    imgui.Frame(body);
    ASSERT_EQ(getTextEditorInstances().size(), 1u);
    EXPECT_EQ(getTextEditorInstances().front().editor.GetText(), "");
}

TEST_F(TextEditorToolTest, OpeningThroughTheMenuAndTheDialog)
{
    // The test sets only a file name in the dialog later, so the picker has to start in the data
    // folder for this file to be found.
    writeTextFile(folders.Data("script.lua"), "print('hi')\n-- second line");
    imgui.Frame(body);
    TextEditorInstance& instance = getTextEditorInstances().front();
    instance.editor.SetText("one\ntwo\nthree");
    // The new text also has a second line longer than two characters, so this position still
    // exists after loading.
    instance.editor.SetCursorPosition({1, 2});
    const std::string window = windowName(instance);

    imgui.Click(imgui.ItemCentre(window.c_str(), {"##menubar", "File"}, body), body);
    // "##Menu_00" is the name ImGui gives to the popup of a first-level menu.
    imgui.Click(imgui.ItemCentre("##Menu_00", "Open", body), body);
    imgui.Frame(body);
    ASSERT_TRUE(imgui.WindowExists("Open File"));
    EXPECT_TRUE(instance.openPending);
    instance.picker.SetFileName("script.lua");
    imgui.Click(imgui.ItemCentre("Open File", "Open", body), body);
    imgui.Frame(body);
    EXPECT_FALSE(instance.openPending);
    EXPECT_EQ(instance.editor.GetText(), "print('hi')\n-- second line");
    EXPECT_EQ(instance.path, folders.Data("script.lua"));
    EXPECT_EQ(instance.editor.GetCursorPosition(), (TextEditor::Coordinates{1, 2})) << "the cursor keeps its place";
}

TEST_F(TextEditorToolTest, ACancelledDialogDropsThePendingAction)
{
    imgui.Frame(body);
    TextEditorInstance& instance = getTextEditorInstances().front();
    const std::string window = windowName(instance);
    imgui.Click(imgui.ItemCentre(window.c_str(), {"##menubar", "File"}, body), body);
    imgui.Click(imgui.ItemCentre("##Menu_00", "Save", body), body);
    imgui.Frame(body);
    // Save on an instance without a path asks for a name first, so the action is still pending
    // while the dialog is open.
    EXPECT_TRUE(instance.savePending);
    imgui.Click(imgui.ItemCentre("Save As", "Cancel", body), body);
    imgui.Frame(body);
    EXPECT_FALSE(instance.savePending);
    EXPECT_FALSE(instance.openPending);
}

TEST_F(TextEditorToolTest, SavingWritesTheWholeText)
{
    imgui.Frame(body);
    TextEditorInstance& instance = getTextEditorInstances().front();
    instance.editor.SetText("saved\ntext");
    const std::string window = windowName(instance);
    imgui.Click(imgui.ItemCentre(window.c_str(), {"##menubar", "File"}, body), body);
    imgui.Click(imgui.ItemCentre("##Menu_00", "Save", body), body);
    imgui.Frame(body);
    // The folder is passed with its closing slash, the same form the picker holds after an
    // instance is made from a path.
    instance.picker.SetFolder(folders.Save() + "/");
    instance.picker.SetFileName("out.txt");
    imgui.Click(imgui.ItemCentre("Save As", "Save", body), body);
    imgui.Frame(body);
    EXPECT_EQ(readTextFile(folders.Save("out.txt")), "saved\ntext");
    EXPECT_EQ(instance.path, folders.Save("out.txt"));
    EXPECT_FALSE(instance.savePending);
}

} // namespace

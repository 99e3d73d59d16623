/*
 * Tests the file dialog of the debug editor, both through its methods and as a drawn ImGui popup.
 * A picker keeps a folder and a file name as text; listing, choosing and accepting all work on
 * these two and check them against the folders it was given as roots. Accept is the common end of
 * a double click and of the OK button: it either sets an error or calls onAccept. The fixture
 * builds a small tree inside the root and one file outside it, which the picker must refuse
 * however it is named.
 */
#include "ImGuiFrame.h"
#include "support/TempFolders.h"

#include "common/commonConsole.h"
#include "debug/editor/FilePicker.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A picker that may use the test's save folder only, with a small tree in it.
class FilePickerTest : public ::testing::Test {
protected:
    // The root ends in a slash because folder and name are joined as plain text. The file
    // outside.txt lies in the temporary folder, beyond the root, as the target of the attempts to
    // leave it.
    void SetUp() override
    {
        root = folders.Save("root") + "/";
        for (const char* file : {"abc.txt", "noext", "b.PEX", "sub/inner.txt", "abc/deep.txt"})
            writeTextFile(root + file, "x");
        writeTextFile(folders.Temp("outside.txt"), "secret");
        picker.SetRoots({root});
        picker.SetFolder(root);
    }

    // A failed listing becomes the single name "(error)", which keeps it apart from a folder that
    // is merely empty.
    std::vector<std::string> listed()
    {
        std::vector<FilePicker::Entry> entries;
        std::vector<std::string> names;
        if (!picker.ListEntries(&entries))
            names.push_back("(error)");
        for (const auto& e : entries)
            names.push_back(e.name);
        return names;
    }

    TempFolders folders;
    std::string root;
    FilePicker picker{"Open File"};
};

TEST_F(FilePickerTest, FoldersAreAlwaysListedFilesByFilterInByteOrder)
{
    // "*.*" needs a dot: "noext" is left out; "abc.txt" sorts before "abc/" since '.' < '/'.
    EXPECT_EQ(listed(), (std::vector<std::string>{"abc.txt", "abc/", "b.PEX", "sub/"}));
    picker.filters = {"*.pex", "*.*"};
    EXPECT_EQ(listed(), (std::vector<std::string>{"abc/", "b.PEX", "sub/"})) << "filters take no account of case";
    // The second filter is "*.*", which brings back abc.txt and so gives the four entries of the
    // default filter.
    picker.filterIndex = 1;
    EXPECT_EQ(listed().size(), 4u);
}

TEST_F(FilePickerTest, UpAndIntoFolders)
{
    // The last argument tells a double click from a single one. A folder is entered on a single
    // click, while a file is just put into the name field.
    picker.ChooseEntry({"sub/", true}, false);
    EXPECT_EQ(std::string(picker.folder), root + "sub/");
    // Below the root the way up is offered, unlike at the root itself.
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "inner.txt"}));
    picker.ChooseEntry({"inner.txt", false}, false);
    EXPECT_STREQ(picker.fileName, "inner.txt");
    picker.ChooseEntry({"..", true}, false);
    EXPECT_EQ(std::string(picker.folder), root);
    EXPECT_STREQ(picker.fileName, "") << "going up clears the file name";

    // Going up from a name without a separator only appends one.
    picker.SetFolder("abc");
    picker.ChooseEntry({"..", true}, false);
    EXPECT_STREQ(picker.folder, "abc/");

    // A folder typed without its slash runs together with the next name and lists nothing.
    picker.SetFolder(root + "sub");
    picker.ChooseEntry({"deeper/", true}, false);
    EXPECT_EQ(std::string(picker.folder), root + "subdeeper/");
    EXPECT_EQ(listed(), (std::vector<std::string>{"(error)"}));
}

TEST_F(FilePickerTest, ThePickerStaysInsideItsFolders)
{
    EXPECT_EQ(listed().front(), "abc.txt") << "no way up at the top of a given folder";
    const std::string outside = folders.Temp();
    picker.SetFolder(outside + "/");
    EXPECT_EQ(listed(), (std::vector<std::string>{"(error)"}));
    // This path begins with the root's text and still leads out through its dots, so comparing the
    // beginnings of the paths is not enough.
    picker.SetFolder(root + "../../temp/");
    EXPECT_EQ(listed(), (std::vector<std::string>{"(error)"}));
    picker.SetFolder("/");
    EXPECT_EQ(listed(), (std::vector<std::string>{"(error)"}));

    // A link inside that leads out, to a folder and to a file.
    fs::create_directory_symlink(outside, root + "escape");
    fs::create_symlink(folders.Temp("outside.txt"), root + "link.txt");
    picker.SetFolder(root + "escape/");
    EXPECT_EQ(listed(), (std::vector<std::string>{"(error)"}));

    picker.SetFolder(root);
    // A file name may not carry a folder: even sub/inner.txt, which exists inside the root, is
    // refused with the same message.
    for (const char* name : {"link.txt", "../../temp/outside.txt", "escape/outside.txt", "..", "sub/inner.txt"}) {
        picker.SetFileName(name);
        EXPECT_FALSE(picker.Accept()) << name;
        EXPECT_EQ(picker.GetError(), "Error: Outside the folders this dialog may use.") << name;
    }
    // Here the name is plain and the file exists, so the refusal comes from the folder.
    picker.SetFolder(folders.Temp() + "/");
    picker.SetFileName("outside.txt");
    EXPECT_FALSE(picker.Accept());
}

TEST_F(FilePickerTest, AcceptWantsAnExistingFileOnlyWhenToldTo)
{
    int accepted = 0;
    // Counts the callback, which must run once for each successful Accept and not for a refused
    // one.
    picker.onAccept = [&] { ++accepted; };
    picker.SetFileName("missing.txt");
    EXPECT_FALSE(picker.Accept());
    EXPECT_EQ(picker.GetError(), "Error: File not found.");
    EXPECT_EQ(accepted, 0);
    picker.SetFileName("abc.txt");
    EXPECT_TRUE(picker.Accept());
    EXPECT_EQ(picker.GetFullPath(), root + "abc.txt");

    // Without this demand a new name is accepted, and so is an empty one, so an onAccept handler
    // must be ready for an empty file name. With abc.txt above, that makes three calls.
    picker.mustExist = false;
    for (const char* name : {"new.pex", ""}) {
        picker.SetFileName(name);
        EXPECT_TRUE(picker.Accept()) << name;
    }
    EXPECT_EQ(accepted, 3);
}

TEST_F(FilePickerTest, NothingIsAcceptedWhileTheGameTakesRemoteInput)
{
    int accepted = 0;
    picker.onAccept = [&] { ++accepted; };
    picker.SetFileName("abc.txt");
    // The switch is global to the process. The results are copied while it is on and it is turned
    // off before the checks, so that it does not stay on for the tests that follow.
    setCommonConsoleRemoteInput(true);
    const bool whileRemote = picker.Accept();
    const std::string error = picker.GetError();
    setCommonConsoleRemoteInput(false);
    EXPECT_FALSE(whileRemote);
    EXPECT_EQ(error, "Error: Files are closed while this game takes remote input.");
    EXPECT_EQ(accepted, 0);
    // The same picker and name now succeed, which shows that the refusal left nothing behind.
    EXPECT_TRUE(picker.Accept());
}

TEST_F(FilePickerTest, ADoubleClickOnAFileAcceptsItASingleClickOnlyChoosesIt)
{
    int accepted = 0;
    picker.onAccept = [&] { ++accepted; };
    // The result tells whether the choice accepted a file, so a single click on a file answers
    // false.
    EXPECT_FALSE(picker.ChooseEntry({"abc.txt", false}, false));
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(picker.ChooseEntry({"abc.txt", false}, true));
    EXPECT_EQ(accepted, 1);
}

TEST_F(FilePickerTest, DrawAnswersWhetherItIsShownAndWhatWasAccepted)
{
    ImGuiFrame imgui;
    bool openNow = false;
    int result = -1;
    // Stands in for the window that owns the dialog. OpenPopup and Draw are called inside the same
    // window because ImGui derives a popup's id from the current id stack.
    auto owner = [&] {
        ImGui::Begin("Owner");
        if (openNow)
            ImGui::OpenPopup(picker.title.c_str());
        // Reset after one frame; otherwise the popup would be opened anew in each frame and could
        // not be seen to close.
        openNow = false;
        result = picker.Draw();
        ImGui::End();
    };
    imgui.Frame(owner);
    // Draw answers 0 while the dialog is not shown, 1 while it is shown and 2 when a file has been
    // accepted.
    EXPECT_EQ(result, 0);
    openNow = true;
    imgui.Frame(owner);
    EXPECT_EQ(result, 1);

    // "OK" with a missing file: the dialog stays, the error shows over it.
    picker.SetFileName("missing.txt");
    imgui.Click(imgui.ItemCentre("Open File", "OK", owner), owner);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(imgui.WindowExists("Error"));
    imgui.Click(imgui.ItemCentre("Error", "OK", owner), owner);
    imgui.Frame(owner);
    EXPECT_FALSE(imgui.WindowExists("Error"));
    EXPECT_EQ(result, 1);

    picker.SetFileName("abc.txt");
    // The button is located with the plain owner, so the recording below holds just the frames of
    // the click.
    const ImVec2 ok = imgui.ItemCentre("Open File", "OK", owner);
    std::vector<int> results;
    auto recording = [&] {
        owner();
        results.push_back(result);
    };
    imgui.Click(ok, recording);
    // A click takes several frames and the 2 need not be in the last of them, so all recorded
    // results are searched.
    EXPECT_NE(std::find(results.begin(), results.end(), 2), results.end());
    imgui.Frame(owner);
    EXPECT_EQ(result, 0) << "an accepted file closes the dialog";

    openNow = true;
    imgui.Frame(owner);
    // Cancel closes the dialog without an acceptance and keeps folder and name for the next
    // opening.
    imgui.Click(imgui.ItemCentre("Open File", "Cancel", owner), owner);
    imgui.Frame(owner);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(picker.fileName, "abc.txt") << "the dialog reopens where it was left";
}

} // namespace

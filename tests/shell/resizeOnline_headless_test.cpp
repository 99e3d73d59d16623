// The online menu's screens of a logged-in player through resizes, against the real backend
// server: rows of the resize table (resizeRows.h), each started at one size, grown, shrunk to a
// third, and compared to the pixel with a start at that third size that took the same steps.
#include "onlineDevices.h"
#include "resizeRows.h"

namespace online_resize {

using resize_rows::Row;
using resize_rows::Steps;

// The runs go at most four times real time, so that the server's answers come early in frames also
// on a busy machine: the game list has its matches well before kListReady, and the screens it
// opens their contents soon after they open.
const char* const kPaced = "--pace 4";
constexpr int kListReady = 120;

// A screen the toolbar opens: tapped again in case the first tap came before the list (nothing
// stands there on the screens they open).
void tapTool(Steps& steps, int x)
{
    for (int frame = kListReady; frame < kListReady + 60; frame += 20)
        steps.Tap(frame, x, kToolY);
}

TEST(OnlineResize, TheOnlineScreensOfALoggedInPlayerDrawAfterResizesAsAStartAtTheFinalSize)
{
    TempFolders folders;
    ASSERT_TRUE(useBackendEnv()) << "no backend: KELVADOR_BACKEND_DIR/env";
    const std::string ann = uniqueName("za"), bob = uniqueName("zb");
    Device annDevice(folders, "ann"), bobDevice(folders, "bob");
    ASSERT_TRUE(has(bobDevice.run(signUp(bob, "secret-b")), "Online: signup ok"));
    ASSERT_TRUE(has(annDevice.run(signUp(ann, "secret-a") + "addfriend " + bob + "\n"), "Online: addfriend ok"));
    ASSERT_TRUE(has(bobDevice.run("invite " + ann + "\n"), "Online: invite ok"));

    const std::vector<resize_rows::Size> sizes = {resize_rows::kStart, resize_rows::kLarger, resize_rows::kFinal};
    struct Shown {
        Row row;
        const char* line; // a line of the log that says the screen came
    };
    const std::vector<Shown> rows = {
        {{"ONLINEMENU", "the game list and an invitation's details", kPaced, [](Steps&) {}, 200, sizes, {}, kListReady},
         "executing command Matchmaker Command 0"},
        {{"ONLINEMENU", "Friends", kPaced, [](Steps& s) { tapTool(s, kFriendsToolX); }, 300, sizes, {}, 220},
         "ViewFriendsSelected"},
        {{"ONLINEMENU", "Account Management", kPaced, [](Steps& s) { tapTool(s, kAccountToolX); }, 300, sizes, {}, 220},
         "ViewProfileSelected"},
    };
    for (const Shown& shown : rows) {
        const std::string log =
            resize_rows::checkRow(shown.row, "online" + std::to_string(&shown - rows.data()), folders, annDevice.path(""));
        EXPECT_TRUE(has(log, shown.line)) << shown.row.what << "\n" << log;
    }

    // Ann accepts the invitation and leaves the shop untouched: each run of the next row plays
    // her turn of the same match, whose shop makes the same offer with the weapons' icons.
    ASSERT_TRUE(has(menuRun(annDevice, tapEvents(300, kMatchAcceptX, kMatchDetailsY), 700), "Switching to scene SHOP"));
    const Row shop = {"ONLINEMENU", "the match's shop after resizes in the game list", kPaced,
                      [](Steps& s) { s.Tap(kListReady + 60, kMatchPlayX, kMatchDetailsY); }, 600, sizes, {}, kListReady};
    const std::string log = resize_rows::checkRow(shop, "shop", folders, annDevice.path(""));
    EXPECT_TRUE(has(log, "Switching to scene SHOP")) << log;

    // Logout's question, which the game draws and which waits unanswered to the end of the run,
    // where the run's quit answers it with Cancel: Ann is still logged in for the second run.
    const Row logout = {"ONLINEMENU", "Logout's question", kPaced,
                        [](Steps& s) { s.Tap(kListReady + 60, kLogoutToolX, kToolY); }, 300, sizes,
                        {{"KELVADOR_BOX_FRAMES", "1000"}}, 220};
    EXPECT_TRUE(has(resize_rows::checkRow(logout, "logout", folders, annDevice.path("")), "Box \"Logout\"")) << "the box came";
}

} // namespace online_resize

// The match viewer's secret fields in frames of the immediate-mode library: while the master key
// or the password field has the keyboard, input that would leave the machine is held back.
#include "../debug/ImGuiFrame.h"

#include "gamedebug/gameDBTools.h"
#include "online/backend/backendService.h"
#include "text/layout/passwordFields.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchViewerTool, TheKeyAndPasswordFieldsCountAsPasswordFields)
{
    ImGuiFrame imgui;
    setParseOnlineService(nullptr); // no backend: the window shows none
    registerMatchViewerTool();
    bool open = true;
    const auto body = [&] { matchViewerDBToolCallback(&open); };
    imgui.Frame(body);
    EXPECT_FALSE(isPasswordFieldFocused());
    for (const char* secret : {"Master Key", "Password"}) {
        imgui.Click(imgui.ItemCentre("Match Viewer", secret, body), body);
        imgui.Type("abc", body);
        EXPECT_TRUE(isPasswordFieldFocused()) << secret;
        imgui.Click(imgui.ItemCentre("Match Viewer", "Username", body), body);
        EXPECT_FALSE(isPasswordFieldFocused()) << secret;
    }
}

} // namespace

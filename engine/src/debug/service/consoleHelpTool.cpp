// The help of every console command, one collapsing header each, names padded to one column.
#include "serviceTools.h"

#include "text/console/CommandConsole.h"
#include "text/console/commonConsoleOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <string>

void consoleHelpDBToolCallback(bool* open)
{
    ImGui::SetNextWindowPos(ImVec2(500, 10), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Debug Console Commands Help", open)) {
        const CommandConsole& console = getCommonConsole();
        if (!console.IsHelpCommand()) {
            ImGui::TextUnformatted("help system disabled");
        } else {
            // The longest name must be known before the first label is built, hence two passes
            // over the commands.
            size_t longest = 0;
            for (const auto& [name, help] : console.GetCommands())
                longest = std::max(longest, name.size());
            for (const auto& [name, help] : console.GetCommands()) {
                // With a longest name of 8, a name of 5 gets 8 - 5 + 2 = 5 spaces, so its short
                // help starts at column 10, as it does for the longest.
                const std::string label = name + std::string(longest - name.size() + 2, ' ') + help.shortHelp;
                if (ImGui::CollapsingHeader(label.c_str())) {
                    ImGui::PushTextWrapPos(0.0f);
                    // Passed through "%s" so that percent signs in the help are not taken as
                    // format specifiers.
                    ImGui::Text("%s\n", help.longHelp.c_str());
                    ImGui::PopTextWrapPos();
                }
            }
        }
    }
    ImGui::End();
}

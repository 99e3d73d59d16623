// The rate of game time and the freeze, for the runs that make them available.
#include "serviceTools.h"

#include "common/commonServices.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "platform/audio/cp_sound.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSlowest = 0.125f;
constexpr float kFastest = 8.0f;

// Draws a button that plays the common click when pressed, and passes the press on to the caller.
bool soundingButton(const char* label)
{
    if (!ImGui::Button(label))
        return false;
    cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), 0);
    return true;
}

} // namespace

float sanitizeTimeScale(float scale)
{
    // NaN needs its own test because both comparisons are false for it. A value out of range falls
    // back to normal speed instead of the nearest limit: 9 becomes 1, not 8.
    return std::isnan(scale) || scale < kSlowest || scale > kFastest ? 1.0f : scale;
}

float stepTimeScale(float scale, float step)
{
    // Unlike the slider's check, this stops at the limits: 8 plus 0.125 stays 8, and 0.125 minus
    // 0.125 stays 0.125.
    return std::clamp(scale + step, kSlowest, kFastest);
}

void timeCtrlDBToolCallback(bool* open)
{
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(225, 110), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Time Control", open)) {
        // A working copy for this frame; the slider and the buttons change it, and it is written
        // back once at the end.
        float scale = float(getCommonTimeScale());
        const bool timeControl = isCommonTimeControlEnabled();
        if (timeControl) {
            ImGui::TextUnformatted("Controls application timing.");
            ImGui::TextUnformatted("Ctrl+Click on slider to edit.");
            ImGui::SliderFloat("X", &scale, kSlowest, kFastest, "%.2f");
            // Ctrl+Click lets a number be typed that lies outside the slider's ends, so the result
            // is checked before use.
            scale = sanitizeTimeScale(scale);
            // The freeze buttons below fall into the left column and the rate buttons into the
            // right one.
            ImGui::Columns(2, "columifier", true);
        }
        // The freeze has its own permission and can be offered without the rate controls.
        if (isCommonFreezeEnabled()) {
            if (soundingButton("Freeze"))
                setCommonFreeze(!isCommonFrozen());
            ImGui::SameLine();
            if (soundingButton("+"))
                requestCommonFrozenStep();
        }
        if (!timeControl && !isCommonFreezeEnabled())
            ImGui::TextWrapped("This run keeps game time as it is: it allows neither another rate nor a freeze.");
        if (timeControl) {
            ImGui::NextColumn();
            if (soundingButton("<"))
                scale = stepTimeScale(scale, -kSlowest);
            ImGui::SameLine();
            if (soundingButton("1x"))
                scale = 1.0f;
            ImGui::SameLine();
            if (soundingButton(">"))
                scale = stepTimeScale(scale, kSlowest);
            // Runs on each drawing while the window is expanded and rate control is allowed,
            // changed or not.
            setCommonTimeScale(scale);
        }
    }
    ImGui::End();
}

// The video-memory counter and the browser of live textures.
#include "serviceTools.h"

#include "common/sound/commonSound.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_assert.h"
#include "platform/audio/cp_sound.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

namespace {

// Zero-based index into the texture list, not a texture's handle. It outlives the list it was
// chosen from, so the browser clamps it again on each drawing.
int g_selection = 0;

// Carries the integer handle inside ImGui's opaque texture ID; going through intptr_t widens it to
// pointer size before the cast.
ImTextureID textureId(int index)
{
    return reinterpret_cast<ImTextureID>(intptr_t(index));
}

// A 32 x 32 part of the texture under the pointer, shown four times as large.
void drawMagnifier(const H3DOpenGL::TextureInfo& texture, ImVec2 imageCorner, ImVec4 tint, ImVec4 border)
{
    const ImGuiIO& io = ImGui::GetIO();
    const float width = float(texture.width), height = float(texture.height);
    // Centres the 32-texel square on the pointer, then pushes it back inside the texture. With the
    // pointer 100 pixels from the left edge of a 256-wide texture, x is 84; at 250 it would be 234
    // and is held at 224. The inner max keeps the upper bound from falling below 0 for textures
    // narrower than 32, since std::clamp needs ordered bounds.
    const float x = std::clamp(io.MousePos.x - imageCorner.x - 16, 0.0f, std::max(width - 32, 0.0f));
    const float y = std::clamp(io.MousePos.y - imageCorner.y - 16, 0.0f, std::max(height - 32, 0.0f));
    ImGui::BeginTooltip();
    ImGui::Text("Min: (%.2f, %.2f)", x, y);
    ImGui::Text("Max: (%.2f, %.2f)", x + 32, y + 32);
    // Image takes texture coordinates as fractions, hence the division by the size: x = 84 of 256
    // spans about 0.33 to 0.45.
    ImGui::Image(textureId(texture.index), ImVec2(128, 128), ImVec2(x / width, y / height),
                 ImVec2((x + 32) / width, (y + 32) / height), tint, border);
    ImGui::EndTooltip();
}

} // namespace

int moveTextureSelection(int selection, int count, TextureStep step)
{
    // An empty list gives 0 here, so a step never yields a negative index.
    const int last = std::max(count - 1, 0);
    switch (step) {
    case TextureStep::First:
        return 0;
    case TextureStep::Previous:
        // Also repairs a selection beyond a list that has shrunk: from 9 with 5 textures, the step
        // lands on 4, not 8.
        return selection < 2 ? 0 : std::min(selection - 1, last);
    case TextureStep::Next:
        return std::min(selection + 1, last);
    case TextureStep::Last:
        return last;
    }
    return selection;
}

int getTextureBrowserSelection()
{
    return g_selection;
}

void setTextureBrowserSelection(int selection)
{
    g_selection = selection;
}

void vidmemWatchDBToolCallback(bool* open)
{
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(250, 45), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Video Memory Watch", open))
        ImGui::TextUnformatted(describeByteCount(cp_3d_getTextureMemory()).c_str());
    // ImGui wants End after every Begin, even when Begin returns false for a collapsed window, so
    // it stands outside the condition.
    ImGui::End();
}

void texBrowserDBToolCallback(bool* open)
{
    const int count = cp_3d_getTextureCount();
    const std::vector<H3DOpenGL::TextureInfo> textures = cp_3d_getTextureList();
    CP_ASSERT(int(textures.size()) == count);
    // Textures may have been released since the previous drawing; without this the index below
    // could run past the list.
    g_selection = std::clamp(g_selection, 0, std::max(count - 1, 0));

    ImGui::SetNextWindowPos(ImVec2(50, 50), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(640, 480), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Texture Memory Browser", open, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGui::Text("%d of %d active %s", g_selection + 1, count, count == 1 ? "texture" : "textures");
        static const struct {
            const char* label;
            TextureStep step;
        } kButtons[] = {{"|<", TextureStep::First},
                        {"<<", TextureStep::Previous},
                        {">>", TextureStep::Next},
                        {">|", TextureStep::Last}};
        for (const auto& button : kButtons) {
            // Each button after the first joins the same row.
            if (button.step != TextureStep::First)
                ImGui::SameLine();
            if (ImGui::Button(button.label)) {
                cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), 0);
                // Takes effect at once: the details below already show the new texture, while the
                // "n of m" line above follows in the next frame.
                g_selection = moveTextureSelection(g_selection, count, button.step);
            }
        }
        ImGui::Separator();
        if (count > 0) {
            // Safe to index because count is above 0 and both the clamp and the step keep the
            // selection within 0 to count - 1.
            const H3DOpenGL::TextureInfo& texture = textures[size_t(g_selection)];
            ImGui::Text("handle ID: %d", texture.index);
            ImGui::Text("VRAM: %s", describeByteCount(texture.bytes).c_str());
            ImGui::Spacing();
            ImGui::Text("%dx%d", texture.width, texture.height);
            // Has to be read before Image, which moves the cursor on; the magnifier measures the
            // pointer from this corner.
            const ImVec2 corner = ImGui::GetCursorScreenPos();
            const ImVec4 tint(1, 1, 1, 1), border(1, 1, 1, 128.0f / 255.0f);
            ImGui::Image(textureId(texture.index), ImVec2(float(texture.width), float(texture.height)), ImVec2(0, 0),
                         ImVec2(1, 1), tint, border);
            // Refers to the item drawn last, so nothing may be drawn between the image and this
            // test.
            if (ImGui::IsItemHovered())
                drawMagnifier(texture, corner, tint, border);
        }
    }
    ImGui::End();
}

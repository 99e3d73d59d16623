/*
 * Draws a block of memory as rows of hex bytes and lets a clicked byte be retyped in place.
 * DrawWindow wraps DrawContents, which lays out the visible rows and hands their bytes to
 * drawByte. That shows plain text or, for the byte at editAddress, an input box whose digits go
 * through WriteHexByte. editAddress and takeFocus carry the edit from one frame to the next, so
 * the same object must be drawn on successive frames.
 */
#include "MemoryEditor.h"

#include <imgui.h>

#include <cstdio>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool MemoryEditor::WriteHexByte(const char* digits, unsigned char* target)
{
    // The tests run left to right and stop at the first zero, so "7" is refused without reading
    // past its terminator.
    if (!digits || !digits[0] || !digits[1] || digits[2])
        return false;
    const int high = hexValue(digits[0]), low = hexValue(digits[1]);
    // hexValue gives -1 for a non-digit. "3F" gives 3 and 15, hence 3 * 16 + 15 = 63.
    if (high < 0 || low < 0)
        return false;
    *target = static_cast<unsigned char>(high * 16 + low);
    return true;
}

void MemoryEditor::DrawWindow(const char* title, void* data, size_t size, size_t baseAddress)
{
    ImGui::SetNextWindowSize(ImVec2(560, 300), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(title, &Open, ImGuiWindowFlags_NoScrollbar))
        DrawContents(data, size, baseAddress);
    // ImGui wants End after Begin even when Begin returns false for a collapsed window.
    ImGui::End();
}

void MemoryEditor::drawByte(unsigned char* bytes, size_t index)
{
    const float digitWidth = ImGui::CalcTextSize("FF").x;
    if (index == editAddress && !ReadOnly) {
        // After Enter the following byte also becomes an input box within the same frame, so the
        // index has to keep the two "##byte" boxes apart.
        ImGui::PushID(int(index));
        if (takeFocus) {
            // Focus goes to the next widget submitted, so this must come before InputText.
            ImGui::SetKeyboardFocusHere();
            std::snprintf(editDigits, sizeof editDigits, "%02X", bytes[index]);
            takeFocus = false;
        }
        ImGui::SetNextItemWidth(digitWidth + 2 * ImGui::GetStyle().FramePadding.x);
        const ImGuiInputTextFlags flags = ImGuiInputTextFlags_CharsHexadecimal |
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll |
                                          ImGuiInputTextFlags_NoHorizontalScroll;
        if (ImGui::InputText("##byte", editDigits, sizeof editDigits, flags)) {
            WriteHexByte(editDigits, &bytes[index]);
            // Editing moves on even if WriteHexByte refused the text. Past the last byte,
            // DrawContents clears the address on the next frame.
            editAddress = index + 1;
            takeFocus = true;
        } else if (!ImGui::IsItemActive() && !takeFocus && ImGui::IsMouseClicked(0)) {
            editAddress = size_t(-1);
        }
        ImGui::PopID();
        return;
    }
    ImGui::Text("%02X", bytes[index]);
    if (!ReadOnly && ImGui::IsItemHovered() && ImGui::IsMouseClicked(0)) {
        editAddress = index;
        takeFocus = true;
    }
}

void MemoryEditor::DrawContents(void* data, size_t size, size_t baseAddress)
{
    auto* bytes = static_cast<unsigned char*>(data);
    const int columns = Columns > 0 ? Columns : 16;
    // Rounds up so a partial last row is shown: 850 bytes in 16 columns give 865 / 16 = 54 rows,
    // the last holding 2 bytes.
    const size_t rows = (size + size_t(columns) - 1) / size_t(columns);
    if (editAddress >= size)
        editAddress = size_t(-1);
    ImGui::BeginChild("##scrolling", ImVec2(0, 0), false, ImGuiWindowFlags_NoMove);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 1));
    ImGuiListClipper clipper;
    clipper.Begin(int(rows));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const size_t first = size_t(row) * size_t(columns);
            ImGui::Text("%08zX:", baseAddress + first);
            for (int c = 0; c < columns && first + size_t(c) < size; ++c) {
                ImGui::SameLine();
                drawByte(bytes, first + size_t(c));
            }
            // Room for 256 characters and the terminating zero, which the loop's c < 256 bound
            // preserves.
            char text[257] = {};
            for (int c = 0; c < columns && c < 256 && first + size_t(c) < size; ++c) {
                const unsigned char b = bytes[first + size_t(c)];
                text[c] = b >= 32 && b < 127 ? char(b) : '.';
            }
            ImGui::SameLine();
            ImGui::TextUnformatted(text);
        }
    }
    clipper.End();
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

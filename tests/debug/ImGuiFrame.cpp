#include "ImGuiFrame.h"

#include "debug/commonImGui.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

ImGuiFrame::ImGuiFrame()
{
    initCommonImGui();
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.DisplaySize = ImVec2(1280, 720);
}

ImGuiFrame::~ImGuiFrame()
{
    shutdownCommonImGui();
}

void ImGuiFrame::Frame(const Body& body)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    body();
    ImGui::Render();
}

bool ImGuiFrame::WindowExists(const char* name) const
{
    // Active stays as the last frame left it until the next frame starts.
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active;
}

ImVec2 ImGuiFrame::ItemCentre(const char* windowName, std::initializer_list<const char*> idPath, const Body& body)
{
    Frame(body);
    ImGuiWindow* window = ImGui::FindWindowByName(windowName);
    EXPECT_NE(window, nullptr) << windowName;
    if (!window)
        return ImVec2(-1, -1);
    ImGuiID id = window->ID;
    const char* label = "";
    for (const char* part : idPath) {
        id = ImHashStr(part, 0, id);
        label = part;
    }
    const ImVec2 from = window->Pos, to(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    ImVec2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (float y = from.y + 1; y < to.y; y += 4) {
        for (float x = from.x + 1; x < to.x; x += 6) {
            MoveTo(ImVec2(x, y), body);
            if (GImGui->HoveredId == id) {
                low = ImVec2(std::min(low.x, x), std::min(low.y, y));
                high = ImVec2(std::max(high.x, x), std::max(high.y, y));
            }
        }
    }
    EXPECT_LE(low.x, high.x) << "no item \"" << label << "\" in " << windowName;
    return ImVec2((low.x + high.x) / 2, (low.y + high.y) / 2);
}

void ImGuiFrame::MoveTo(ImVec2 at, const Body& body)
{
    ImGui::GetIO().MousePos = at;
    Frame(body);
}

void ImGuiFrame::Click(ImVec2 at, const Body& body)
{
    ImGuiIO& io = ImGui::GetIO();
    MoveTo(at, body);
    io.MouseDown[0] = true;
    Frame(body);
    io.MouseDown[0] = false;
    Frame(body);
}

void ImGuiFrame::DoubleClick(ImVec2 at, const Body& body)
{
    Click(at, body);
    Click(at, body);
}

void ImGuiFrame::Event(const CP_EVENT& event, const Body& body)
{
    translateCommonImGuiEvent(event);
    Frame(body);
}

void ImGuiFrame::Key(int code, int mods, const Body& body)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_KEYDOWN;
    e.code = code;
    e.mods = mods;
    Event(e, body);
    e.type = CP_EVENT_KEYUP;
    Event(e, body);
}

void ImGuiFrame::Type(const char* text, const Body& body)
{
    for (const char* p = text; *p; ++p) {
        CP_EVENT e = {};
        e.type = CP_EVENT_CHAR;
        cp_setEventChar(e, static_cast<unsigned char>(*p));
        translateCommonImGuiEvent(e);
    }
    Frame(body);
}

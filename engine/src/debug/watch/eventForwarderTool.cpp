// The "Event Forwarder" window: connects the input-event forwarder to another device. The
// forwarder itself keeps typed passwords and its stop key to this machine.
#include "watchTools.h"

#include "debug/commonDBTools.h"

#include "platform/net/EventForwarder.h"

#include <imgui.h>

#include <string>

namespace {

constexpr int kStopKey = 244; // F4

char g_host[256] = "192.168.";
int g_port = 9999;

// Has to be called between the window's Begin and End: a popup's identity depends on the window
// that opens it, and the matching BeginPopupModal calls are made in that window.
void connect()
{
    EventForwarder& forwarder = getEventForwarder();
    // Set before connecting, so the stop key is already known when forwarding begins.
    forwarder.SetStopKey(kStopKey);
    const std::string port = std::to_string(g_port);
    ImGui::OpenPopup(forwarder.Connect(g_host, port.c_str()) ? "Connected" : "Connection Failed");
}

} // namespace

void eventForwarderDBToolCallback(bool* open)
{
    // A static, so the window asks for a place once and keeps it instead of taking a new one on
    // each drawing.
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Once);
    ImGui::Begin("Event Forwarder", open, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Connect To:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    // Returns true only on Enter, which then acts like the Connect button. The buffer holds 255
    // characters and the terminator.
    const bool entered = ImGui::InputText("##hostname", g_host, sizeof g_host,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    ImGui::TextUnformatted(" Port");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    // Keeps the number within the range of a TCP or UDP port: 70000 becomes 65535 and -1 becomes
    // 0.
    if (ImGui::InputInt("##port", &g_port, 1, 1))
        g_port = g_port < 0 ? 0 : g_port > 65535 ? 65535 : g_port;
    ImGui::SameLine();
    if (ImGui::Button("Connect") || entered)
        connect();

    EventForwarder& forwarder = getEventForwarder();
    if (ImGui::BeginPopupModal("Connected", nullptr,
                               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse)) {
        ImGui::Text("Forwarding events to %s:%i", g_host, g_port);
        ImGui::TextUnformatted("Hit F4 to stop forwarding.");
        // The dialog has no close button; it ends on the stop key or when the forwarder has
        // stopped by itself. Stop is called in both cases.
        if (ImGui::IsKeyPressed(kStopKey, true) || !forwarder.IsRunning()) {
            forwarder.Stop();
            ImGui::CloseCurrentPopup();
        }
        // Unlike End, EndPopup belongs inside the condition and may only follow a BeginPopupModal
        // that returned true.
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopupModal("Connection Failed", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::Text("Unable to Connect to %s:%i.", g_host, g_port);
        if (ImGui::Button("OK"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::End();
}

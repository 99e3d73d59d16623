// Frames of the immediate-mode interface for the tools' tests: the engine's own set-up of the
// library (key map, clipboard, default font) on a 1280 x 720 display without drawing, with
// helpers that move the pointer, click, press keys and type, and find where a labelled item of
// a window lies by pointing at the window until the library reports that item under the pointer.
#pragma once

#include "platform/input/cp_event.h"

#include <functional>
#include <initializer_list>
#include <imgui.h>

class ImGuiFrame {
public:
    using Body = std::function<void()>;

    ImGuiFrame();
    ~ImGuiFrame();
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;

    // One frame of 1/60 s around the body.
    void Frame(const Body& body);
    bool WindowExists(const char* name) const;

    // The centre of the item with the label among the window's own items; fails the test when
    // the pointer finds no such item. Items under pushed ids (a menu bar's "##menubar") name
    // each id first.
    ImVec2 ItemCentre(const char* window, std::initializer_list<const char*> idPath, const Body& body);
    ImVec2 ItemCentre(const char* window, const char* label, const Body& body)
    {
        return ItemCentre(window, {label}, body);
    }
    void MoveTo(ImVec2 at, const Body& body);
    // Pointer there, button down for a frame, up for a frame.
    void Click(ImVec2 at, const Body& body);
    void DoubleClick(ImVec2 at, const Body& body);
    // An input event as the engine gives it, then a frame.
    void Event(const CP_EVENT& event, const Body& body);
    void Key(int code, int mods, const Body& body);
    void Type(const char* text, const Body& body);
};

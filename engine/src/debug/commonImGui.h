// The immediate-mode interface library (Dear ImGui) as the common services drive it: one
// context for the process, fed the display size, the frame time, the pointer, touches, keys and
// typed characters from the engine's input events; the platform clipboard; its font atlas
// uploaded as an engine texture; and its output drawn through the cp_3d_ drawing interface.
// It runs whether or not any tool window is open: with none, it draws nothing and takes no
// input.
//
// Texture identifiers in the library's draw data are engine texture indices. Game thread only.
#pragma once

#include "platform/input/cp_event.h"

struct ImDrawData;

// Creates and selects the context, with no settings file, the clipboard, the key map and the
// built-in default font.
bool initCommonImGui();
void shutdownCommonImGui();

// Each update adds its time step; the frame start takes the sum as the library's frame time.
void addCommonImGuiFrameTime(double seconds);
double getCommonImGuiFrameTime();

// A frame that will be drawn, before the scene draws: the frame time (0 becomes 0.001, which is
// kept), the input, then the library's frame. A frame left open by a frame that was not drawn
// is ended first.
void startCommonImGuiFrame();
void feedCommonImGuiInput(double seconds);
// Creates the font texture when there is none, then starts the library's frame; without a
// texture no frame starts.
void beginCommonImGuiFrame();
bool isCommonImGuiFrameOpen();
// The library's render call and the drawing of its draw data, when a frame is open; the
// frame time then starts again from 0.
void endCommonImGuiFrame();

// One input event; answers whether it is of a kind the library takes.
bool translateCommonImGuiEvent(const CP_EVENT& event);
// A taken event is consumed when the library wants the mouse (types 4 to 10) or the keyboard
// (types 1 to 3), and a touch or button press is when it lands on a window of the last frame.
bool isCommonImGuiCapturing(const CP_EVENT& event);

void renderCommonImGuiDrawData(ImDrawData* data);

// The font texture is freed; the next frame start makes it again.
void invalidateCommonImGuiFontTexture();
// After the display was rebuilt the texture is already gone: only its index is dropped, since
// the index may name a new texture by now.
void forgetCommonImGuiFontTexture();
int getCommonImGuiFontTexture();

// The library's clipboard: the text stays valid until the next call.
const char* getCommonImGuiClipboardText();
void setCommonImGuiClipboardText(const char* text);

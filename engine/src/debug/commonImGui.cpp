/*
 * Connects Dear ImGui to the platform's events, clipboard and triangle drawing. Events go into
 * ImGui's IO or into the latches and wheel of g_glue, and addCommonImGuiFrameTime gathers the
 * time. startCommonImGuiFrame hands both over and opens a frame, the windows are built, and
 * endCommonImGuiFrame renders them. The frameOpen flag keeps each NewFrame paired with Render or
 * EndFrame. initCommonImGui has to come first: without a context, events are declined and no frame
 * starts.
 */
#include "commonImGui.h"

#include "core/utf8Text.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/input/cp_clipboard.h"
#include "platform/input/cp_input.h"
#include "platform/display/cp_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Glue {
    ImGuiContext* context = nullptr;
    // -1 means no texture; 0 and above are handles that can be freed.
    int fontTexture = -1;
    bool left = false, right = false, middle = false; // button latches from events
    // At most one notch, -1, 0 or 1, held until the next input feed.
    double wheel = 0;
    // Seconds gathered since the last endCommonImGuiFrame, so several updates may share one drawn
    // frame.
    double frameTime = 0;
    bool frameOpen = false;
    std::string clipboard;
    // Vertex scratch that grows to the largest list and never shrinks.
    std::vector<double> texCoords;
    std::vector<double> positions;
    std::vector<uint8_t> colors;
};
Glue g_glue;

const char* clipboardGetter(void*)
{
    return getCommonImGuiClipboardText();
}

void clipboardSetter(void*, const char* text)
{
    setCommonImGuiClipboardText(text);
}

// ImGui uses these codes as indexes into KeysDown, where translateCommonImGuiEvent stores a key
// under the low byte of its code; the two must agree. The letters serve the editing shortcuts such
// as Ctrl+C and Ctrl+V.
void mapKeys(ImGuiIO& io)
{
    static const struct {
        ImGuiKey key;
        int code;
    } kKeys[] = {
        {ImGuiKey_Tab, CP_KEY_TAB},       {ImGuiKey_LeftArrow, CP_KEY_LEFT},   {ImGuiKey_RightArrow, CP_KEY_RIGHT},
        {ImGuiKey_UpArrow, CP_KEY_UP},    {ImGuiKey_DownArrow, CP_KEY_DOWN},   {ImGuiKey_PageUp, CP_KEY_PAGEUP},
        {ImGuiKey_PageDown, CP_KEY_PAGEDOWN}, {ImGuiKey_Home, CP_KEY_HOME},    {ImGuiKey_End, CP_KEY_END},
        {ImGuiKey_Delete, CP_KEY_DELETE}, {ImGuiKey_Backspace, CP_KEY_BACKSPACE}, {ImGuiKey_Enter, CP_KEY_RETURN},
        {ImGuiKey_Escape, CP_KEY_ESCAPE}, {ImGuiKey_A, 'A'},                   {ImGuiKey_C, 'C'},
        {ImGuiKey_V, 'V'},                {ImGuiKey_X, 'X'},                   {ImGuiKey_Y, 'Y'},
        {ImGuiKey_Z, 'Z'},
    };
    for (const auto& k : kKeys)
        io.KeyMap[k.key] = k.code;
}

// Each modifier group with a bit in the word sets (down) or clears (up) its flag.
void applyModifiers(ImGuiIO& io, int32_t mods, bool down)
{
    if (mods & CP_MOD_SHIFT)
        io.KeyShift = down;
    if (mods & CP_MOD_CONTROL)
        io.KeyCtrl = down;
    if (mods & CP_MOD_ALT)
        io.KeyAlt = down;
    if (mods & 0x1800)
        io.KeySuper = down;
}

// Returns the latch to change, or null for another button, which makes translateCommonImGuiEvent
// decline the event.
bool* buttonLatch(int32_t button)
{
    switch (button) {
    case 1:
        return &g_glue.left;
    case 2:
        return &g_glue.right;
    case 4:
        return &g_glue.middle;
    default:
        return nullptr;
    }
}

void applyRenderState()
{
    cp_3d_enableClipping(true);
    cp_3d_setBlendMode(1);
    cp_3d_setTextureFilter(1);
}

void copyVertices(const ImDrawList& list)
{
    const size_t count = size_t(list.VtxBuffer.Size);
    // The three arrays grow together, so the size of positions answers for all of them. The old
    // contents need not survive, as the loop below writes every vertex of the list.
    if (g_glue.positions.size() < 2 * count) {
        g_glue.texCoords.assign(2 * count, 0.0);
        g_glue.positions.assign(2 * count, 0.0);
        g_glue.colors.assign(4 * count, 0);
    }
    for (size_t i = 0; i < count; ++i) {
        const ImDrawVert& v = list.VtxBuffer[int(i)];
        g_glue.positions[2 * i] = v.pos.x;
        g_glue.positions[2 * i + 1] = v.pos.y;
        g_glue.texCoords[2 * i] = v.uv.x;
        g_glue.texCoords[2 * i + 1] = v.uv.y;
        // The colour is split from its low byte up: 0x80402010 becomes 0x10, 0x20, 0x40, 0x80.
        for (int byte = 0; byte < 4; ++byte)
            g_glue.colors[4 * i + size_t(byte)] = uint8_t(v.col >> (8 * byte));
    }
}

// A window the library drew in the last frame covers the point.
bool overWindow(int16_t x, int16_t y)
{
    // GImGui is read directly, so a context must exist; isCommonImGuiCapturing checks that before
    // calling.
    const ImVec2 point{float(x), float(y)};
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && !window->Hidden && !(window->Flags & ImGuiWindowFlags_NoMouseInputs) &&
            window->OuterRectClipped.Contains(point))
            return true;
    return false;
}

} // namespace

bool initCommonImGui()
{
    cp_assertGameThread("initCommonImGui");
    // A repeated call keeps the existing context and, further down, does not add the default font
    // twice.
    if (!g_glue.context)
        g_glue.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(g_glue.context);
    ImGuiIO& io = ImGui::GetIO();
    // With no ini file name, ImGui neither loads nor saves window positions.
    io.IniFilename = nullptr;
    io.LogFilename = "imgui_log.txt";
    io.GetClipboardTextFn = clipboardGetter;
    io.SetClipboardTextFn = clipboardSetter;
    io.DisplaySize = ImVec2(float(cp_getScreenWidth()), float(cp_getScreenHeight()));
    mapKeys(io);
    if (io.Fonts->Fonts.empty())
        io.Fonts->AddFontDefault();
    return true;
}

void shutdownCommonImGui()
{
    cp_assertGameThread("shutdownCommonImGui");
    // This must come before the context is destroyed, because it clears the texture id in the
    // context's font atlas.
    invalidateCommonImGuiFontTexture();
    if (g_glue.context)
        ImGui::DestroyContext(g_glue.context);
    g_glue.context = nullptr;
    g_glue.frameOpen = false;
    g_glue.left = g_glue.right = g_glue.middle = false;
    g_glue.wheel = 0;
    g_glue.frameTime = 0;
}

void addCommonImGuiFrameTime(double seconds)
{
    // Two updates of 0.008 s before one drawn frame give it a step of 0.016 s.
    g_glue.frameTime += seconds;
}

double getCommonImGuiFrameTime()
{
    return g_glue.frameTime;
}

void startCommonImGuiFrame()
{
    cp_assertGameThread("startCommonImGuiFrame");
    if (!g_glue.context)
        return;
    // A frame that was started but never drawn (the drawing interface was not ready) is ended,
    // so that the library's calls stay paired.
    if (g_glue.frameOpen) {
        ImGui::EndFrame();
        g_glue.frameOpen = false;
    }
    // ImGui requires a positive DeltaTime, so a frame with no time gathered gets a millisecond.
    if (g_glue.frameTime == 0)
        g_glue.frameTime = 0.001;
    // NewFrame works from the IO values, so the input has to be in place before the frame begins.
    feedCommonImGuiInput(g_glue.frameTime);
    beginCommonImGuiFrame();
}

void feedCommonImGuiInput(double seconds)
{
    if (!g_glue.context)
        return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(cp_getScreenWidth()), float(cp_getScreenHeight()));
    io.DeltaTime = float(seconds);
    // While the application is inactive, the buttons and position keep their last values.
    if (cp_isAppActive()) {
        // The polled buttons as a mask: this platform reports its touches as the left button.
        const int polled = cp_getMouseButtons();
        // A button counts as down when either source says so: the latch set by events or the
        // polled mask.
        io.MouseDown[0] = g_glue.left || (polled & 1) != 0;
        io.MouseDown[1] = g_glue.right || (polled & 2) != 0;
        io.MouseDown[2] = g_glue.middle || (polled & 4) != 0;
        // With exactly one finger down the pointer follows it. With two or more, only events move
        // the pointer.
        if (cp_hasTouchScreen() && cp_getTouchCount() == 1) {
            int x = 0, y = 0;
            cp_getTouchPos(0, &x, &y);
            io.MouseDown[0] = true;
            io.MousePos = ImVec2(float(x), float(y));
        }
    }
    io.MouseWheel = float(g_glue.wheel);
    // Each wheel notch is handed over once; without this the window would go on scrolling every
    // frame.
    g_glue.wheel = 0;
}

void beginCommonImGuiFrame()
{
    cp_assertGameThread("beginCommonImGuiFrame");
    if (!g_glue.context)
        return;
    ImGuiIO& io = ImGui::GetIO();
    // The font texture is made on first use and again after it was invalidated or forgotten.
    if (g_glue.fontTexture == -1) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        g_glue.fontTexture = cp_3d_createTexture(pixels, width, height);
        // Without a font texture no frame is opened: frameOpen stays false, endCommonImGuiFrame
        // renders nothing, and the next frame tries again.
        if (g_glue.fontTexture < 0) {
            g_glue.fontTexture = -1;
            return;
        }
        // The handle travels through ImGui as a pointer-sized number and comes back as
        // cmd.TextureId when drawing.
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(g_glue.fontTexture)));
        // The texture holds the atlas now; the library draws the glyphs again from its fonts
        // if the texture is ever made anew.
        io.Fonts->ClearTexData();
    }
    ImGui::NewFrame();
    g_glue.frameOpen = true;
}

bool isCommonImGuiFrameOpen()
{
    return g_glue.context && g_glue.frameOpen;
}

void endCommonImGuiFrame()
{
    cp_assertGameThread("endCommonImGuiFrame");
    if (isCommonImGuiFrameOpen()) {
        ImGui::Render();
        g_glue.frameOpen = false;
        renderCommonImGuiDrawData(ImGui::GetDrawData());
    }
    // The time is dropped even when no frame was open, so a stretch without drawing does not pile
    // up into one long step.
    g_glue.frameTime = 0;
}

// True means that the event was of a kind ImGui takes in, not that a window wants it;
// isCommonImGuiCapturing answers that.
bool translateCommonImGuiEvent(const CP_EVENT& event)
{
    cp_assertGameThread("translateCommonImGuiEvent");
    if (!g_glue.context)
        return false;
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case CP_EVENT_KEYDOWN:
    case CP_EVENT_KEYUP: {
        const bool down = event.type == CP_EVENT_KEYDOWN;
        // Only the low byte of the code is used, which keeps the index within the key table.
        io.KeysDown[uint8_t(event.code)] = down;
        applyModifiers(io, event.mods, down);
        return true;
    }
    case CP_EVENT_CHAR: {
        // A value that is no Unicode scalar has no UTF-8 form and is dropped.
        const uint32_t c = cp_eventChar(event);
        if (c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            std::string text;
            appendUtf8(text, c);
            io.AddInputCharactersUTF8(text.c_str());
        }
        return true;
    }
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_TOUCHMOVE:
        io.MousePos = ImVec2(float(uint16_t(event.x)), float(uint16_t(event.y)));
        return true;
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
        // The latch keeps the state until the opposite event; feedCommonImGuiInput reads it once
        // per frame.
        if (bool* latch = buttonLatch(event.mods)) {
            *latch = event.type == CP_EVENT_BUTTONDOWN;
            return true;
        }
        return false;
    case CP_EVENT_WHEEL: {
        // Only the direction counts: 120 and 3 both give 1. Several events before one frame do not
        // add up, the last nonzero one wins, and an amount of 0 changes nothing.
        const int16_t amount = cp_eventWheel(event);
        if (amount > 0)
            g_glue.wheel = 1;
        else if (amount < 0)
            g_glue.wheel = -1;
        return true;
    }
    case CP_EVENT_TOUCHDOWN:
        // A touch acts as the left button.
        g_glue.left = true;
        return true;
    case CP_EVENT_TOUCHUP:
        g_glue.left = false;
        return true;
    default:
        return false;
    }
}

bool isCommonImGuiCapturing(const CP_EVENT& event)
{
    if (!g_glue.context)
        return false;
    const ImGuiIO& io = ImGui::GetIO();
    // Both tests are ranges, so they depend on the numeric order of the event types: pointer move
    // to touch up, and key down to character.
    const bool pointer = event.type >= CP_EVENT_POINTERMOVE && event.type <= CP_EVENT_TOUCHUP;
    const bool keys = event.type >= CP_EVENT_KEYDOWN && event.type <= CP_EVENT_CHAR;
    // A touch has no hover before it: the library learns where it is only at the next frame,
    // so a press that lands on a window is the library's already.
    const bool press = event.type == CP_EVENT_TOUCHDOWN || event.type == CP_EVENT_BUTTONDOWN;
    // ImGui settles the two WantCapture flags in NewFrame, so they describe the last frame begun;
    // the window test covers a press that comes sooner.
    return (io.WantCaptureMouse && pointer) || (io.WantCaptureKeyboard && keys) ||
           (press && overWindow(event.x, event.y));
}

void renderCommonImGuiDrawData(ImDrawData* data)
{
    // A display with no pixels in either direction, such as a minimised window, draws nothing.
    if (!data || int(data->DisplaySize.x * data->FramebufferScale.x) == 0 ||
        int(data->DisplaySize.y * data->FramebufferScale.y) == 0)
        return;
    // The drawing call takes no indexes, so shared vertices are written out in full. A quad of 4
    // vertices and 6 indexes becomes 6 vertices, and from here on ElemCount counts vertices.
    data->DeIndexAllBuffers();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        copyVertices(*list);
        // Set again for every list, since the end of each list turns clipping off.
        applyRenderState();
        const size_t count = size_t(list->VtxBuffer.Size);
        size_t offset = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // The scratch may be larger than this list and still hold vertices of an earlier one,
            // so the limit is the list's own count.
            if (offset + cmd.ElemCount > count)
                break;
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                applyRenderState();
            } else if (cmd.UserCallback) {
                // A callback may change the drawing state; ImGui's reset marker, handled above,
                // brings it back.
                cmd.UserCallback(list, &cmd);
            } else {
                // The library's clip rectangle ends before its far edges; the drawing
                // interface takes inclusive corners.
                const int x1 = int(cmd.ClipRect.x), y1 = int(cmd.ClipRect.y);
                // A rectangle from (10, 10) to (110, 60) becomes the corners 10, 10, 109, 59. One
                // of zero width, 10 to 10, gives x2 = 9 and is skipped.
                const int x2 = int(cmd.ClipRect.z) - 1, y2 = int(cmd.ClipRect.w) - 1;
                if (x2 >= x1 && y2 >= y1) {
                    cp_3d_setClipRect(x1, y1, x2, y2);
                    cp_3d_drawTrianglesColored(int(reinterpret_cast<intptr_t>(cmd.TextureId)),
                                               g_glue.texCoords.data() + 2 * offset,
                                               g_glue.positions.data() + 2 * offset,
                                               g_glue.colors.data() + 4 * offset, int(cmd.ElemCount));
                }
            }
            // Callbacks and clipped-away commands advance the offset too, so the next command
            // starts at its own vertices.
            offset += cmd.ElemCount;
        }
        cp_3d_enableClipping(false);
    }
}

// Frees the texture and then forgets it. This is for a texture that still exists.
void invalidateCommonImGuiFontTexture()
{
    if (g_glue.fontTexture >= 0)
        cp_3d_freeTexture(g_glue.fontTexture);
    forgetCommonImGuiFontTexture();
}

// Drops the handle without freeing it, for a texture that is already gone. The next frame begun
// then makes a new one.
void forgetCommonImGuiFontTexture()
{
    if (g_glue.fontTexture >= 0 && g_glue.context)
        ImGui::GetIO().Fonts->SetTexID(nullptr);
    g_glue.fontTexture = -1;
}

int getCommonImGuiFontTexture()
{
    return g_glue.fontTexture;
}

const char* getCommonImGuiClipboardText()
{
    // The text is kept in g_glue so that the returned pointer outlives this call; the next call
    // replaces it.
    g_glue.clipboard = cp_getClipboardText();
    return g_glue.clipboard.c_str();
}

void setCommonImGuiClipboardText(const char* text)
{
    // A null text is stored as empty text.
    cp_setClipboardText(text ? text : "");
}

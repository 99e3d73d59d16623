// The "Terrain Viewer" window: the dirt mask as a picture with overlays, painting into the live
// terrain, moving tanks with the pointer, regenerating the terrain, saving the picture, and
// saving and restoring the terrain state.
#include "gameDBTools.h"
#include "terrainViewer.h"

#include "debug/commonDBTools.h"
#include "game/match/gameApi.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

namespace {

// What the window remembers between two draws. The helpers below share one instance instead of
// passing it around.
struct TerrainViewerState {
    char fileName[32] = "terrain.png";
    int folderKind = CP_PATH_SAVE;
    int terrainType = -1; // the game's type, taken on the first draw
    TerrainBrush brush;
    TerrainOverlays overlays;
    bool zoom2x = false;
    // -1 means that no texture exists yet; uploadPicture then creates one.
    int texture = -1;
    TerrainPicture picture;
};

TerrainViewerState g_terrainViewer;

ImTextureID textureId(int index)
{
    // Goes through intptr_t to widen the index to pointer size before the cast.
    return reinterpret_cast<ImTextureID>(intptr_t(index));
}

// The part of the texture that the picture fills: 800 / 1024 = 0.78125 across and 425 / 512, about
// 0.83, down.
const ImVec2 kPictureUv(float(TERRAIN_PICTURE_WIDTH) / TERRAIN_TEXTURE_WIDTH,
                            float(TERRAIN_PICTURE_HEIGHT) / TERRAIN_TEXTURE_HEIGHT);

void fileRow()
{
    // Continues the line of the item drawn just before, so this must directly follow the "Save
    // Terrain" button.
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    // The buffer size includes the closing zero, which leaves 31 characters for the name.
    ImGui::InputText("##filename", g_terrainViewer.fileName, sizeof g_terrainViewer.fileName);
    ImGui::TextUnformatted("Output Directory:");
    const char* kinds[] = {"SAVE", "HOME", "TEMP", "DOCS", "APPDATA", "DESKTOP"};
    for (int i = 0; i < 6; ++i) {
        ImGui::SameLine();
        // The button's index is stored as the folder kind and later handed to cp_getSystemPath, so
        // the order of the labels must match the values of the path kinds.
        ImGui::RadioButton(kinds[i], &g_terrainViewer.folderKind, i);
    }
    ImGui::Separator();
}

void regenerate(Terrain& terrain)
{
    // When generation reports failure, the tanks and the background are left untouched.
    if (!generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, g_terrainViewer.terrainType))
        return;
    if (totalTanks() >= 2) {
        getTank(0)->DropTank(200);
        getTank(1)->DropTank(600);
    }
    // Generation replaces the whole terrain, so the full area is refreshed and not just a
    // rectangle as after a brush stroke.
    updateTerrainBackground(0, 0, terrain.Width(), terrain.Height());
}

void brushControls()
{
    TerrainBrush& brush = g_terrainViewer.brush;
    ImGui::TextUnformatted("Paintbrush Shape:");
    int shape = brush.circle ? 1 : 0;
    ImGui::SameLine();
    ImGui::RadioButton("Square", &shape, 0);
    ImGui::SameLine();
    ImGui::RadioButton("Circle", &shape, 1);
    brush.circle = shape == 1;
    // The slider also accepts typed numbers, which can lie outside its ends, hence the clamp.
    if (ImGui::SliderFloat("Paintbrush Size", &brush.size, 1, 36, "%.0f"))
        brush.size = std::clamp(brush.size, 1.0f, 36.0f);
    ImGui::ColorEdit4("Dirt Color (Cosmetic)", brush.colour);
    ImGui::NewLine();
    ImGui::TextUnformatted("Dirt Flags:");
    // The text after "##" is hidden but belongs to the id. It keeps these boxes apart from the
    // reset buttons of the same visible name.
    static const struct {
        const char* label;
        unsigned bit;
    } flags[] = {{"Normal##Flags", 128}, {"Rubber##Flags", 64}, {"Glue##Flags", 32}, {"Bit 4##Flags", 16},
                 {"Bit 3##Flags", 8},    {"Bit 2##Flags", 4},   {"Bit 1##Flags", 2},  {"Bit 0##Flags", 1}};
    // CheckboxFlags works on an unsigned, so the byte is widened and then stored back. The bits
    // listed stay within 8, so nothing is lost. Boxes combine: 128 and 32 give 160.
    unsigned value = brush.flags;
    for (const auto& flag : flags) {
        ImGui::SameLine();
        ImGui::CheckboxFlags(flag.label, &value, flag.bit);
    }
    brush.flags = uint8_t(value);
    ImGui::SameLine();
    ImGui::Text("| (%u)", value);
    ImGui::TextUnformatted("Reset Dirt Type:");
    static const struct {
        const char* label;
        float r, g, b;
        uint8_t flags;
    } resets[] = {{"Normal##Reset", 0, 0.5f, 0, 128},
                  {"Rubber##Reset", 0.75f, 0, 0.75f, 64},
                  {"Glue##Reset", 0.75f, 0.75f, 0, 32},
                  {"Erase##Reset", 1, 1, 1, 0}};
    // A reset sets the colour and the flags but keeps the alpha, shape and size. The boxes above
    // are already drawn by then, so they show the new flags on the next draw.
    for (const auto& reset : resets) {
        ImGui::SameLine();
        if (ImGui::Button(reset.label)) {
            brush.colour[0] = reset.r;
            brush.colour[1] = reset.g;
            brush.colour[2] = reset.b;
            brush.flags = reset.flags;
        }
    }
}

// The bits of a mask byte from bit 7 down, in the colours of the picture's palette.
void bitfield(uint8_t value)
{
    ImGui::TextUnformatted("bitfield:");
    // For 160 the digits read 10100000. Bits 4 to 0 share one blue, as the palette does not tell
    // them apart either.
    for (int bit = 7; bit >= 0; --bit) {
        const ImVec4 colour = bit == 7   ? ImVec4(0.5f, 0.5f, 0.5f, 1)
                              : bit == 6 ? ImVec4(1, 0.125f, 0.125f, 1)
                              : bit == 5 ? ImVec4(0.125f, 1, 0.125f, 1)
                                         : ImVec4(0.125f, 0.125f, 1, 1);
        ImGui::SameLine(0, 1);
        ImGui::TextColored(colour, "%hhi", static_cast<signed char>((value >> bit) & 1));
    }
    ImGui::NewLine();
}

// Handles the pointer while it is over the picture. It must run after the picture is built and
// before it is uploaded, because the brush outline is drawn into that picture.
void pointerOnPicture(Terrain& terrain, ImVec2 corner, bool drawing)
{
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float scale = g_terrainViewer.zoom2x ? 2.0f : 1.0f;
    // Takes off the image's one-pixel border, then undoes the zoom: at 2x a pointer 401 pixels
    // right of the corner is at x 200.
    const int x = int((mouse.x - corner.x - 1) / scale);
    const int y = int((mouse.y - corner.y - 1) / scale);
    const ImGuiIO& io = ImGui::GetIO();
    // Ctrl comes before painting, so dragging a tank leaves no dirt behind.
    if (io.KeyCtrl) {
        // Mouse button i moves tank i, left being 0 and right 1. ImGui tracks five buttons, which
        // is why the count stops at 5.
        for (int32_t i = 0; i < std::min(totalTanks(), 5); ++i)
            if (io.MouseDown[i])
                if (Tank* tank = getTank(i)) {
                    tank->m_x = x;
                    tank->m_y = y;
                    // Clearing the speed keeps the tank from carrying its old motion on from the
                    // new place.
                    tank->m_vx = 0;
                    tank->m_vy = 0;
                }
    } else if (drawing) {
        outlineTerrainBrush(g_terrainViewer.brush, x, y, g_terrainViewer.picture);
        // The stroke goes into the terrain after this frame's picture was built, so it shows in
        // the picture on the next draw. Holding the button paints again on each draw.
        if (io.MouseDown[0])
            paintTerrainBrush(terrain, g_terrainViewer.brush, x, y);
    }
    ImGui::BeginTooltip();
    // The mask is read only for points on the terrain, as the pointer can be over the picture's
    // border.
    if (x >= 0 && y >= 0 && x < terrain.Width() && y < terrain.Height()) {
        const uint8_t value = terrain.MaskAt(x, y);
        ImGui::Text("(%i, %i): %hhu", x, y, value);
        bitfield(value);
    } else {
        ImGui::TextUnformatted("");
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // A magnifier: 32 x 32 texels shown at 128 x 128, thus four times as large. The pointer's
    // texel starts 16 texels in, at 16 * 4 = 64, where the small frame is drawn.
    ImGui::Image(textureId(g_terrainViewer.texture), ImVec2(128, 128),
                 ImVec2(float(x - 16) / TERRAIN_TEXTURE_WIDTH, float(y - 16) / TERRAIN_TEXTURE_HEIGHT),
                 ImVec2(float(x + 16) / TERRAIN_TEXTURE_WIDTH, float(y + 16) / TERRAIN_TEXTURE_HEIGHT));
    ImGui::GetWindowDrawList()->AddRect(ImVec2(at.x + 64, at.y + 64), ImVec2(at.x + 69, at.y + 69),
                                        IM_COL32(255, 255, 255, 255));
    ImGui::EndTooltip();
}

void overlayBoxes()
{
    TerrainOverlays& o = g_terrainViewer.overlays;
    ImGui::Checkbox("Show tanks (ctrl + left/right click to move)", &o.tanks);
    // At most one of the two run overlays at a time.
    if (ImGui::Checkbox("Show dirtfall", &o.dirtFall))
        o.dirtZones = false;
    ImGui::SameLine();
    if (ImGui::Checkbox("Show dirtzones", &o.dirtZones))
        o.dirtFall = false;
    ImGui::Checkbox("Show dirtholds", &o.dirtHolds);
    ImGui::Checkbox("2x Zoom", &g_terrainViewer.zoom2x);
}

void uploadPicture()
{
    // Created on first use, and again after the texture has been forgotten or freed. If creation
    // fails the index stays negative, and the next draw tries again.
    if (g_terrainViewer.texture < 0) {
        std::vector<uint32_t> empty(size_t(TERRAIN_TEXTURE_WIDTH) * TERRAIN_TEXTURE_HEIGHT, 0);
        g_terrainViewer.texture = cp_3d_createTexture(empty.data(), TERRAIN_TEXTURE_WIDTH, TERRAIN_TEXTURE_HEIGHT);
    }
    if (g_terrainViewer.texture >= 0)
        cp_3d_updateTexture(g_terrainViewer.texture, g_terrainViewer.picture.pixels.data(), TERRAIN_PICTURE_WIDTH,
                            TERRAIN_PICTURE_HEIGHT, 0, 0);
}

void savePicture()
{
    if (!isPlainFileName(g_terrainViewer.fileName)) {
        cp_log("Terrain Viewer: \"%s\" is no plain file name; nothing is saved\n", g_terrainViewer.fileName);
        return;
    }
    Image image;
    // Red in the lowest byte matches the R, G, B, A memory order of the picture on a little-endian
    // machine.
    const PixelFormat rgba = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    // The picture is saved as last composed, with its overlays and any brush outline. The second
    // argument is the row length in bytes, 800 * 4 = 3200.
    if (image.CreateFromPixels(g_terrainViewer.picture.pixels.data(), TERRAIN_PICTURE_WIDTH * 4, TERRAIN_PICTURE_WIDTH,
                               TERRAIN_PICTURE_HEIGHT, rgba))
        image.SavePNG(cp_getSystemPath(g_terrainViewer.folderKind, g_terrainViewer.fileName).c_str());
}

} // namespace

void forgetTerrainViewerTexture()
{
    // Drops the index without freeing the texture, so this suits a texture that is already gone;
    // freeTerrainViewerTexture is for one that still exists. The next draw makes a new one.
    g_terrainViewer.texture = -1;
}

void freeTerrainViewerTexture()
{
    if (g_terrainViewer.texture >= 0)
        cp_3d_freeTexture(g_terrainViewer.texture);
    // Resetting the index makes a second call do nothing and lets the window create its texture
    // again.
    g_terrainViewer.texture = -1;
}

void terrainViewerDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    Terrain& terrain = getTerrain();
    // Taken once, so the user's later choice is not overwritten. The clamp keeps it on one of the
    // four type buttons.
    if (g_terrainViewer.terrainType < 0)
        g_terrainViewer.terrainType = std::clamp(int(terrain.Type()), 0, 3);
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::Begin("Terrain Viewer", open, ImGuiWindowFlags_AlwaysAutoResize);
    // The click is only remembered here, because this draw's picture is not built until further
    // down; the saving happens at the end.
    const bool save = ImGui::Button("Save Terrain");
    fileRow();
    if (terrain.ColorImage().pixels && ImGui::Button("Save Terrain State"))
        saveTerrainState(terrain, cp_tempPath(""));
    ImGui::SameLine();
    if (ImGui::Button("Restore Terrain State"))
        restoreTerrainState(terrain, cp_tempPath(""));
    ImGui::Separator();
    if (ImGui::Button("Regenerate Terrain"))
        regenerate(terrain);
    const char* types[] = {"HILL", "VALLEY", "CLIFF", "FLATS"};
    for (int i = 0; i < 4; ++i) {
        ImGui::SameLine();
        ImGui::RadioButton(types[i], &g_terrainViewer.terrainType, i);
    }
    ImGui::Separator();
    const bool drawing = ImGui::CollapsingHeader("Draw on terrain");
    if (drawing)
        brushControls();
    ImGui::Separator();

    // Built after the buttons above, so a restored or regenerated terrain is visible in this same
    // draw. The overlay boxes come later and take effect on the next one.
    buildTerrainPicture(terrain, g_terrainViewer.overlays, g_terrainViewer.picture);
    const float scale = g_terrainViewer.zoom2x ? 2.0f : 1.0f;
    // Must be read before the image is placed, since placing it moves the cursor; pointerOnPicture
    // measures from this corner.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::Image(textureId(g_terrainViewer.texture), ImVec2(TERRAIN_PICTURE_WIDTH * scale, TERRAIN_PICTURE_HEIGHT * scale),
                 ImVec2(0, 0), kPictureUv, ImVec4(1, 1, 1, 1), ImVec4(1, 1, 1, 1));
    if (ImGui::IsItemHovered() && terrain.Mask().pixels)
        pointerOnPicture(terrain, corner, drawing);
    overlayBoxes();
    ImGui::End();

    // Uploaded after pointerOnPicture, so the outline is included. ImGui renders its draw lists
    // later, so the image placed above already shows the new pixels.
    uploadPicture();
    if (save)
        savePicture();
}

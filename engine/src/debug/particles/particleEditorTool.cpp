// The particle editor's three windows: the editor, the preview and the sample list.
#include "ParticleEditor.h"

#include "debug/editor/FilePicker.h"
#include "debug/commonDBTools.h"

#include "common/art/commonParticles.h"
#include "graphics/gles/cp_3d.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using FileAction = ParticleEditor::FileAction;

// Describes one slider. Either field is set, or point and axis together name one coordinate; the
// unused pointers are null. Pointers to members tie a table to no particular emitter, so the
// tables can be constant and shared.
struct Slider {
    const char* label;
    float ParticleEmitter::*field;
    float ParticleEmitter::Vector2::*axis; // for the fields that are points
    ParticleEmitter::Vector2 ParticleEmitter::*point;
    float min, max;
};

// A row for a plain float field; point and axis stay null, which is how sliders tells the two
// kinds apart.
Slider value(const char* label, float ParticleEmitter::*field, float min, float max)
{
    return {label, field, nullptr, nullptr, min, max};
}

// A row for one coordinate of a point; a null field marks it as such.
Slider axis(const char* label, ParticleEmitter::Vector2 ParticleEmitter::*point, float ParticleEmitter::Vector2::*axis,
            float min, float max)
{
    return {label, nullptr, axis, point, min, max};
}

using E = ParticleEmitter;
using V = ParticleEmitter::Vector2;

// Rows are drawn in table order. The bounds limit dragging, while a loaded file may hold values
// outside them.
const Slider kConfigSliders[] = {
    value("Emitter Duration", &E::duration, -1, 100),
    value("Lifespan", &E::particleLifeSpan, 0, 10),
    value("Lifespan Var.", &E::particleLifespanVariance, 0, 10),
    value("Start Size", &E::startParticleSize, 0, 70),
    value("Start Size Var.", &E::startParticleSizeVariance, 0, 70),
    value("End Size", &E::finishParticleSize, 0, 70),
    value("End Size Var.", &E::finishParticleSizeVariance, 0, 70),
    value("Emitter Angle", &E::angle, 0, 360),
    value("Angle Var.", &E::angleVariance, 0, 360),
    value("Start Rotation", &E::rotationStart, 0, 360),
    value("Start Rot. Var.", &E::rotationStartVariance, 0, 360),
    value("End Rotation", &E::rotationEnd, 0, 2000),
    value("End Rot. Var.", &E::rotationEndVariance, 0, 360),
    axis("X Src Position", &E::sourcePosition, &V::x, -100, 500),
    axis("Y Src Position", &E::sourcePosition, &V::y, -100, 500),
    axis("X Src Pos Var.", &E::sourcePositionVariance, &V::x, 0, 500),
    axis("Y Src Pos Var.", &E::sourcePositionVariance, &V::y, 0, 500),
};

// Shown only for emitter type 1; the other types get the gravity table.
const Slider kRadialSliders[] = {
    value("Max Radius", &E::maxRadius, 0, 500),
    value("Max Radius Var.", &E::maxRadiusVariance, 0, 500),
    value("Min Radius", &E::minRadius, 0, 500),
    value("Min Radius Var.", &E::minRadiusVariance, 0, 500),
    value("Deg/Sec", &E::rotatePerSecond, 0, 500),
    value("Deg/Sec Var.", &E::rotatePerSecondVariance, 0, 500),
};

const Slider kGravitySliders[] = {
    axis("Gravity X", &E::gravity, &V::x, -500, 500),
    axis("Gravity Y", &E::gravity, &V::y, -500, 500),
    value("Speed", &E::speed, 0, 1000),
    value("Speed Var.", &E::speedVariance, 0, 1000),
    value("Tan. Accel.", &E::tangentialAcceleration, -1000, 1000),
    value("Tan. Accel Var.", &E::tangentialAccelVariance, -1000, 1000),
    value("Rad. Accel", &E::radialAcceleration, -1000, 1000),
    value("Rad. Accel Var.", &E::radialAccelVariance, -1000, 1000),
};

// Taking the table by reference lets the compiler supply its length, so a row can be added without
// changing a count.
template <size_t N>
void sliders(ParticleEditor& editor, const Slider (&table)[N])
{
    for (const Slider& s : table) {
        // For a point the expression goes in two steps: first the emitter's point, then the x or y
        // inside it.
        float* target = s.field ? &(editor.emitter.*s.field) : &(editor.emitter.*s.point.*s.axis);
        // The slider call stands first in the condition, so it runs for each row. A changed
        // lifespan also changes the emission rate, which is derived from it; the other fields
        // stand alone.
        if (ImGui::SliderFloat(s.label, target, s.min, s.max, "%.2f") && s.field == &E::particleLifeSpan)
            editor.UpdateEmissionRate();
    }
}

// The renderer's texture index travels inside ImGui's pointer-sized ID; it is a number and must
// not be dereferenced.
ImTextureID textureId(int index)
{
    return reinterpret_cast<ImTextureID>(intptr_t(index));
}

// The sample folder is read once per opening of its submenu. The first frame with the submenu open
// scans and sets the flag, later frames find it set, and the first frame with the submenu closed
// clears it, so files added meanwhile appear at the next opening.
void openMenu(ParticleEditor& editor)
{
    bool sampleMenuOpen = false;
    if (ImGui::BeginMenu("Open...")) {
        if (ImGui::MenuItem("Open File"))
            editor.RequestFile(FileAction::OpenEmitter);
        if (ImGui::BeginMenu("Open Common Emitter")) {
            const auto& emitters = getCommonParticleEmitters();
            for (size_t i = 0; i < emitters.size(); ++i) {
                // Empty slots are skipped but still counted, since the index is what
                // OpenCommonEmitter looks up.
                if (!emitters[i])
                    continue;
                // ImGui hides what follows "##" but uses it for the ID. Slot 3 with "fire.pex"
                // reads "fire.pex(3)", so two emitters from the same file can be told apart.
                const std::string label =
                    emitters[i]->emitter.fileName + "(" + std::to_string(i) + ")##common" + std::to_string(i);
                if (ImGui::MenuItem(label.c_str()))
                    editor.OpenCommonEmitter(int(i));
            }
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Open Sample Emitter")) {
            sampleMenuOpen = true;
            if (!editor.sampleMenuScanned) {
                editor.ScanSamples();
                editor.sampleMenuScanned = true;
            }
            // Opening a sample changes the emitter and the file name but not this list, so it may
            // be done inside the loop.
            for (const std::string& name : editor.sampleNames)
                if (ImGui::MenuItem(name.c_str()))
                    editor.OpenSampleEmitter(name);
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Open Sample Window"))
            editor.sampleWindowOpen = true;
        ImGui::EndMenu();
    }
    if (!sampleMenuOpen)
        editor.sampleMenuScanned = false;
}

// One function serves both sides of the blend. It shows the current factor, applies a choice and
// then warns if the factor is one that OpenGL ES 1 lacks for that side.
void blendCombo(ParticleEditor& editor, bool source)
{
    ParticleEmitter& e = editor.emitter;
    const int current = source ? e.blendFuncSource : e.blendFuncDestination;
    const auto& names = editor.BlendNames();
    const auto found = names.find(current);
    // Keeps the IDs of the two calls apart in the same column.
    ImGui::PushID(source ? "src" : "dest");
    ImGui::TextUnformatted(source ? "Source Blend Func:" : "Dest Blend Func:");
    ImGui::SetNextItemWidth(100);
    // A loaded file may carry a factor without a name here; the box is then empty and the factor
    // stays until another is chosen.
    if (ImGui::BeginCombo(source ? "##src_blend_func" : "##dest_blend_func",
                          found == names.end() ? "" : found->second.c_str())) {
        for (const auto& [factor, name] : names) {
            if (ImGui::Selectable(name.c_str(), factor == current)) {
                // SetBlendFactors takes both factors, so the side that was not edited is passed
                // back as it is.
                if (source)
                    editor.SetBlendFactors(factor, e.blendFuncDestination);
                else
                    editor.SetBlendFactors(e.blendFuncSource, factor);
            }
        }
        ImGui::EndCombo();
    }
    // Colour factors of this kind do not exist for that side of the blend in OpenGL ES 1.
    const int unsupported = source ? 768 : 774;
    // Read again because the combo may have changed the factor in this frame. The unsupported pair
    // is 768 and 769 for the source, 774 and 775 for the destination.
    const int now = source ? e.blendFuncSource : e.blendFuncDestination;
    if (now == unsupported || now == unsupported + 1) {
        ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(0xFF0000FF), "WARNING!");
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::TextUnformatted(source ? "SRCCOLOR and INV_SRCCOLOR are not supported"
                                          : "DSTCOLOR and INV_DSTCOLOR are not supported");
            ImGui::TextUnformatted(source ? "source blending modes in OpenGL ES1." : "destination blending modes in OpenGL ES1.");
            ImGui::EndTooltip();
        }
    }
    ImGui::PopID();
}

void emitterColumn(ParticleEditor& editor)
{
    ParticleEmitter& e = editor.emitter;
    if (ImGui::CollapsingHeader("Emitter Config", ImGuiTreeNodeFlags_DefaultOpen)) {
        // The slider works on a copy because a new pool size must go through ApplyMaxParticles,
        // which resizes the pool and updates the rate. Writing the field directly would leave the
        // buffers at their old size.
        int maxParticles = int(e.maxParticles);
        if (ImGui::SliderInt("Max Particles", &maxParticles, 0, 2000, "%d"))
            editor.ApplyMaxParticles(maxParticles);
        sliders(editor, kConfigSliders);
    }
    if (ImGui::CollapsingHeader("Emitter Type", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::TextUnformatted("Type: ");
        ImGui::SameLine();
        if (ImGui::Button(e.emitterType != 0 ? "Radial" : "Gravity"))
            ImGui::OpenPopup("emitter_type_popup");
        // The type set in the popup below takes effect on these sliders in the next frame, as they
        // are drawn first.
        if (e.emitterType == 1)
            sliders(editor, kRadialSliders);
        else
            sliders(editor, kGravitySliders);
        if (ImGui::BeginPopup("emitter_type_popup")) {
            if (ImGui::Button("Gravity")) {
                e.emitterType = 0;
                ImGui::CloseCurrentPopup();
            }
            if (ImGui::Button("Radial")) {
                e.emitterType = 1;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
}

void lookColumn(ParticleEditor& editor)
{
    ParticleEmitter& e = editor.emitter;
    if (ImGui::CollapsingHeader("Color", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Built anew in each call because it points into the emitter's colours. The text after
        // "##" stays hidden.
        const struct {
            const char* label;
            ParticleEmitter::Color4* color;
        } kColors[] = {{"Start Color##color", &e.startColor},
                       {"End Color##color", &e.finishColor},
                       {"Start Variance##color_variance", &e.startColorVariance},
                       {"End Variance##color_variance", &e.finishColorVariance}};
        for (const auto& c : kColors) {
            // Leaves a gap between the two colours and their variances.
            if (c.color == &e.startColorVariance)
                ImGui::NewLine();
            ImGui::SetNextItemWidth(200);
            // ColorEdit4 reads and writes four floats from this address, so r, g, b and a must
            // follow one another in Color4.
            ImGui::ColorEdit4(c.label, &c.color->r);
        }
    }
    if (ImGui::CollapsingHeader("Blend Function", ImGuiTreeNodeFlags_DefaultOpen)) {
        blendCombo(editor, true);
        blendCombo(editor, false);
    }
    if (ImGui::CollapsingHeader("Texture", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Drawn at the picture's own size; uMax and vMax cut off the part of the texture that the
        // picture does not fill.
        if (e.texture)
            ImGui::Image(textureId(e.texture->textureIndex), ImVec2(float(e.texture->width), float(e.texture->height)),
                         ImVec2(0, 0), ImVec2(e.texture->uMax, e.texture->vMax), ImVec4(1, 1, 1, 1),
                         ImVec4(1, 1, 1, 1));
        if (ImGui::Button("Load Texture"))
            editor.RequestFile(FileAction::LoadTexture);
        // Exporting writes out the bytes the texture was loaded from, so it is offered only while
        // those are held.
        if (e.texture && !e.texture->fileBytes.empty()) {
            ImGui::SameLine();
            if (ImGui::Button("Export Texture"))
                editor.RequestFile(FileAction::ExportTexture);
            ImGui::Checkbox("Output Texture PNG", &editor.outputTexturePng);
        }
    }
    if (ImGui::CollapsingHeader("Preview", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (ImGui::Button("Play")) {
            // An emitter that is merely paused is still active and goes on from where it stood;
            // only a stopped one is started again.
            if (!e.active)
                e.Start();
            editor.paused = false;
        }
        ImGui::SameLine();
        if (ImGui::Button("Pause"))
            editor.paused = true;
        ImGui::Checkbox("Loop Playback", &editor.loopPlayback);
        ImGui::NewLine();
        ImGui::SliderFloat("Zoom", &editor.previewZoom, 0.1f, 10.0f, "%0.2f");
        ImGui::ColorEdit4("Particle Tint", editor.particleTint);
        ImGui::NewLine();
        ImGui::TextUnformatted("Preview Background");
        ImGui::SetNextItemWidth(200);
        ImGui::ColorPicker4("Preview Background", editor.previewBackground,
                            ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_NoSidePreview |
                                ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_NoInputs |
                                ImGuiColorEditFlags_NoSmallPreview);
    }
}

// Draws the menu, the two columns and the file dialog. End is called whether or not Begin reports
// the window visible, as ImGui requires.
void editorWindow(ParticleEditor& editor, bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(635, 700), ImGuiCond_Once);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar;
    if (ImGui::Begin("Particle Editor", open, flags)) {
        // Cleared before the menus and buttons run, any of which may set it, and read after them,
        // so a request opens the dialog exactly once.
        editor.pickerRequested = false;
        if (ImGui::BeginMenuBar()) {
            if (ImGui::MenuItem("New"))
                editor.NewEmitter();
            openMenu(editor);
            if (ImGui::MenuItem("Save File"))
                editor.RequestFile(FileAction::SaveEmitter);
            ImGui::EndMenuBar();
        }
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Filename:");
        ImGui::SameLine();
        ImGui::InputText("##filename", &editor.fileNameText);
        ImGui::Separator();
        ImGui::Columns(2, nullptr, true);
        // A negative width keeps that many pixels free on the right, here for the labels.
        ImGui::PushItemWidth(-125);
        emitterColumn(editor);
        ImGui::PopItemWidth();
        ImGui::NextColumn();
        lookColumn(editor);
        // Returns to a single column before the dialog is drawn.
        ImGui::Columns(1);
        FilePicker& picker = editor.Picker();
        // The popup is opened here and not in the menu item, because ImGui derives a popup's ID
        // from the place of the call; inside a menu it would not match the one the dialog draws.
        // The title was set by RequestFile and names the popup.
        if (editor.pickerRequested)
            ImGui::OpenPopup(picker.title.c_str());
        picker.Draw();
    }
    ImGui::End();
}

// ImGui calls this while rendering the draw list, after the windows have been built. The pointer
// it carries must still be valid then, which holds because the editor is process-wide.
void applyEmitterBlend(const ImDrawList*, const ImDrawCmd* command)
{
    const ParticleEmitter& e = static_cast<const ParticleEditor*>(command->UserCallbackData)->emitter;
    cp_3d_setBlendFunc(e.blendSource, e.blendDestination, e.blendEquation);
}

// Multiplies channel by channel, so a tint of 1 changes nothing and an alpha of 0.5 under a tint
// of 0.5 becomes 0.25. Only the preview is tinted; the emitter keeps its colours.
ImU32 tinted(const ParticleEmitter::Color4& color, const float tint[4])
{
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(color.r * tint[0], color.g * tint[1], color.b * tint[2], color.a * tint[3]));
}

// Draws the emitter's quads into the window's draw list, centred and zoomed, between two callbacks
// that switch the blend function and restore it.
void previewWindow(ParticleEditor& editor)
{
    ParticleEmitter& e = editor.emitter;
    ImGui::SetNextWindowSize(ImVec2(400, 400), ImGuiCond_Once);
    ImGui::SetNextWindowPos(ImVec2(650, 10), ImGuiCond_Once);
    const float* bg = editor.previewBackground;
    // Begin draws the background, so the colour must be pushed before it; the matching pop follows
    // End and is reached for a collapsed window too.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(bg[0], bg[1], bg[2], bg[3]));
    if (ImGui::Begin("Preview Window")) {
        // Loop playback is kept up from here, so a stopped emitter is not restarted while this
        // window is collapsed.
        editor.KeepLooping();
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddCallback(applyEmitterBlend, &editor);
        const ImTextureID texture = textureId(e.texture ? e.texture->textureIndex : -1);
        // A copy, since scaling the emitter's own quads would multiply the zoom again in each
        // frame until they are next computed.
        std::vector<ParticleEmitter::Quad> quads = e.quads;
        const float zoom = editor.previewZoom;
        if (zoom != 1.0f)
            for (ParticleEmitter::Quad& quad : quads)
                for (ParticleEmitter::Corner& corner : quad.corners) {
                    corner.x *= zoom;
                    corner.y *= zoom;
                }
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        const ImVec2 centre(origin.x + avail.x / 2, origin.y + avail.y / 2);
        // A negative count becomes 0, and the size of the vector is the upper limit: a count of 12
        // with 10 quads draws 10.
        const size_t count = std::min(size_t(std::max(e.quadCount, 0)), quads.size());
        for (size_t i = 0; i < count; ++i) {
            const ParticleEmitter::Quad& q = quads[i];
            // The emitter's y axis points up and the screen's down, hence the minus. With the
            // centre at (200, 200), a corner at (10, 30) lands at (210, 170).
            auto point = [&](int k) { return ImVec2(centre.x + q.corners[k].x, centre.y - q.corners[k].y); };
            auto uv = [&](int k) { return ImVec2(q.corners[k].u, q.corners[k].v); };
            // AddImageQuad wants the corners in order round the outline, which for these quads is
            // 2, 3, 1, 0. The texture points must follow the same order, or the picture would be
            // twisted.
            list->AddImageQuad(texture, point(2), point(3), point(1), point(0), uv(2), uv(3), uv(1), uv(0),
                               tinted(q.color, editor.particleTint));
        }
        // Restores ImGui's own render state; without it, whatever is drawn next would be blended
        // like the particles.
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    }
    ImGui::End();
    ImGui::PopStyleColor();
}

void sampleWindow(ParticleEditor& editor)
{
    ImGui::SetNextWindowSize(ImVec2(400, 260), ImGuiCond_Once);
    ImGui::SetNextWindowPos(ImVec2(650, 450), ImGuiCond_Once);
    if (!editor.sampleWindowOpen)
        return;
    if (ImGui::Begin("Sample PEXes", &editor.sampleWindowOpen)) {
        // The folder is read in each frame the window is visible, so new files show up at once.
        // The list is shared with the sample submenu.
        editor.ScanSamples();
        for (const std::string& name : editor.sampleNames)
            if (ImGui::Selectable(name.c_str()))
                editor.OpenSampleEmitter(name);
    }
    ImGui::End();
}

} // namespace

// The link is updated last, so changes made in any of the three windows reach the game's emitter
// in the same frame.
void particleEditorDBToolCallback(bool* open)
{
    ParticleEditor& editor = getParticleEditor();
    editorWindow(editor, open);
    previewWindow(editor);
    sampleWindow(editor);
    editor.UpdateLink();
}

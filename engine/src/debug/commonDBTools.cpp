#include "commonDBTools.h"

#include "DebugTools.h"
#include "debug/particles/ParticleEditor.h"
#include "debug/editor/TextEditorInstance.h"
#include "watch/watchTools.h"
#include "zoomview/ZoomViewer.h"

namespace {

int g_cascade = 10;

} // namespace

DBToolWindowPos getNextDBToolWindowPos()
{
    const DBToolWindowPos pos = {float(g_cascade), float(g_cascade)};
    g_cascade = g_cascade % 100 + 10;
    return pos;
}

void registerCommonDBTools()
{
    DebugTools& tools = getDebugTools();
    setZoomViewerTarget(nullptr);
    tools.RegisterTool("zoom_viewer", zoomViewerDBToolCallback, "Zoom Viewer.");
    tools.RegisterTool("text_editor", textEditorDBToolCallback, "Text Editor.");
    tools.RegisterTool("particle_editor", particleEditorDBToolCallback, "Particle Editor.");
    registerWatchTools();
}

void updateCommonDBTools(double delta)
{
    ParticleEditor& editor = getParticleEditor();
    if (!editor.paused)
        editor.emitter.Update(float(delta));
}

void restoreCommonDBToolsGraphics()
{
    ParticleEditor& editor = getParticleEditor();
    if (editor.emitter.texture)
        editor.emitter.ReloadTexture();
}

// The editor's emitter lets go of its texture while the display still exists.
void terminateCommonDBTools()
{
    getParticleEditor().Reset();
}

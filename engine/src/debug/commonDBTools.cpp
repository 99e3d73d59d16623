/*
 * Ties the zoom viewer, zoom help, text editor, particle editor and watch tools to the DebugTools
 * registry and passes on per-frame, graphics-reset and quit calls to those that keep state.
 */
#include "commonDBTools.h"

#include "DebugTools.h"
#include "debug/particles/ParticleEditor.h"
#include "debug/editor/TextEditorInstance.h"
#include "watch/watchTools.h"
#include "help/zoomHelpTool.h"
#include "zoomview/ZoomViewer.h"

#include "platform/files/cp_path.h"

namespace {

int g_cascade = 10;

} // namespace

DBToolWindowPos getNextDBToolWindowPos()
{
    const DBToolWindowPos pos = {float(g_cascade), float(g_cascade)};
    // 10 gives 20 and 90 gives 100; 100 % 100 + 10 starts again at 10.
    g_cascade = g_cascade % 100 + 10;
    return pos;
}

void registerCommonDBTools()
{
    DebugTools& tools = getDebugTools();
    setZoomViewerTarget(nullptr);
    tools.RegisterTool("zoom_viewer", zoomViewerDBToolCallback, "Zoom Viewer.");
    prepareZoomHelp(cp_getSystemPath(CP_PATH_DATA, "../../engine/docs/zoom_help/table_of_contents.xml").c_str());
    tools.RegisterTool("zoom_help", zoomHelpDBToolCallback,
                       "Zoom Help - Hypertext Documentation for Zoom Framework usage.");
    tools.RegisterTool("text_editor", textEditorDBToolCallback, "Text Editor.");
    tools.RegisterTool("particle_editor", particleEditorDBToolCallback, "Particle Editor.");
    registerWatchTools();
}

void updateCommonDBTools(double delta)
{
    // The emitter advances whether or not its window is open; only the pause flag holds it.
    ParticleEditor& editor = getParticleEditor();
    if (!editor.paused)
        editor.emitter.Update(float(delta));
}

void restoreCommonDBToolsGraphics()
{
    // An emitter without a texture has nothing to reload, while the help is always told.
    ParticleEditor& editor = getParticleEditor();
    if (editor.emitter.texture)
        editor.emitter.ReloadTexture();
    restoreZoomHelpGraphics();
}

// The editor's emitter and the help's pictures let go of their textures while the display
// still exists.
void terminateCommonDBTools()
{
    getParticleEditor().Reset();
    terminateZoomHelp();
}

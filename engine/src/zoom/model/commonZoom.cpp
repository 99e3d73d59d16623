/*
 * Ties one process-wide Zoom to the common services. setCommonZoom only records start-up values in
 * g_config and registers kHooks; the work begins when initZoom runs through that table and reads
 * g_config, so setCommonZoom has to come first. After that the event, update, resize and draw
 * hooks pass their calls on to the same Zoom. Console lines and dialog boxes come in by separate
 * links, and terminate takes the console links down again before it frees the interface.
 */
#include "commonZoom.h"

#include "common/commonConsole.h"
#include "common/commonInterface.h"
#include "common/art/commonSheets.h"
#include "common/commonTranslation.h"
#include "common/art/commonVector.h"
#include "core/GuiTransformer.h"
#include "graphics/vector/VGrafx.h"
#include "platform/cp_assert.h"
#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/BitFont.h"
#include "text/console/commonConsoleOverlay.h"
#include "text/fonts/commonFontSet.h"

#include <string>

namespace {

// The texts are owned copies, so a caller's strings need not outlive setCommonZoom. The view is a
// plain pointer that is not owned here, so its sheet must still exist when initZoom hands it on.
struct CommonZoomConfig {
    bool configured = false;
    std::string layoutFile;
    std::string sceneId;
    std::string settingsFile;
    std::string logFile;
    int consolePathKind = 0;
    std::string consoleRoot;
    std::string fallbackFont;
    bool rootFillsDesign = false;
    AlarmCallback alarmCallback;
    SpriteSheet* view = nullptr;
};

CommonZoomConfig g_config;

// The boxes of common/commonDialogs.h reach the interface's Lua functions through these.
bool isGlobalFunction(const char* name)
{
    return getCommonZoom().IsGlobalFunction(name);
}

// The arguments keep their order. A flag is passed as a bool, a text as its own string copy, and
// an argument with neither as an empty std::monostate value, so a null text never reaches the
// std::string constructor.
bool callWithKeywords(const char* function, const CommonKeywordArgument* arguments, int count)
{
    Kwargs kwargs;
    for (int i = 0; i < count; ++i) {
        const CommonKeywordArgument& argument = arguments[i];
        if (argument.isFlag)
            kwargs.push_back({argument.key, argument.flag});
        else if (argument.text)
            kwargs.push_back({argument.key, std::string(argument.text)});
        else
            kwargs.push_back({argument.key, std::monostate{}});
    }
    // Starts as false, so a function that leaves the answer unwritten counts as a no.
    bool answer = false;
    getCommonZoom().RunFunctionWithOrderedKwargs(function, &answer, kwargs);
    return answer;
}

const CommonDialogLinks kDialogLinks = {isGlobalFunction, callWithKeywords};

bool executeConsoleLine(const char* line)
{
    // Exactly 1 counts as success; any other result is reported to the console as false.
    return getCommonZoom().ExecuteConsoleCommand(line) == 1;
}

void initZoom()
{
    CP_ASSERT(g_config.configured);
    Zoom& zoom = getCommonZoom();
    zoom.SetLogFile(g_config.logFile.c_str());
    // Interface lines are drawn with the engine's line brush, as thick as the engine's own.
    zoom.Init(g_config.view ? g_config.view : &getCommonNativeSheet(), getCommonVectorGraphics().GetLineBrush(),
              g_config.fallbackFont.c_str(), g_config.settingsFile.c_str(), g_config.consolePathKind,
              g_config.consoleRoot.c_str(), &getCommonTranslator(), getCommonLineBrushScale(),
              g_config.rootFillsDesign);
    zoom.SetAlarmCallback(g_config.alarmCallback);
    zoom.SetConsole(&getCommonConsole());
    zoom.SetMessageEcho(printCommonConsole);
    zoom.SetConsoleCommands(1);
    setCommonZoomConsoleHandler(executeConsoleLine);
    // Comes last, so the alarm callback, console, echo and command handler are already set while
    // the document loads.
    loadCommonDefaultZoomScene();
}

bool handleEvent(const CP_EVENT& event)
{
    return getCommonZoom().HandleInputEvent(event);
}

void update(double frameTime, double fixedStep)
{
    getCommonZoom().Update(frameTime, fixedStep);
}

void retranslate()
{
    getCommonZoom().OnRetranslate();
}

void resize()
{
    getCommonZoom().OnResize();
}

void restoreGraphics()
{
    getCommonZoom().RestoreGraphics();
}

void draw()
{
    Zoom& zoom = getCommonZoom();
    zoom.Draw();
    // The engine's small bitmap font labels the overlays, drawn one to one.
    BitFont& font = getCommonSmallFont();
    // Line width is multiplied by the view's scale because the overlay is drawn one to one: a
    // width of 2 at scale 1.5 is drawn as 3. Without a view the scale is 1.
    const double scale = zoom.GetView() ? zoom.GetView()->GetScale() : 1;
    zoom.DrawObjectInspector(&font, zoom.GetLineBrush(), zoom.GetVisualDebugFlags(), zoom.GetLineWidth() * scale);
    // The small font is shared with the engine, so the state left by the overlay is reset before
    // others draw with it.
    font.ResetDrawState();
}

void terminate()
{
    // The console is detached in both directions before Free, so no typed line or echoed message
    // passes through these links to an interface that has been freed.
    setCommonZoomConsoleHandler(nullptr);
    getCommonZoom().SetMessageEcho(nullptr);
    getCommonZoom().SetConsole(nullptr);
    getCommonZoom().Free();
}

// Filled by position, in the member order of CommonInterfaceHooks. Several of these functions
// share one signature, so two swapped entries would still compile.
const CommonInterfaceHooks kHooks = {initZoom, handleEvent, update, retranslate, resize, restoreGraphics, draw, terminate};

} // namespace

void setCommonZoom(const char* layoutFile, const char* sceneId, const char* settingsFile, const char* logFile,
                   int consolePathKind, const char* consoleRoot, const char* fallbackFont, bool rootFillsDesign,
                   AlarmCallback alarmCallback, SpriteSheet* view)
{
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    // Replaces the whole record, so a second call leaves nothing of the first. The values go in by
    // position and must follow the field order of CommonZoomConfig; neighbouring texts swapped by
    // mistake would still compile.
    g_config = {true,
                text(layoutFile),
                text(sceneId),
                text(settingsFile),
                text(logFile),
                consolePathKind,
                text(consoleRoot),
                text(fallbackFont),
                rootFillsDesign,
                std::move(alarmCallback),
                view};
    setCommonInterfaceHooks(&kHooks);
}

Zoom& getCommonZoom()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid even after terminate.
    static Zoom zoom;
    // The boxes ask whichever state the root has; without one they answer false.
    static const bool linked = (setCommonDialogLinks(&kDialogLinks), true);
    (void)linked;
    return zoom;
}

ZObject* loadCommonDefaultZoomScene()
{
    // An object that already has the scene id is returned without loading again, which makes
    // repeated calls cheap. After a load the id is looked up once more, so a document that loads
    // but lacks that id still gives null.
    Zoom& zoom = getCommonZoom();
    if (ZObject* scene = zoom.LookUpById(g_config.sceneId))
        return scene;
    char path[1024];
    getCommonGuiTransformer().TransformFilenameInto(g_config.layoutFile.c_str(), path, sizeof path);
    if (!zoom.Load(path, true, true))
        return nullptr;
    return zoom.LookUpById(g_config.sceneId);
}

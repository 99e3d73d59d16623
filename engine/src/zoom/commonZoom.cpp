/*
 * Ties one shared Zoom instance to the engine's common interface hooks. setCommonZoom only stores
 * the configuration and installs the hook table; the instance is set up when the initZoom hook
 * runs, which reads that configuration and loads the default scene. The other hooks forward to the
 * same instance. The two box functions pack their texts into ordered keyword arguments and call a
 * global function of the interface by name, so what a box shows and answers is decided there.
 */
#include "commonZoom.h"

#include "common/commonInterface.h"
#include "common/commonSheets.h"
#include "common/commonTranslation.h"
#include "common/commonVector.h"
#include "core/GuiTransformer.h"
#include "graphics/VGrafx.h"
#include "platform/cp_assert.h"

#include <string>

namespace {

// The strings are copies, so the caller's pointers may go once setCommonZoom returns. The view is
// borrowed and must still be valid when initZoom hands it on; null selects the common native
// sheet.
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

void initZoom()
{
    // setCommonZoom has to come first, or the paths and the scene name would be empty.
    CP_ASSERT(g_config.configured);
    Zoom& zoom = getCommonZoom();
    zoom.SetLogFile(g_config.logFile.c_str());
    // Interface lines are drawn with the engine's line brush, as thick as the engine's own.
    zoom.Init(g_config.view ? g_config.view : &getCommonNativeSheet(), getCommonVectorGraphics().GetLineBrush(),
              g_config.fallbackFont.c_str(), g_config.settingsFile.c_str(), g_config.consolePathKind,
              g_config.consoleRoot.c_str(), &getCommonTranslator(), getCommonLineBrushScale(),
              g_config.rootFillsDesign);
    zoom.SetAlarmCallback(g_config.alarmCallback);
    // The result is not looked at: a failed load does not stop the start, and a later call tries
    // again.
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

void draw()
{
    getCommonZoom().Draw();
}

void terminate()
{
    getCommonZoom().Free();
}

// The entries are matched to the hook fields by position, so their order matters. The table has
// static lifetime because its address is handed to the engine.
const CommonInterfaceHooks kHooks = {initZoom, handleEvent, update, retranslate, resize, draw, terminate};

// A keyword argument of the boxes: the text, or nil for none.
void addText(Kwargs& kwargs, const char* name, const char* text)
{
    if (text)
        kwargs.push_back({name, std::string(text)});
    else
        kwargs.push_back({name, std::monostate{}});
}

bool callBox(const char* function, Kwargs kwargs)
{
    Zoom& zoom = getCommonZoom();
    if (!zoom.IsGlobalFunction(function))
        return false;
    // Starts as false, so an undefined function and a call that writes no answer both read as a
    // no.
    bool answer = false;
    zoom.RunFunctionWithOrderedKwargs(function, &answer, kwargs);
    return answer;
}

} // namespace

void setCommonZoom(const char* layoutFile, const char* sceneId, const char* settingsFile, const char* logFile,
                   int consolePathKind, const char* consoleRoot, const char* fallbackFont, bool rootFillsDesign,
                   AlarmCallback alarmCallback, SpriteSheet* view)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty text.
    auto text = [](const char* value) { return std::string(value ? value : ""); };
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
    // Built at the first call, so it does not depend on the order in which other files' globals
    // are initialised.
    static Zoom zoom;
    return zoom;
}

ZObject* loadCommonDefaultZoomScene()
{
    Zoom& zoom = getCommonZoom();
    // Looking first makes repeated calls return the scene already there instead of loading the
    // layout twice.
    if (ZObject* scene = zoom.LookUpById(g_config.sceneId))
        return scene;
    char path[1024];
    getCommonGuiTransformer().TransformFilenameInto(g_config.layoutFile.c_str(), path, sizeof path);
    if (!zoom.Load(path, true, true))
        return nullptr;
    // Still null when the layout loads but holds no object of that name.
    return zoom.LookUpById(g_config.sceneId);
}

bool showCommonZoomMessageBox(const char* title, const char* message, bool blocking, const char* okText,
                              const char* okAlarm, const char* cancelAlarm)
{
    if (!title || !message)
        return false;
    Kwargs kwargs = {{"titleText", std::string(title)}, {"messageText", std::string(message)},
                     {"blockingFlag", blocking}};
    // Null texts are passed as nil rather than left out, so the function gets the same six
    // arguments in the same order at each call.
    addText(kwargs, "okText", okText);
    addText(kwargs, "okAlarm", okAlarm);
    addText(kwargs, "cancelAlarm", cancelAlarm);
    return callBox("showCommonZoomMessageBox", std::move(kwargs));
}

bool showCommonZoomConfirmationBox(const char* title, const char* message, bool blocking, const char* yesText,
                                   const char* yesAlarm, const char* noText, const char* noAlarm,
                                   const char* cancelAlarm)
{
    if (!title || !message)
        return false;
    Kwargs kwargs = {{"titleText", std::string(title)}, {"messageText", std::string(message)},
                     {"blockingFlag", blocking}};
    addText(kwargs, "yesText", yesText);
    addText(kwargs, "yesAlarm", yesAlarm);
    addText(kwargs, "noText", noText);
    addText(kwargs, "noAlarm", noAlarm);
    addText(kwargs, "cancelAlarm", cancelAlarm);
    return callBox("showCommonZoomConfirmationBox", std::move(kwargs));
}

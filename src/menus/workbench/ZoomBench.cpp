/*
 * Runs a second Zoom root as a workbench in which layout projects are loaded, watched and edited
 * from the console. Init connects the root to the console, the zoom viewer and the settings, then
 * loads the project; Terminate undoes these connections and gives the console back to the game's
 * root. In between, Update feeds the root time, handles pointer editing while SCROLL LOCK is held
 * and prints the alarms. Console lines go to the root first, and those it does not take are tried
 * as one of the workbench's own two commands.
 */
#include "ZoomBench.h"

#include "zoomBenchProjects.h"

#include "common/art/commonVector.h"
#include "common/art/commonSheets.h"
#include "common/commonConsole.h"
#include "common/commonTiming.h"
#include "common/commonTranslation.h"
#include "debug/zoomview/ZoomViewer.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/VGrafx.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"
#include "platform/input/cp_input.h"
#include "scene/SceneManager.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/commonFontSet.h"
#include "text/console/CommandConsole.h"
#include "text/console/commonConsoleOverlay.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/commonZoom.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kLogFile = "zoombench_console_log.txt";
constexpr const char* kFallbackFont = "fallback_unicode.ttf";
constexpr int kDefaultPathKind = CP_PATH_DATA;
constexpr const char* kWorkFolder = "..\\..\\engine\\docs\\zoombench\\work";
constexpr const char* kReloadFile = "index.xml";
constexpr const char* kTemplateFolder = "..\\..\\engine\\docs\\zoombench\\template";
constexpr const char* kDemoFolder = "..\\..\\engine\\docs\\zoombench\\demos";
constexpr int kF2 = 242;
constexpr double kFixedStep = 0.004;

constexpr const char* kCreateHelp =
    "Creates a directory with a new template project in it\n\nCREATE_PROJECT name\n\nname - input name used to "
    "create the project directory, plus it's .xml and .lua files\n\nA quick start tool.  This command is used to "
    "create a blank project with basic working code and mark-up that is easy to cut & paste from.  Resulting files "
    "also include cheat sheet references for a simple way to look-up available attribute names and more.\n";
constexpr const char* kInstallHelp =
    "Creates a directory called 'demos' that is filled with cool example projects\n\nINSTALL_DEMOS\n\nThe 'demos' "
    "directory will contain multiple folders, for for each project.  Every folder containing an .xml file to load, "
    "watch, and interact with.  Examine all the files in each project to learn about Zoom and how to use it by "
    "example.\n";

// The view for the layout, or null for the common native sheet. Init reads it, so a sheet set
// later takes effect at the next Init.
SpriteSheet* g_sheet = nullptr;
// The console handler found by Init, kept so that Terminate can put it back.
CommonZoomConsoleHandler g_gameZoomHandler = nullptr;

// The interface's console commands (LOAD, RELOAD ...) reach the workbench's root while it runs.
bool benchConsoleLine(const char* line)
{
    // Only a result of exactly 1 counts as handled.
    return getZoomBench().Root().ExecuteConsoleCommand(line) == 1;
}

// Resource-relative folders of the engine's documentation, where the build puts them.
std::string dataFolder(const char* folder)
{
    return cp_getSystemPath(CP_PATH_DATA, cp_path(folder).c_str());
}

void printConsole(const std::string& text)
{
    getCommonConsole().Print(text.c_str());
}

// The C handler layouts name "ghostObject": a flicker of the object's alpha.
bool ghostObject(ZObject& object, const Kwargs&)
{
    if (object.HasVariableENV()) {
        // The alpha lies in the upper half of the range: a rand() of 0 gives 0.5, and 2147483647
        // gives 1.
        object.SetAttributeValue("a", std::to_string(double(std::rand()) / 2147483647.0 * 0.5 + 0.5));
        object.UpdateSelf(true);
    }
    return true;
}

} // namespace

// The scene is built on the first call and the same one is returned from then on.
ZoomBench& getZoomBench()
{
    static ZoomBench scene;
    return scene;
}

void setZoomBenchSpriteSheet(SpriteSheet* sheet)
{
    g_sheet = sheet;
}

ZoomBench::ZoomBench() : root(std::make_unique<Zoom>())
{
    SetName("ZOOMBENCH");
}

ZoomBench::~ZoomBench()
{
    root->Free();
}

// Registers the names and help texts only; ConsoleCommand does the work. Both Init and Resize call
// this, and Terminate removes the two names again.
void ZoomBench::AddCommands()
{
    CommandConsole& console = getCommonConsole();
    console.AddCommand("CREATE_PROJECT", "Creates a directory with a new template project in it", kCreateHelp);
    console.AddCommand("INSTALL_DEMOS", "Creates a directory called 'demos' that is filled with cool example projects",
                       kInstallHelp);
}

void ZoomBench::Init()
{
    manipulating = false;
    CommandConsole& console = getCommonConsole();
    console.SetOpen(true);
    for (const char* line : {"\n", "====================\n", "Welcome to ZoomBench\n", "====================\n", "\n",
                             "Hold SCROLL LOCK and use [wheelmouse] with [left/middle/right mouse buttons]\n",
                             "to Rotate/Scale/Translate the object under the mouse pointer.\n", "\n"})
        console.Print(line);

    Zoom& zoom = *root;
    // The log file and the echo are set before Init and Load, so that messages from those calls
    // can already reach them.
    zoom.SetLogFile(kLogFile);
    zoom.SetMessageEcho(printCommonConsole);
    SpriteSheet* view = g_sheet ? g_sheet : &getCommonNativeSheet();
    zoom.Init(view, getCommonVectorGraphics().GetLineBrush(), kFallbackFont, cp_settingsFileName(CP_SETTINGS_WORKBENCH),
              kDefaultPathKind, kWorkFolder, &getCommonTranslator(), getCommonLineBrushScale(), true);
    zoom.SetVisualDebugFlags(0);
    zoom.SetConsole(&console);
    zoom.SetConsoleCommands(1);
    zoom.SetAlarmCallback([this](const char* text) { root->Print("callback alarm: \"%s\"\n", text); });
    zoom.RegisterNativeFunction("ghostObject", ghostObject);

    // The folder is read after zoom.Init, which received the settings file and the default folder.
    // A folder "demo" without a separator becomes "demo\index.xml" when the settings name no other
    // reload file.
    std::string project = zoom.ReadConsoleDir();
    if (!endsWithSeparator(project))
        project += "\\";
    const std::string reload = zoom.GetConfigValue("reload", kReloadFile);
    project = cp_getSystemPath(zoom.ReadConsolePathKind(), cp_path((project + reload).c_str()).c_str());
    zoom.Load(project.c_str(), false, true);

    setZoomViewerTarget(&zoom);
    // The current handler has to be saved before the next line replaces it, or Terminate would
    // have nothing to restore.
    g_gameZoomHandler = getCommonZoomConsoleHandler();
    setCommonZoomConsoleHandler(benchConsoleLine);
    AddCommands();
    console.Print("\nREADY.\n");
    Reset();
    // Loading can take long; the clock restarts here so that this time does not count as a first,
    // huge frame.
    resetCommonTiming();
}

// Takes the workbench off everything it shares with the game. The root gives up its console
// commands while it still has its console, and the game's root claims the same names only after
// that.
void ZoomBench::Terminate()
{
    setZoomViewerTarget(nullptr);
    setCommonZoomConsoleHandler(g_gameZoomHandler);
    CommandConsole& console = getCommonConsole();
    console.SetOpen(false);
    root->SetConsoleCommands(0);
    root->SetMessageEcho(nullptr);
    root->SetConsole(nullptr);
    root->Reset();
    console.RemoveCommand("CREATE_PROJECT");
    console.RemoveCommand("INSTALL_DEMOS");
    // Both roots name their commands alike: the game's root takes its own back.
    getCommonZoom().SetConsoleCommands(1);
    cp_stopAllWaves();
}

// Edits the object under the given design point by the wheel, or prints it on the kF2 key. Update
// calls this only while SCROLL LOCK is held, so the key does nothing otherwise.
void ZoomBench::Manipulate(double designX, double designY)
{
    Zoom& zoom = *root;
    const int wheel = cp_getMouseWheel();
    if (wheel != 0) {
        ZObject* object = zoom.Root().FindByPointInside(false, false, STATUS_ACTIVE | STATUS_VISIBLE, 0, designX,
                                                        designY);
        // The root itself is left out, so a wheel turn over empty space does not move the whole
        // layout.
        if (object && object != &zoom.Root()) {
            // As the welcome text says: the left button turns, the middle one scales and the
            // right one moves up and down; the wheel alone moves sideways.
            const bool left = cp_getMouseButton(CP_MOUSE_LEFT), right = cp_getMouseButton(CP_MOUSE_RIGHT),
                       middle = cp_getMouseButton(CP_MOUSE_MIDDLE);
            // Exactly one button, or none, selects an action; with two or more held nothing
            // changes. A wheel value of 2 moves by 20 units, turns by -22.5 degrees or lowers both
            // scales by 0.2.
            if (!left && !right && !middle)
                object->translateX += 10.0 * wheel;
            else if (!left && right && !middle)
                object->translateY -= 10.0 * wheel;
            else if (left && !right && !middle)
                object->rotation -= 11.25 * wheel;
            else if (!left && !right && middle) {
                object->scaleX -= 0.1 * wheel;
                object->scaleY -= 0.1 * wheel;
            }
            object->Update(true, false);
        }
    }
    if (cp_getKeyHit(kF2)) {
        ZObject* object = zoom.Root().FindByPointInside(false, false, STATUS_ACTIVE | STATUS_VISIBLE, 0, designX,
                                                        designY);
        if (object && object != &zoom.Root()) {
            std::string attributes;
            object->PrintAttributes(attributes, 0);
            zoom.Print("[%s]SERIALIZED ATTRIBUTES: %s\n", object->GetTag().c_str(), attributes.c_str());
            zoom.Print("[%s]TEXTDATA=\"%s\"\n", object->GetTag().c_str(), object->GetData().c_str());
        }
    }
}

void ZoomBench::Update()
{
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    const SpriteSheet* view = root->GetView();
    // The search in Manipulate works in design units, so the mouse position is converted; without
    // a view the raw position is used.
    const Point2d design = view ? view->ToDesignPointF({double(x), double(y)}) : Point2d{double(x), double(y)};
    const bool held = !getCommonConsole().IsOpen() && cp_getKeyDown(CP_KEY_SCROLLLOCK);
    // Logs the change only, not every frame the key stays down.
    if (held != manipulating)
        cp_log(held ? "ZoomBench: SCROLL LOCK is held: the wheel and the buttons work the object under the pointer\n"
                    : "ZoomBench: SCROLL LOCK is let go\n");
    manipulating = held;
    if (manipulating)
        Manipulate(design.x, design.y);

    double frameTime = getCommonFrameTimer().frameDelta;
    // A reload is taken before the root's update. Its frame gets a time of 0 and the clock
    // restarts, so the fresh layout does not begin with a jump by the old frame time.
    if (root->TakeReloadRequest()) {
        resetCommonTiming();
        frameTime = 0;
    }
    root->Update(frameTime, kFixedStep);
    char alarm[1024];
    // The first due step empties the alarm history and later ones find it empty. In a frame with
    // no step due, the alarms wait.
    for (int steps = takeCommonFixedSteps(kFixedStep); steps > 0; --steps)
        while (root->PopAlarmHistory(alarm, sizeof alarm))
            root->Print("polled alarm: \"%s\"\n", alarm);
}

void ZoomBench::Draw()
{
    if (!cp_3d_isReady())
        return;
    cp_3d_clear(0, 0, 0, 1);
    root->Draw();
    BitFont& font = getCommonSmallFont();
    // Drawn after the layout, so that the inspector lies on top of it.
    root->DrawObjectInspector(&font, root->GetLineBrush(), root->GetVisualDebugFlags(), getCommonLineBrushScale());
    // The small font is shared, so the state the inspector left in it is cleared for the next
    // user.
    font.ResetDrawState();
    cp_3d_beginFrame();
}

void ZoomBench::ReformatGraphics()
{
    root->RestoreGraphics();
}

void ZoomBench::OnRetranslate()
{
    root->OnRetranslate();
}

void ZoomBench::Resize()
{
    root->SetConsoleCommands(1);
    AddCommands();
    root->OnResize();
}

// Escape is taken before the root sees it, so a layout cannot hold on to the key and leaving
// always works. Other events go to the root, and 1 means the event was used.
int ZoomBench::HandleEvent(const CP_EVENT& event)
{
    if (event.type == CP_EVENT_KEYDOWN && event.code == CP_KEY_ESCAPE) {
        getSceneManager().SwitchTo("TITLE");
        return 1;
    }
    return root->HandleInputEvent(event) ? 1 : 0;
}

// Returns 1 when the line was carried out. An unknown command and a wrong number of parameters
// both give 0, but the latter also prints a message. The line must not be null.
int ZoomBench::ConsoleCommand(const char* line)
{
    if (root->ExecuteConsoleCommand(line) == 1)
        return 1;
    // The command, then its parameters, runs of blanks counting as one.
    const char* at = line;
    while (*at == ' ')
        ++at;
    const char* end = at;
    while (*end && *end != ' ')
        ++end;
    // The name is cut at 254 characters, far longer than either command, so a cut name matches
    // neither.
    const std::string command(at, size_t(std::min<ptrdiff_t>(end - at, 254)));
    const char* arguments = end;
    while (*arguments == ' ')
        ++arguments;
    // Counts the words after the command: "create_project my demo" has two and is refused, so a
    // project name cannot contain blanks.
    int parameters = 0;
    for (const char* p = arguments; *p;) {
        ++parameters;
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
    }
    CommandConsole& console = getCommonConsole();
    if (strcasecmp(command.c_str(), "install_demos") == 0) {
        if (parameters != 0) {
            console.Print("WRONG NUMBER OF PARAMETERS\n");
            return 0;
        }
        // The work folder is read when the command runs, not remembered from Init. The demos get
        // it as a resolved path, while createBenchProject below takes the path kind and the folder
        // separately.
        const std::string work = cp_getSystemPath(root->ReadConsolePathKind(), cp_path(root->ReadConsoleDir().c_str()).c_str());
        installBenchDemos(work, dataFolder(kDemoFolder), kDemoFolder, printConsole);
        return 1;
    }
    if (strcasecmp(command.c_str(), "create_project") == 0) {
        if (parameters != 1) {
            console.Print("WRONG NUMBER OF PARAMETERS\n");
            return 0;
        }
        createBenchProject(arguments, root->ReadConsolePathKind(), root->ReadConsoleDir(), dataFolder(kTemplateFolder),
                           printConsole);
        return 1;
    }
    return 0;
}

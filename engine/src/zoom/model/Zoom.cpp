/*
 * Brings the scripted interface up and down and keeps the tables through which its objects are
 * found. Init empties everything, stores the view, brush and names, and ends in Reset, which ends
 * the tree, restarts the Lua state and rebuilds the root. Objects enter themselves by serial
 * number, id and handler name; the LookUp calls answer from those tables, while the Find calls
 * search the tree from the root. Tables, sets, focus and grab hold bare pointers, so objects taken
 * out of the tree wait in the buried list until no walk or script is in progress.
 */
#include "Zoom.h"

#include "platform/cp_app.h"
#include "zoom/widgets/ZTextEdit.h"
#include "ZmlProject.h"

#include "core/formats/Preferences.h"
#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "platform/cp_assert.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "text/fonts/FontCache.h"

#include <algorithm>
#include <cstdio>

namespace {

// The last serial number handed out before the count wraps to 1.
constexpr uint32_t LAST_SERIAL_NUMBER = 0xFFF866AF;

using ObjectTable = std::unordered_map<std::string, std::vector<ZObject*>>;

// Keeps each list in order of entry and without duplicates, so entering the same object twice
// under a key changes nothing. Null is turned away before the key is touched, because table[key]
// would create an empty list.
void enter(ObjectTable& table, const std::string& key, ZObject* object)
{
    if (!object)
        return;
    std::vector<ZObject*>& list = table[key];
    if (std::find(list.begin(), list.end(), object) == list.end())
        list.push_back(object);
}

// A key whose list is left empty goes.
void leave(ObjectTable& table, const std::string& key, ZObject* object)
{
    auto entry = table.find(key);
    if (!object || entry == table.end())
        return;
    std::vector<ZObject*>& list = entry->second;
    // Erasing from the middle keeps the order of the others: with A, B and C under one id,
    // removing A makes B the first, which LookUpById then returns.
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end())
        list.erase(it);
    if (list.empty())
        table.erase(entry);
}

// The serial number breaks ties between objects with equal tree indices, so the order does not
// fall back on the address-dependent order of the set they came from.
bool byTreeOrder(const ZObject* a, const ZObject* b)
{
    if (a->GetTreeOrderIndex() != b->GetTreeOrderIndex())
        return a->GetTreeOrderIndex() < b->GetTreeOrderIndex();
    return a->GetSerialNumber() < b->GetSerialNumber();
}

} // namespace

Zoom::Zoom()
    : config(std::make_unique<Preferences>()), vectorGraphics(std::make_unique<VGrafx>()),
      fontCache(std::make_unique<FontCache>()), glyphSheet(std::make_unique<SpriteSheet>()),
      imageTable(std::make_unique<ImageList>()), spriteSheet(std::make_unique<SpriteSheet>())
{
}

Zoom::~Zoom()
{
    ReleaseEverything();
}

// The order matters: objects go before the documents they point to, and both go before the Lua
// state is closed.
void Zoom::ReleaseEverything()
{
    // Objects end first, while the Lua state their "OnEnd" handlers run in is still open.
    root.Clear(false);
    // A pass that is delivering compares this count to learn that the queues were emptied under
    // it, so it must change wherever they are cleared.
    ++queueGeneration;
    destroyQueue.clear();
    postedEvents.clear();
    postsSincePass = 0;
    postedAlarms.clear();
    // Recounted rather than zeroed, because the alarm history also counts as queued text and is
    // not emptied here.
    RecountQueuedText();
    serialTable.clear();
    customAttributeBytes = 0;
    handlerTable.clear();
    idTable.clear();
    notifyUpdateSet.clear();
    notifyUpdateSelfSet.clear();
    statusChangedSet.clear();
    keyboardFocus = grabObject = nullptr;
    // Unlike DeleteBuried, this does not look at busy or runDepth, so it must not run from inside
    // a walk, a delivery or a handler.
    for (ZObject* object : buried)
        delete object;
    buried.clear();
    projects.clear();
    CloseLuaState();
    ReleaseImageCaches();
    vectorGraphics->Clear();
}

void Zoom::Init(SpriteSheet* newView, Image* newLineBrush, const char* newFallbackFontPath,
                const char* newConfigFileName, int newDefaultPathKind, const char* newDefaultConsoleDir,
                Translator* newTranslator, double newLineWidth, bool newRootFillsDesign)
{
    const std::string keptLogFileName = logFileName;
    ReleaseEverything();
    imageBankNames.clear();
    imageBanks.clear();

    CP_ASSERT(newView != nullptr);
    view = newView;
    vectorGraphics->Init(view);
    lineBrush = newLineBrush;
    lineWidth = newLineWidth;
    vectorGraphics->SetLineBrush(lineBrush);
    // The width is in design units and the brush draws in screen pixels: a width of 2 at a view
    // scale of 1.5 gives a thickness of 3.
    vectorGraphics->SetLineThickness(lineWidth * view->GetScale());
    // No text object is left to hold a font of the old cache.
    fontCache = std::make_unique<FontCache>();
    glyphSheet->Destroy();
    CreateRootSpriteSheet(*glyphSheet);
    glyphSheet->SetPageByteLimit(FontCache::kMaxGlyphPageBytes);
    CP_ASSERT(newFallbackFontPath != nullptr);
    fallbackFontPath = newFallbackFontPath;
    translator = newTranslator;

    logStarted = false;
    logFileName = keptLogFileName;
    // Like the font, the brush comes from the installed art: without it lines are not drawn.
    if (!lineBrush)
        Print("ERROR: there is no line brush\n");
    // A resource folder without the font is a broken installation, not a broken program:
    // it is reported, and text falls back to nothing.
    if (!cp_isRegularFile(cp_path(fallbackFontPath.c_str()).c_str()))
        Print("ERROR: the fallback font \"%s\" cannot be read\n", fallbackFontPath.c_str());
    reloadRequested = false;
    lastLoadedFile.clear();

    defaultPathKind = newDefaultPathKind;
    // A std::string cannot be assigned a null pointer, so null names become empty ones here. The
    // defaults are stored before ReadConfig runs.
    defaultConsoleDir = newDefaultConsoleDir ? newDefaultConsoleDir : "";
    configFileName = newConfigFileName ? newConfigFileName : "";
    ReadConfig();

    // Must be set before Reset, which sizes the root through RootRectangle and reads this flag
    // there.
    rootFillsDesign = newRootFillsDesign;
    alarmCallback = nullptr;
    replMode = false;
    replPausedBefore = false;
    replBuffer.clear();
    visualDebugFlags = 0;
    SetConsoleCommands(0);
    Reset();
}

// Starts the interface afresh but does not itself touch what the host supplied: the view, the
// brush, the image banks, the native functions and the alarm callback stay.
void Zoom::Reset()
{
    cp_assertGameThread("Zoom::Reset");
    // Sent before anything is torn down, so handlers still find their objects, documents and Lua
    // state. While the root belongs to no Zoom yet, there is nobody to tell.
    if (root.GetZoom())
        root.SendEvent("OnReset", DispatchMode::BROADCAST, 0, 0);
    ReleaseImageCaches();
    spritesRebuilt = false;
    CreateRootSpriteSheet(*spriteSheet);
    // The objects end before their documents go, so nothing they run can reach a deleted one.
    root.Clear(false);
    projects.clear();

    CloseLuaState();
    Lua_CreateState();
    replBuffer.clear();

    nextSerialNumber = FIRST_SERIAL_NUMBER;
    ++queueGeneration;
    destroyQueue.clear();
    postedEvents.clear();
    postsSincePass = 0;
    postedAlarms.clear();
    alarmHistoryLimit = 256;
    alarmHistory.clear();
    RecountQueuedText();
    fixedStepAccumulator = 0;

    serialTable.clear();
    customAttributeBytes = 0;
    handlerTable.clear();
    idTable.clear();
    notifyUpdateSet.clear();
    notifyUpdateSelfSet.clear();
    statusChangedSet.clear();

    grabButton = 0;
    grabObject = nullptr;
    savedMouseState = SavedMouseState();
    treeOrderStale = false;
    treeOrderCounter = 0;

    // When Reset is reached from a running handler or walk, this deletes nothing and the buried
    // objects wait for a later call.
    DeleteBuried();
    // Comes after the tables and sets are emptied, since clearing them later would drop whatever
    // the new root entered.
    ResetRoot();
    paused = false;
}

void Zoom::ResetRoot()
{
    root.Clear(false);
    // The focused object may just have ended with the tree, so the pointer must not outlive it.
    keyboardFocus = nullptr;
    root.Init(this, nullptr, nullptr, "(root)", nullptr, -1);
    root.SetTag("ZOOM");
    root.SetId("[scene graph node]");
    ApplyRootRectangle();
    root.colliderType = ColliderType::None;
    root.Update(true, true);
    FlushStatusChanges();
}

// All four explicit flags are set so that the root's place and size come from the view. With a
// 1920 by 1080 design filled whole, the box is 0, 0, 1919, 1079 and the root's width becomes 1919.
void Zoom::ApplyRootRectangle()
{
    const ZBox rect = RootRectangle();
    root.explicitXFlag = root.explicitYFlag = root.explicitWidthFlag = root.explicitHeightFlag = true;
    root.explicitX = rect.left;
    root.explicitY = rect.top;
    root.explicitWidth = root.implicitWidth = rect.right - rect.left;
    root.explicitHeight = root.implicitHeight = rect.bottom - rect.top;
}

// The design area the root covers: the whole design, or only the part the screen shows.
ZBox Zoom::RootRectangle() const
{
    if (!view)
        return ZBox();
    if (rootFillsDesign)
        return {0, 0, double(view->GetDesignWidth() - 1), double(view->GetDesignHeight() - 1)};
    const Matrix4::Rect visible = view->GetVisibleDesignRect();
    return {visible.x1, visible.y1, visible.x2, visible.y2};
}

double Zoom::ToScreenX(double x) const
{
    return view ? view->ToScreenX(x) : x;
}

double Zoom::ToScreenY(double y) const
{
    return view ? view->ToScreenY(y) : y;
}

double Zoom::ToDesignX(double x) const
{
    return view ? view->ToDesignX(x) : x;
}

double Zoom::ToDesignY(double y) const
{
    return view ? view->ToDesignY(y) : y;
}

void Zoom::AppendDesignToScreen(Matrix4& matrix) const
{
    if (!view)
        return;
    // Scaling comes first so that the offsets stay in screen pixels: at scale 2 and offset 10, x =
    // 5 lands on 20, not on 30.
    matrix.Scale(view->GetScaleX(), view->GetScaleY(), 1);
    matrix.Translate(view->GetOffsetX(), view->GetOffsetY(), 0);
}

// Reading the request also clears it, so several requests made between two calls cause one reload.
bool Zoom::TakeReloadRequest()
{
    const bool requested = reloadRequested;
    reloadRequested = false;
    return requested;
}

Zoom::BusyScope::BusyScope(Zoom& zoom) : zoom(zoom), share(&zoom.meter)
{
    // Only the outermost scope notes the quit state; a nested one would otherwise take a quit
    // asked in mid-work for an earlier one, and GivesWayToQuit would stop answering true.
    if (zoom.busy++ == 0)
        zoom.quitAskedBefore = cp_quitAsked();
}

Zoom::BusyScope::~BusyScope()
{
    // This runs before the share member is destroyed, so the meter pauses while the outermost
    // share is still in place.
    if (--zoom.busy == 0)
        zoom.meter.Pause();
}

bool Zoom::GivesWayToQuit()
{
    if (busy == 0 || quitAskedBefore || !cp_quitAsked())
        return false;
    // The exchange returns the old value, so the line is logged only when the flag first turns
    // true, however many elements ask.
    if (!std::exchange(gaveWayToQuit, true))
        Print("A quit was asked: the interface leaves out the rest of the work in progress\n");
    return true;
}

std::unique_ptr<ZmlProject> Zoom::TakeProject(ZmlProject* project)
{
    for (auto it = projects.begin(); it != projects.end(); ++it)
        if (it->get() == project) {
            // Ownership moves out before the erase, which would otherwise delete the document. The
            // loop must return at once, as the erase invalidates the iterator.
            std::unique_ptr<ZmlProject> taken = std::move(*it);
            projects.erase(it);
            return taken;
        }
    return nullptr;
}

uint32_t Zoom::NewSerialNumber()
{
    const uint32_t n = nextSerialNumber;
    // The count wraps to 1 and not 0, because 0 stands for no serial number: RegisterSerialNumber
    // ignores it and LookUpBySerialNumber answers null.
    nextSerialNumber = n >= LAST_SERIAL_NUMBER ? 1 : n + 1;
    return n;
}

void Zoom::ReserveSerialNumber(uint32_t n)
{
    if (nextSerialNumber < n)
        nextSerialNumber = n >= LAST_SERIAL_NUMBER ? 1 : n + 1;
}

// A later object under the same number replaces the earlier one, and a null object removes the
// entry.
void Zoom::RegisterSerialNumber(uint32_t n, ZObject* object)
{
    if (n == 0)
        return;
    if (object)
        serialTable[n] = object;
    else
        serialTable.erase(n);
}

void Zoom::UnregisterSerialNumber(uint32_t n)
{
    serialTable.erase(n);
}

std::string Zoom::RefuseScriptObject() const
{
    // The table counts objects however they were made, so a large document leaves its scripts less
    // room. At 9999 entries one more is allowed, at 10000 it is refused.
    if (serialTable.size() < SCRIPT_OBJECT_LIMIT)
        return {};
    return "the interface already holds " + std::to_string(serialTable.size()) +
           " objects, as many as scripts may make";
}

std::string Zoom::RefuseScriptAttributeText(size_t bytes) const
{
    // The size is tested first because the subtraction is unsigned and would wrap for a larger
    // one. The limit is 33554432: with 33554000 bytes held, 432 more pass and 433 do not.
    if (bytes <= CUSTOM_ATTRIBUTE_TEXT_LIMIT && customAttributeBytes <= CUSTOM_ATTRIBUTE_TEXT_LIMIT - bytes)
        return {};
    return "the attribute text of the interface would pass " + std::to_string(CUSTOM_ATTRIBUTE_TEXT_LIMIT) +
           " bytes";
}

ZObject* Zoom::LookUpBySerialNumber(uint32_t n) const
{
    if (n == 0)
        return nullptr;
    auto it = serialTable.find(n);
    return it == serialTable.end() ? nullptr : it->second;
}

ZObject* Zoom::LookUpById(const std::string& id) const
{
    auto it = idTable.find(id);
    return it == idTable.end() || it->second.empty() ? nullptr : it->second.front();
}

// The caller gets a copy, so objects may enter or leave the table while it goes through the list.
void Zoom::LookUpAllById(std::vector<ZObject*>& list, const std::string& id) const
{
    list.clear();
    if (auto it = idTable.find(id); it != idTable.end())
        list = it->second;
}

void Zoom::LookUpAllByEventHandler(std::vector<ZObject*>& list, const std::string& name) const
{
    list.clear();
    if (auto it = handlerTable.find(name); it != handlerTable.end())
        list = it->second;
}

// Asks the root's search instead of serialTable, so that the status mask and depth limit can
// apply.
ZObject* Zoom::FindBySerialNumber(uint32_t n, uint32_t statusMask, int depthLimit)
{
    return root.FindBySerialNumber(n, statusMask, depthLimit);
}

ZObject* Zoom::FindById(const std::string& id, uint32_t statusMask, int depthLimit)
{
    return root.FindById(id, statusMask, depthLimit);
}

ZObject* Zoom::FindByAttribute(const std::string& name, const std::string& value, uint32_t statusMask, int depthLimit)
{
    return root.FindByAttribute(name, value, statusMask, depthLimit);
}

void Zoom::FindAllByAttribute(std::vector<ZObject*>& list, const std::string& name, const std::string& value,
                              uint32_t statusMask, int depthLimit)
{
    root.FindAllByAttribute(list, name, value, statusMask, depthLimit);
}

void Zoom::RegisterId(const std::string& id, ZObject* object)
{
    enter(idTable, id, object);
}

// Only the list under this id is searched, so an object that changes its id must be taken out
// under the old one first.
void Zoom::UnregisterId(const std::string& id, ZObject* object)
{
    leave(idTable, id, object);
}

void Zoom::RegisterEventHandler(const std::string& name, ZObject* object)
{
    enter(handlerTable, name, object);
}

void Zoom::UnregisterEventHandler(const std::string& name, ZObject* object)
{
    leave(handlerTable, name, object);
}

void Zoom::AddNotifyUpdate(ZObject* object)
{
    if (object)
        notifyUpdateSet.insert(object);
}

// The set holds bare pointers and does not notice a deletion, so an object must be cancelled
// before it is deleted.
void Zoom::CancelNotifyUpdate(ZObject* object)
{
    notifyUpdateSet.erase(object);
}

void Zoom::AddNotifyUpdateSelf(ZObject* object)
{
    if (object)
        notifyUpdateSelfSet.insert(object);
}

void Zoom::CancelNotifyUpdateSelf(ZObject* object)
{
    notifyUpdateSelfSet.erase(object);
}

void Zoom::MarkStatusChanged(ZObject* object)
{
    if (object)
        statusChangedSet.insert(object);
}

void Zoom::UnmarkStatusChanged(ZObject* object)
{
    statusChangedSet.erase(object);
}

void Zoom::RenumberTreeIfStale()
{
    if (!treeOrderStale)
        return;
    // The walk numbers from 0 again. Changes to the tree only raise the stale flag, so many of
    // them cost one walk, at the next sorted pass.
    treeOrderCounter = 0;
    root.NumberTreeOrder();
    treeOrderStale = false;
}

std::vector<ZObject*> Zoom::InTreeOrder(const std::unordered_set<ZObject*>& set)
{
    RenumberTreeIfStale();
    std::vector<ZObject*> ordered(set.begin(), set.end());
    std::sort(ordered.begin(), ordered.end(), byTreeOrder);
    return ordered;
}

void Zoom::FlushStatusChanges()
{
    if (statusChangedSet.empty())
        return;
    // Goes through a sorted copy, because a report may change the set. The check passes over
    // objects that no longer belong to this Zoom.
    for (ZObject* object : InTreeOrder(statusChangedSet))
        if (object->GetZoom() == this)
            object->ReportStatusChanges();
    statusChangedSet.clear();
}

void Zoom::SetKeyboardFocus(ZObject* object)
{
    if (object) {
        // The old holder's flag is cleared before the new one is set, so focusing the same object
        // again leaves its flag on. With null only the pointer is emptied.
        if (keyboardFocus)
            keyboardFocus->SetFocusFlag(false);
        object->SetFocusFlag(true);
    }
    keyboardFocus = object;
}

// Asking also changes state: a holder found inactive loses the focus for good and does not regain
// it by becoming active again.
ZObject* Zoom::GetKeyboardFocus()
{
    if (keyboardFocus && keyboardFocus->IsActiveInHierarchy())
        return keyboardFocus;
    keyboardFocus = nullptr;
    return nullptr;
}

void Zoom::DropKeyboardFocus(ZObject* object)
{
    if (object)
        object->SetFocusFlag(false);
    keyboardFocus = nullptr;
}

void Zoom::ClearKeyboardFocus()
{
    if (!keyboardFocus)
        return;
    // The tag is only text, so the cast still confirms the type before the field's editing engine
    // is reached.
    if (keyboardFocus->GetTag() == "TEXTEDIT")
        if (auto* field = dynamic_cast<ZTextEdit*>(keyboardFocus))
            field->engine.SetFocus(false);
    keyboardFocus = nullptr;
}

void Zoom::SetGrab(int button, ZObject* object)
{
    if (!object)
        return;
    grabButton = button;
    grabObject = object;
}

void Zoom::ReleaseGrab()
{
    grabButton = 0;
    grabObject = nullptr;
}

// An inactive object is let go here, but grabButton keeps its value. IsGrabbing makes no such
// check and can answer true until this is called.
ZObject* Zoom::GetGrab()
{
    if (grabObject && grabObject->IsActiveInHierarchy())
        return grabObject;
    grabObject = nullptr;
    return nullptr;
}

void Zoom::RegisterNativeFunction(const std::string& name, NativeFunction function)
{
    nativeFunctions[name] = std::move(function);
}

bool Zoom::IsNativeFunction(const std::string& name) const
{
    return nativeFunctions.count(name) != 0;
}

// An unknown name gives an empty function, which the caller must test before calling it.
NativeFunction Zoom::LookUpNativeFunction(const std::string& name) const
{
    auto it = nativeFunctions.find(name);
    return it == nativeFunctions.end() ? nullptr : it->second;
}

// The list takes ownership, so nobody else may delete the object afterwards.
void Zoom::Bury(ZObject* object)
{
    buried.push_back(object);
}

// Objects taken out of the tree are kept until no walk, delivery or script can still be
// running on one of them.
void Zoom::DeleteBuried()
{
    if (busy > 0 || runDepth > 0)
        return;
    while (!buried.empty()) {
        // A destructor may bury further objects, and adding to the list being walked would
        // invalidate the loop. Each batch is therefore moved out first, and the outer loop repeats
        // until none is added.
        std::vector<ZObject*> dead = std::move(buried);
        buried.clear();
        for (ZObject* object : dead)
            delete object;
    }
}

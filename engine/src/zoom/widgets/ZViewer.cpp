/*
 * An embedded viewer holds the scroll position, scale and size of a content area, and this code
 * ties it to the object tree, where the first child is the content. Input is hit-tested against
 * the tree and given to the viewer, whose callbacks run the object's handlers and can forward four
 * content events to the objects under the pointer. DoSelf then advances the viewer and writes its
 * position, size and scale onto the content object. The root's grab is shared state: an active
 * press may hold it, and it has to go back when the press ends. Scroll bars are remembered by id
 * and looked up once the object has loaded.
 */
#include "ZViewer.h"

#include "ZScrollBar.h"
#include "zoom/model/Zoom.h"
#include "widgetAttributes.h"

#include "platform/cp_assert.h"

#include <cmath>
#include <iterator>
#include <strings.h>

namespace {

// The position of a name is its Handler value, and RunContentEvent also sends the name at that
// index to the content's objects, so the order must follow the enumeration.
const char* const kViewerHandlerNames[] = {
    "OnClick",         "OnClickContent", "OnDoubleClick",    "OnDoubleClickContent", "OnDragBegin",
    "OnDragMove",      "OnDragEnd",      "OnMovementBegin",  "OnMovementMove",       "OnMovementEnd",
    "OnEnter",         "OnExit",         "OnPositionChange", "OnPressAndHold",       "OnPress",
    "OnPressContent",  "OnRelease",      "OnReleaseContent", "OnWheel"};
// Catches a missing or extra name, but not two names that have changed places.
static_assert(std::size(kViewerHandlerNames) == ZViewer::HANDLER_COUNT);

double explicitOr(bool given, double value, double fallback)
{
    return given ? value : fallback;
}

} // namespace

ZViewer::ZViewer() : handlers(kViewerHandlerNames, HANDLER_COUNT)
{
    ZViewer::Reset(true);
}

ZViewer::~ZViewer()
{
    // The press is looked at before the viewer is cleared, so the root is not left holding a grab
    // for an object that is gone.
    if (viewer.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    viewer.Clear();
    ZViewer::Reset(true);
}

void ZViewer::Reset(bool ownPartOnly)
{
    viewer.Reset();
    forwardOnClickContentEventsFlag = forwardOnDoubleClickContentEventsFlag = false;
    forwardOnPressContentEventsFlag = forwardOnReleaseContentEventsFlag = false;
    handlers.ClearAll();
    // From here on the link methods only store an id, until the next OnLoad.
    loadedFlag = false;
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZViewer::Clear(bool ownPartOnly)
{
    if (viewer.pressedFlag && GetZoom())
        GetZoom()->ReleaseGrab();
    viewer.Clear();
    ZViewer::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZViewer::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                   const boost::property_tree::ptree* attributes, int newDepth)
{
    viewer.Init(false, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    handlers.ClearAll();
    if (GetTag().empty())
        SetTag("VIEWER");
    // Defaults go in before ZObject::Init, which receives the document's attributes, so the
    // document's values come last and win.
    applyDefaultAttributes(*this, widgetCatalogue());
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

// ---- events and their handlers ----

bool ZViewer::RunButtonHandler(int index, int button, double x, double y)
{
    return handlers.Run(index, *this,
                        {{"button", std::string(GetMouseButtonName(uint32_t(button)))}, {"x", x}, {"y", y}});
}

// Runs the viewer's own handler and then, if forwarding is on for this event, sends the event to
// the objects under the point. The result is that of the viewer's own handler; what the forwarded
// ones do does not change it.
bool ZViewer::RunContentEvent(int index, int button, double x, double y)
{
    const bool result = RunButtonHandler(index, button, x, y);
    // Fetched after the handler has run, since a script may have changed the children.
    ZObject* content = Content();
    if (!IsForwarding(index) || !content)
        return result;
    // The point arrives in the viewer's space. World space is the common ground from which it is
    // mapped into the space of each target.
    Point2d world = {x, y};
    MapToWorld(&world);
    std::vector<ZObject*> under;
    content->FindAllByPointInside(under, true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, world.x, world.y);
    // The finder lists the topmost first; the events go back to front. A forwarded handler
    // may destroy objects of the list, so each is looked up again by its serial number.
    std::vector<uint32_t> serials;
    // If the finder gives C, B, A with C on top, the serial numbers are stored as A, B, C and C
    // hears the event last.
    for (auto it = under.rbegin(); it != under.rend(); ++it)
        serials.push_back((*it)->GetSerialNumber());
    Zoom* zoom = GetZoom();
    const std::string buttonName = GetMouseButtonName(uint32_t(button));
    for (uint32_t serial : serials) {
        ZObject* target = zoom ? zoom->LookUpBySerialNumber(serial) : nullptr;
        if (!target)
            continue;
        // A fresh copy for each target, because MapFromWorld overwrites the point it is given.
        Point2d local = world;
        target->MapFromWorld(&local);
        target->SendEventKwargs(kViewerHandlerNames[index], DispatchMode::UNICAST, 0,
                                {{"button", buttonName}, {"x", local.x}, {"y", local.y}});
    }
    return result;
}

// Binds or clears the viewer's callback for one event. It must run whenever the handler or the
// forwarding flag of that event changes, as the viewer knows of neither.
void ZViewer::InstallCallback(int index)
{
    const bool on = handlers.Has(index);
    auto run = [this, index] { handlers.Run(index, *this); };
    auto button = [this, index](int b, double x, double y) { return RunButtonHandler(index, b, x, y); };
    auto content = [this, index](int b, double x, double y) { return RunContentEvent(index, b, x, y); };
    // A content event needs its callback even without a handler of its own, because forwarding
    // happens inside that callback.
    const bool bindContent = on || IsForwarding(index);
    switch (Handler(index)) {
    case ON_CLICK: on ? viewer.SetOnClick(button) : viewer.ClearOnClick(); break;
    case ON_CLICK_CONTENT:
        // The wrapper drops the result of RunContentEvent, whereas the double-click case below
        // passes the function itself, result included.
        bindContent ? viewer.SetOnClickContent([content](int b, double x, double y) { content(b, x, y); })
                    : viewer.ClearOnClickContent();
        break;
    case ON_DOUBLE_CLICK: on ? viewer.SetOnDoubleClick(button) : viewer.ClearOnDoubleClick(); break;
    case ON_DOUBLE_CLICK_CONTENT:
        bindContent ? viewer.SetOnDoubleClickContent(content) : viewer.ClearOnDoubleClickContent();
        break;
    case ON_DRAG_BEGIN: on ? viewer.SetOnDragBegin(run) : viewer.ClearOnDragBegin(); break;
    case ON_DRAG_MOVE: on ? viewer.SetOnDragMove(run) : viewer.ClearOnDragMove(); break;
    case ON_DRAG_END: on ? viewer.SetOnDragEnd(run) : viewer.ClearOnDragEnd(); break;
    case ON_MOVEMENT_BEGIN: on ? viewer.SetOnMovementBegin(run) : viewer.ClearOnMovementBegin(); break;
    case ON_MOVEMENT_MOVE: on ? viewer.SetOnMovementMove(run) : viewer.ClearOnMovementMove(); break;
    case ON_MOVEMENT_END: on ? viewer.SetOnMovementEnd(run) : viewer.ClearOnMovementEnd(); break;
    case ON_ENTER: on ? viewer.SetOnEnter(run) : viewer.ClearOnEnter(); break;
    case ON_EXIT: on ? viewer.SetOnExit(run) : viewer.ClearOnExit(); break;
    case ON_POSITION_CHANGE:
        if (on)
            viewer.SetOnPositionChange([this](double x, double y, double xrel, double yrel) {
                handlers.Run(ON_POSITION_CHANGE, *this, {{"x", x}, {"y", y}, {"xrel", xrel}, {"yrel", yrel}});
            });
        else
            viewer.ClearOnPositionChange();
        break;
    case ON_PRESS_AND_HOLD: on ? viewer.SetOnPressAndHold(run) : viewer.ClearOnPressAndHold(); break;
    case ON_PRESS:
        if (on)
            viewer.SetOnPress([this](int b, double x, double y) {
                // The grab is taken before the handler runs, so a script that asks during OnPress
                // already finds this viewer holding it.
                if (Zoom* zoom = GetZoom())
                    zoom->SetGrab(0, this);
                RunButtonHandler(ON_PRESS, b, x, y);
            });
        else
            viewer.ClearOnPress();
        break;
    case ON_PRESS_CONTENT:
        bindContent ? viewer.SetOnPressContent([content](int b, double x, double y) { content(b, x, y); })
                    : viewer.ClearOnPressContent();
        break;
    case ON_RELEASE:
        if (on)
            viewer.SetOnRelease([this](int b, double x, double y) {
                // Given back before the handler runs, and only if it is still this viewer's, so a
                // grab that has passed to another object is left alone.
                if (Zoom* zoom = GetZoom(); zoom && zoom->GetGrab() == this)
                    zoom->ReleaseGrab();
                RunButtonHandler(ON_RELEASE, b, x, y);
            });
        else
            viewer.ClearOnRelease();
        break;
    case ON_RELEASE_CONTENT:
        bindContent ? viewer.SetOnReleaseContent([content](int b, double x, double y) { content(b, x, y); })
                    : viewer.ClearOnReleaseContent();
        break;
    case ON_WHEEL:
        if (on)
            viewer.SetOnWheel([this](double xDelta, double yDelta) {
                handlers.Run(ON_WHEEL, *this, {{"xDelta", xDelta}, {"yDelta", yDelta}});
            });
        else
            viewer.ClearOnWheel();
        break;
    // Not an event; it is listed so that the switch covers the whole enumeration.
    case HANDLER_COUNT: break;
    }
}

bool ZViewer::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                              const std::string& function, const std::string& code)
{
    return handlers.Install(*this, name, language, file, function, code, [this](int index) { InstallCallback(index); });
}

bool ZViewer::RemoveEventHandler(const std::string& name)
{
    return handlers.Remove(*this, name, [this](int index) { InstallCallback(index); });
}

// Only the four content events can be forwarded. For the rest this is false, and InstallCallback
// then goes by the handler alone.
bool ZViewer::IsForwarding(int handler) const
{
    switch (handler) {
    case ON_CLICK_CONTENT: return forwardOnClickContentEventsFlag;
    case ON_DOUBLE_CLICK_CONTENT: return forwardOnDoubleClickContentEventsFlag;
    case ON_PRESS_CONTENT: return forwardOnPressContentEventsFlag;
    case ON_RELEASE_CONTENT: return forwardOnReleaseContentEventsFlag;
    default: return false;
    }
}

// Changes the flag first and then rebinds, since InstallCallback reads it through IsForwarding. An
// index other than the four content events asserts and changes nothing.
void ZViewer::SetForwarding(int handler, bool on)
{
    switch (handler) {
    case ON_CLICK_CONTENT: forwardOnClickContentEventsFlag = on; break;
    case ON_DOUBLE_CLICK_CONTENT: forwardOnDoubleClickContentEventsFlag = on; break;
    case ON_PRESS_CONTENT: forwardOnPressContentEventsFlag = on; break;
    case ON_RELEASE_CONTENT: forwardOnReleaseContentEventsFlag = on; break;
    default: CP_ASSERT(0); return;
    }
    // Off keeps the callback while a handler of the event is installed, so it keeps running.
    InstallCallback(handler);
}

void ZViewer::BeginEvent(const std::string& name, const Kwargs& kwargs)
{
    ZObject::BeginEvent(name, kwargs);
    if (strcasecmp(name.c_str(), "OnDeactivate") == 0) {
        viewer.pressedButtons = 0;
        // A viewer deactivated in the middle of a press will not see it through, so the grab goes
        // back here. The flag is read before the movement is cancelled.
        if (viewer.pressedFlag && GetZoom())
            GetZoom()->ReleaseGrab();
        viewer.CancelMovement();
    } else if (strcasecmp(name.c_str(), "OnLoad") == 0) {
        // Must be set before the two calls below, which otherwise stop after storing the id.
        loadedFlag = true;
        // The id is passed as a copy because the link method takes a reference and clears
        // verticalScrollBarId first. Given the member itself it would see an empty id and link
        // nothing. The horizontal call is the same.
        LinkVerticalScrollBar(std::string(verticalScrollBarId));
        LinkHorizontalScrollBar(std::string(horizontalScrollBarId));
    }
}

void ZViewer::Copy(const ZViewer& other)
{
    viewer.CopyFrom(other.viewer);
    ZObject::Copy(other);
    // The forwarding flags are copied before the callbacks are installed, since they decide
    // whether a content event without a handler gets one.
    forwardOnClickContentEventsFlag = other.forwardOnClickContentEventsFlag;
    forwardOnDoubleClickContentEventsFlag = other.forwardOnDoubleClickContentEventsFlag;
    forwardOnPressContentEventsFlag = other.forwardOnPressContentEventsFlag;
    forwardOnReleaseContentEventsFlag = other.forwardOnReleaseContentEventsFlag;
    verticalScrollBarId = other.verticalScrollBarId;
    horizontalScrollBarId = other.horizontalScrollBarId;
    handlers.RefillExact(*this);
    // A callback captures its own object, so all are bound again to this viewer once the cache has
    // been refilled from it.
    for (int i = 0; i < HANDLER_COUNT; ++i)
        InstallCallback(i);
    loadedFlag = other.loadedFlag;
}

// ---- input, steps and drawing ----

bool ZViewer::InputAllowed()
{
    Zoom* zoom = GetZoom();
    // Input is open when there is no root, when nothing holds the grab, or when this viewer holds
    // it. A grab by another object shuts it out.
    return !zoom || !zoom->IsGrabbing() || zoom->GetGrab() == this;
}

// Called after each input event and after each step, because the viewer's press may have ended in
// either.
void ZViewer::ReleaseEndedPress()
{
    // The grab goes back when the press ends, whether or not a release handler saw it.
    Zoom* zoom = GetZoom();
    if (zoom && !viewer.pressedFlag && zoom->GetGrab() == this)
        zoom->ReleaseGrab();
}

bool ZViewer::HandleInputEventSelf(const CP_EVENT& event)
{
    Zoom* zoom = GetZoom();
    // Stays false without a root and for events that carry no pointer position.
    bool topmost = false;
    switch (event.type) {
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        if (zoom) {
            // Cut to whole design units before the hit test, so 100.7 is tested as 100.
            const double x = std::trunc(zoom->ToDesignX(uint16_t(event.x)));
            const double y = std::trunc(zoom->ToDesignY(uint16_t(event.y)));
            // An object of the content under the pointer counts as the viewer: the viewer takes
            // the event before its children do, and forwards clicks to them.
            const ZObject* over =
                zoom->Root().FindByPointInside(true, true, STATUS_ACTIVE | STATUS_COLLIDABLE, 0, x, y);
            // Climbs from the object found until it meets the viewer or runs out of parents. Null
            // at the end means that the pointer is over something outside this viewer.
            while (over && over != this)
                over = over->GetParent();
            // The content may reach beyond the viewer's edges, so the point must also lie inside
            // the viewer itself.
            topmost = over && IsPointInside(true, true, x, y);
        }
        break;
    default: break;
    }
    const bool consumed = viewer.HandleInputEvent(event, &screenToObject, topmost, InputAllowed());
    // Done before the event is passed on, so ZObject's handling does not meet a grab left over
    // from a press that has ended.
    ReleaseEndedPress();
    return consumed || ZObject::HandleInputEventSelf(event);
}

// The viewer moves first, so the content gets this step's position and not the last one's.
void ZViewer::DoSelf(bool runHandlers, double deltaTime)
{
    if (runHandlers)
        RunStartAndDoHandlers(deltaTime);
    viewer.Update(deltaTime);
    ReleaseEndedPress();
    // With false the content is only asked to update, not updated in the middle of this step.
    SyncContentObject(false);
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

void ZViewer::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // ZObject settles the render size first. The viewer takes its rectangle from it, and the
    // pointer is refreshed last, against the new rectangle and transform.
    ZObject::UpdateSelf(false);
    viewer.x = viewer.y = 0;
    viewer.width = renderWidth;
    viewer.height = renderHeight;
    viewer.RefreshPointer(&screenToObject, false, InputAllowed());
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZViewer::DrawSelf()
{
    ZObject::DrawSelf();
    // Drawn after the object's own painting so that the bars lie over it, in the object's world
    // colour.
    viewer.DrawScrollBars(&objectToScreen, worldColor[0], worldColor[1], worldColor[2], worldColor[3]);
}

void ZViewer::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    ZObject::DrawVisualDebug(font, brush, flags, lineWidth);
    if (flags & VDEBUG_VIEWER)
        viewer.DrawVisualDebug(20, font, brush, &objectToScreen, true, 1, 1, 1, 0.25, lineWidth);
}

// ---- the content ----

ZObject* ZViewer::Content() const
{
    // Only the first child is scrolled and scaled; further children are left where they are.
    // Callers have to expect null when there are none.
    return GetChildren().empty() ? nullptr : GetChildren().front();
}

// Writes the viewer's position, size and scale onto the content object. With updateNow true a
// changed content is updated before this returns; otherwise it is marked for a later update.
void ZViewer::SyncContentObject(bool updateNow)
{
    ZObject* content = Content();
    if (!content)
        return;
    bool changed = false;
    // The offsets below place the top left corner of the content. Scaling about another origin
    // would shift that corner as soon as the scale is not 1.
    if (content->transformOrigin != TransformOrigin::TopLeft) {
        content->transformOrigin = TransformOrigin::TopLeft;
        changed = true;
    }
    // Each value is written only when the content's own differs, so a resting viewer leaves
    // its content alone.
    auto place = [&changed](bool& given, double& value, double current, double target) {
        if (current != target) {
            given = true;
            value = target;
            changed = true;
        }
    };
    // The offset is negated and scaled: contentX 100 at scale 2 gives -200, and the content's
    // point 100 then lands at -200 + 100 * 2 = 0, the viewer's left edge.
    place(content->explicitXFlag, content->explicitX, explicitOr(content->explicitXFlag, content->explicitX, 0),
          -viewer.contentX * viewer.contentScaleX);
    place(content->explicitYFlag, content->explicitY, explicitOr(content->explicitYFlag, content->explicitY, 0),
          -viewer.contentY * viewer.contentScaleY);
    // The size is written unscaled, since scaleX enlarges it. The comparison falls back on the
    // implicit width, so a content that is naturally 300 wide in a 300 wide area gets no explicit
    // width.
    place(content->explicitWidthFlag, content->explicitWidth,
          explicitOr(content->explicitWidthFlag, content->explicitWidth, content->implicitWidth), viewer.contentWidth);
    place(content->explicitHeightFlag, content->explicitHeight,
          explicitOr(content->explicitHeightFlag, content->explicitHeight, content->implicitHeight),
          viewer.contentHeight);
    for (auto [scale, target] : {std::pair{&content->scaleX, viewer.contentScaleX},
                                 std::pair{&content->scaleY, viewer.contentScaleY}})
        if (*scale != target) {
            *scale = target;
            changed = true;
        }
    if (!changed)
        return;
    if (updateNow)
        content->Update(true, false);
    else
        content->NotifyUpdate();
}

// Moves the view to the leftmost edge of the content's children. The content object itself follows
// at the next SyncContentObject; without content nothing changes.
void ZViewer::FitContentXToChildren()
{
    if (ZObject* content = Content())
        viewer.contentX = content->childrenRect.left;
}

void ZViewer::FitContentYToChildren()
{
    if (ZObject* content = Content())
        viewer.contentY = content->childrenRect.top;
}

void ZViewer::FitContentWidthToChildren()
{
    ZObject* content = Content();
    if (!content)
        return;
    // The extent counts from the children's left edge and not from zero: children from -20 to 180
    // give a width of 200, which goes with a contentX of -20.
    const double width = content->childrenRect.right - content->childrenRect.left;
    // Worked out before the writes below, which would make the values equal and hide the change.
    const bool changed = viewer.contentWidth != width || !content->explicitWidthFlag || content->explicitWidth != width;
    viewer.contentWidth = width;
    // The content gets its width here as well, so SyncContentObject later finds it already right.
    content->explicitWidthFlag = true;
    content->explicitWidth = width;
    if (changed)
        NotifyUpdate();
}

// Works as FitContentWidthToChildren does, from the bottom and top of the children, and asks for
// an update only on a real change.
void ZViewer::FitContentHeightToChildren()
{
    ZObject* content = Content();
    if (!content)
        return;
    const double height = content->childrenRect.bottom - content->childrenRect.top;
    const bool changed =
        viewer.contentHeight != height || !content->explicitHeightFlag || content->explicitHeight != height;
    viewer.contentHeight = height;
    content->explicitHeightFlag = true;
    content->explicitHeight = height;
    if (changed)
        NotifyUpdate();
}

void ZViewer::FitContentToChildren()
{
    FitContentXToChildren();
    FitContentYToChildren();
    FitContentWidthToChildren();
    FitContentHeightToChildren();
}

// ---- scroll-bar links ----

namespace {

// The bar of the scroll-bar object of an id; null for none or for an object of another kind.
EzScrollBar* scrollBarNamed(Zoom* zoom, const std::string& id)
{
    ZObject* object = zoom ? zoom->LookUpById(id) : nullptr;
    // The tag is compared without regard to case. It is only text, so the cast after it checks the
    // real class before the bar is used.
    if (!object || strcasecmp(object->GetTag().c_str(), "SCROLLBAR") != 0)
        return nullptr;
    auto* scrollBar = dynamic_cast<ZScrollBar*>(object);
    return scrollBar ? &scrollBar->bar : nullptr;
}

} // namespace

// An empty id only unlinks. The id must not be a reference to verticalScrollBarId itself, because
// unlinking clears that member before id is read.
void ZViewer::LinkVerticalScrollBar(const std::string& id)
{
    UnlinkVerticalScrollBar();
    if (id.empty())
        return;
    verticalScrollBarId = id;
    // Before loading, the bar may not exist yet, so the id waits here until BeginEvent links it on
    // OnLoad.
    if (!loadedFlag)
        return;
    // When no bar is found the id is still kept, so the attribute reads back as it was given.
    if (EzScrollBar* bar = scrollBarNamed(GetZoom(), id))
        viewer.LinkVerticalScrollBar(bar);
}

void ZViewer::UnlinkVerticalScrollBar()
{
    verticalScrollBarId.clear();
    viewer.UnlinkVerticalScrollBar();
}

// Follows the same steps and the same rule about the id as LinkVerticalScrollBar.
void ZViewer::LinkHorizontalScrollBar(const std::string& id)
{
    UnlinkHorizontalScrollBar();
    if (id.empty())
        return;
    horizontalScrollBarId = id;
    if (!loadedFlag)
        return;
    if (EzScrollBar* bar = scrollBarNamed(GetZoom(), id))
        viewer.LinkHorizontalScrollBar(bar);
}

void ZViewer::UnlinkHorizontalScrollBar()
{
    horizontalScrollBarId.clear();
    viewer.UnlinkHorizontalScrollBar();
}

// ---- buttons ----

bool ZViewer::GetAcceptedButton(const std::string& name) const
{
    return (uint32_t(viewer.acceptedButtons) & pointerButtonBit(name)) != 0;
}

void ZViewer::SetAcceptedButton(const std::string& name, bool on)
{
    const auto bit = int(pointerButtonBit(name));
    // Only the named button's bit changes: with a mask of 5 and a bit of 4, off gives 1, and on
    // leaves 5.
    viewer.acceptedButtons = on ? viewer.acceptedButtons | bit : viewer.acceptedButtons & ~bit;
}

// Tests the buttons held down now, with the same bits as the accepted ones.
bool ZViewer::GetPressedButton(const std::string& name) const
{
    return (uint32_t(viewer.pressedButtons) & pointerButtonBit(name)) != 0;
}

const char* ZViewer::GetMouseButtonName(uint32_t button)
{
    return pointerButtonName(button);
}

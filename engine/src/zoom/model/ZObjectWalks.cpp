// The depth-first walks of the object tree: per frame, per fixed step, drawing, updates,
// input, deferred work, status reports, event delivery and the finders. Walks go by position
// and read the child count again after each child, so a handler may change the tree under
// them; objects taken out meanwhile are not visited, and stay in memory until the root
// deletes them.
#include "ZObject.h"

#include "DocumentBudget.h"
#include "ZmlProject.h"
#include "Zoom.h"

#include "core/math/trigTables.h"
#include "core/workShare.h"
#include "core/math/rects.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/cp_screen.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

// The work an element's part counts at least: the meter is asked every sixteen parts.
constexpr uint64_t kStepsPerPart = 256;

} // namespace

// Runs an object's own share of a walk and returns true only when it ran to its end; false means
// the game is quitting, the work was refused or memory ran out. The walks here ignore the result,
// so children are still visited after a parent's part was skipped. Other exceptions than
// std::bad_alloc pass through to the caller.
template <class Part>
bool ZObject::RunOwnPart(Part part)
{
    if (zoom && zoom->GivesWayToQuit())
        return false;
    // Lives until the function returns, so it spans the refusal message at the end as well as the
    // part.
    const Zoom::LogScope scope(zoom, project);
    DocumentBudget* document = Document();
    // Comes before workGoesOn counts this part's steps; an object without a document passes null
    // here.
    if (zoom)
        zoom->Meter().Switch(document);
    // Each element's part counts as work of its own, so that many cheap elements ask the meter
    // too; one past its document's share is refused with the rest of its document.
    if (!workGoesOn(kStepsPerPart) || (document && document->Refused()))
        return false;
    // Nothing is rolled back when the part throws midway: what it changed before the failed
    // allocation stays as it is.
    try {
        part();
        return true;
    } catch (const std::bad_alloc&) {
    }
    // A document's content sizes what its elements build: memory that is not there refuses the
    // document, whose fallback shows, and the game goes on.
    if ((!document || document->Refuse()) && zoom)
        zoom->PrintRefusal("Error: the %s \"%s\" needs more memory than there is; its document is refused and "
                           "shows nothing\n",
                           tag.c_str(), id.c_str());
    return false;
}

// Parent first on the way down, and the late handler on the way back up, when the whole subtree
// has had its turn. activeFlag is read once at entry: a handler that clears it does not stop the
// rest of this object's step, while children test their own flags.
void ZObject::Do(double deltaTime)
{
    if (!activeFlag)
        return;
    // Do, FixedDo and Update each make this check, so the start goes out in whichever reaches the
    // object first. An object that is inactive at first is started here in the first frame that
    // finds it active.
    if (!startedFlag)
        SendStart();
    RunCachedHandler(onDoHandler, true, deltaTime);
    RunOwnPart([&] { DoSelf(false, deltaTime); });
    // Indexing, unlike iterators, survives a reallocation of the vector; a child that a handler
    // adds behind position i is still reached in this pass.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Do(deltaTime);
    RunCachedHandler(onLateDoHandler, true, deltaTime);
}

// The same order as Do, with the fixed-step handlers: early handler, own part, children, late
// handler.
void ZObject::FixedDo(double deltaTime)
{
    if (!activeFlag)
        return;
    if (!startedFlag)
        SendStart();
    RunCachedHandler(onFixedDoHandler, true, deltaTime);
    RunOwnPart([&] { FixedDoSelf(false, deltaTime); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->FixedDo(deltaTime);
    RunCachedHandler(onLateFixedDoHandler, true, deltaTime);
}

namespace {

// The clip region of a clip box, in screen pixels; an empty box lets only the top-left pixel
// through.
void setClipRegion(const Zoom* zoom, bool empty, const ZBox& box)
{
    // Without a zoom there is no conversion to screen pixels, so that case is treated like an
    // empty box.
    if (empty || !zoom)
        cp_3d_setClipRect(0, 0, 0, 0);
    else
        cp_3d_setClipRectF(zoom->ToScreenX(box.left), zoom->ToScreenY(box.top), zoom->ToScreenX(box.right),
                           zoom->ToScreenY(box.bottom));
}

// Splits the children into those drawn before their parent and those drawn after it. The loops
// using it stop at the first child not below 0, so children must be kept with the negative zOrder
// values in front; one placed behind a 0 would be drawn after the parent.
bool isBelowZero(double value)
{
    return value < 0; // a NaN counts as not below 0
}

// The length of [a, b] (either order) within [low, high]; a bound that is no number counts as
// the edge.
double lengthWithin(double a, double b, double low, double high)
{
    // fmax returns the other operand when one is a NaN, which turns such a bound into low. For a =
    // -50, b = 300 within [0, 200] the ends become 0 and 200, and the length is 200.
    a = std::fmin(std::fmax(a, low), high);
    b = std::fmin(std::fmax(b, low), high);
    return std::fabs(b - a);
}

} // namespace

// The pixels of worldBounds that fall within the visible box, both in screen coordinates. With 800
// by 600 visible and bounds from -100 to 300 across and 500 to 700 down, it is 300 * 100 = 30000.
// Bounds wholly off to one side clamp to the same edge twice and give 0.
double ZObject::PaintedArea(const ZBox& visible) const
{
    if (!zoom)
        return 0;
    return lengthWithin(zoom->ToScreenX(worldBounds.left), zoom->ToScreenX(worldBounds.right), visible.left,
                        visible.right) *
           lengthWithin(zoom->ToScreenY(worldBounds.top), zoom->ToScreenY(worldBounds.bottom), visible.top,
                        visible.bottom);
}

// Asks the document's budget for the paint of this object in the current frame; true means it may
// draw. Objects that paint nothing themselves, or that have no document or zoom, are let through
// without being counted.
bool ZObject::TakeFrameCover()
{
    DocumentBudget* document = Document();
    if (!PaintsItself() || !document || !zoom)
        return true;
    const double width = cp_getScreenWidth(), height = cp_getScreenHeight();
    // What shows: the screen, within the clip box the object is drawn in.
    ZBox visible{0, 0, width, height};
    // Narrows the visible box with the clip box converted to pixels. clipEmpty needs no test here,
    // because Draw does not get this far with it set.
    if (clipActive) {
        visible.left = std::fmax(visible.left, zoom->ToScreenX(clipRect.left));
        visible.top = std::fmax(visible.top, zoom->ToScreenY(clipRect.top));
        visible.right = std::fmin(visible.right, zoom->ToScreenX(clipRect.right));
        visible.bottom = std::fmin(visible.bottom, zoom->ToScreenY(clipRect.bottom));
        // No visible pixel is left, so the object may draw without anything being taken from the
        // budget.
        if (!(visible.left < visible.right) || !(visible.top < visible.bottom))
            return true;
    }
    // Drawing an element at all is work as well as its pixels: many small elements are bounded
    // as a few large ones are.
    const double area = PaintedArea(visible);
    // A flat share of the screen per element plus the visible area. The test area > 0 makes a NaN
    // count as 0, and the cap of 1e15 keeps the area part well within uint64_t for the conversion
    // below.
    const double paint = width * height * DocumentBudget::kPaintPerElement + (area > 0 ? std::fmin(area, 1e15) : 0);
    // The budget has to be told the current draw pass before taking from it, since the limit holds
    // per frame and not over the document's life.
    document->Follow(DocumentBudget::PAINT, zoom->DrawPass());
    // Rounded up, so a fraction of a pixel still costs a whole one.
    if (document->Take(DocumentBudget::PAINT, uint64_t(std::ceil(paint))))
        return true;
    // FirstRefusal decides just about the message; the element is left out of the frame either
    // way.
    if (document->FirstRefusal(DocumentBudget::PAINT))
        zoom->PrintRefusal("Error: the %s \"%s\" would take what its document paints in a frame past %g times the "
                    "screen; it and the document's further elements past it are left out of the frame\n",
                    tag.c_str(), id.c_str(), document->PaintScreens());
    return false;
}

// Follows the drawing order of Draw but tests activeFlag alone, so invisible objects get their
// debug drawing too. It sets no clip region and does not go through RunOwnPart.
void ZObject::DrawVisualDebugTree(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    if (!activeFlag)
        return;
    size_t i = 0;
    for (; i < children.size() && isBelowZero(children[i]->zOrder); ++i)
        children[i]->DrawVisualDebugTree(font, brush, flags, lineWidth);
    DrawVisualDebug(font, brush, flags, lineWidth);
    for (; i < children.size(); ++i)
        children[i]->DrawVisualDebugTree(font, brush, flags, lineWidth);
}

// Draws the children below zOrder 0, then the object and its onDraw handler, then the other
// children on top. An inactive or invisible object hides its whole subtree.
void ZObject::Draw()
{
    if (!activeFlag || !visibleFlag)
        return;
    // An object can have clipActive without clipFlag: it then sets no region of its own and draws
    // under the one in force, but is still tested against clipRect below.
    const bool clipping = clipFlag && clipActive;
    if (clipping) {
        setClipRegion(zoom, clipEmpty, clipRect);
        cp_3d_enableClipping(true);
    }
    size_t i = 0;
    for (; i < children.size() && isBelowZero(children[i]->zOrder); ++i)
        children[i]->Draw();
    // Leaves out only the object's own drawing and its handler. The children are still walked,
    // since their bounds are their own and may lie inside the clip box when the parent's do not.
    const bool clippedAway =
        clipActive && (clipEmpty || !rectsOverlapF(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom,
                                                   worldBounds.left, worldBounds.top, worldBounds.right,
                                                   worldBounds.bottom));
    if (!clippedAway) {
        // The cover is asked for inside the part, so a document already refused takes none. The
        // handler after it runs whether or not DrawSelf did.
        RunOwnPart([this] {
            if (TakeFrameCover())
                DrawSelf();
        });
        // The scope opened in RunOwnPart ended with it, so the handler needs another.
        const Zoom::LogScope scope(zoom, project);
        RunCachedHandler(onDrawHandler, false, 0);
    }
    for (; i < children.size(); ++i)
        children[i]->Draw();
    // The clip region is one global setting, and this object's siblings are drawn next: it must go
    // back to the parent's box, or be switched off when the parent has none. Without this they
    // would be cut to this object's box.
    if (clipping) {
        if (!parent || !parent->clipActive) {
            cp_3d_enableClipping(false);
        } else {
            setClipRegion(zoom, parent->clipEmpty, parent->clipRect);
            cp_3d_enableClipping(true);
        }
    }
}

// Brings an object and its subtree up to date, inactive and invisible objects included. Children
// are called with includeAncestors false, so the ancestors' boxes are computed once, by the
// outermost call, and not again for each descendant.
void ZObject::Update(bool recomputeChildrenRect, bool includeAncestors)
{
    if (!startedFlag)
        SendStart();
    RunCachedHandler(onUpdateHandler, false, 0);
    RunOwnPart([&] { UpdateSelf(false); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Update(recomputeChildrenRect, false);
    // Done after the children so that their new corners are measured, and before the late handler
    // so that it sees the new boxes. Ancestors follow from the nearest upwards.
    if (recomputeChildrenRect) {
        UpdateChildrenRect();
        if (includeAncestors)
            for (ZObject* ancestor = parent; ancestor; ancestor = ancestor->parent)
                ancestor->UpdateChildrenRect();
    }
    RunCachedHandler(onLateUpdateHandler, false, 0);
}

// Like Retranslate, RefreshSprites, Resize and SetVisualDebug below, this tests no status flag:
// hidden and inactive objects must be right as well when they are shown later.
void ZObject::RestoreGraphics()
{
    RunOwnPart([&] { RestoreGraphicsSelf(); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RestoreGraphics();
}

void ZObject::Retranslate()
{
    RunOwnPart([&] { RetranslateSelf(); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Retranslate();
}

void ZObject::RefreshSprites(bool spritesRebuilt)
{
    RunOwnPart([&] { RefreshSpritesSelf(spritesRebuilt); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RefreshSprites(spritesRebuilt);
}

void ZObject::Resize()
{
    RunOwnPart([&] { ResizeSelf(); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Resize();
}

void ZObject::SetVisualDebug()
{
    RunOwnPart([this] { SetVisualDebugSelf(); });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetVisualDebug();
}

// An inactive object keeps the event from its whole subtree.
bool ZObject::HandleInputEvent(const CP_EVENT& event)
{
    if (!activeFlag)
        return false;
    // Stays false when RunOwnPart refuses the part, and the event then goes on to the children.
    bool taken = false;
    RunOwnPart([&] { taken = HandleInputEventSelf(event); });
    if (taken)
        return false; // taken here: the children do not see it, the siblings still do
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->HandleInputEvent(event))
            return true;
    return false;
}

// Updates nothing itself: it marks the object and queues it with the zoom, RunPendingUpdate being
// the deferred counterpart. Without a zoom just the mark is set.
void ZObject::NotifyUpdate()
{
    notifyUpdatePending = true;
    if (zoom)
        zoom->AddNotifyUpdate(this);
}

// The narrower request, for the object without its subtree; it has a mark and a queue call of its
// own, so both kinds can be pending at once.
void ZObject::NotifyUpdateSelf()
{
    notifyUpdateSelfPending = true;
    if (zoom)
        zoom->AddNotifyUpdateSelf(this);
}

// Recomputes the children boxes within the subtree but leaves those of the ancestors as they are.
void ZObject::RunPendingUpdate()
{
    Update(true, false);
}

// Runs neither the update handlers nor the children, and passes true to UpdateSelf where the tree
// walk in Update passes false.
void ZObject::RunPendingUpdateSelf()
{
    RunOwnPart([this] { UpdateSelf(true); });
}

// Takes numbers parent first, then one child's whole subtree after another: for A holding B and D,
// with C inside B, the order is A, B, C, D. Without a zoom the old numbers stay.
void ZObject::NumberTreeOrder()
{
    if (zoom)
        treeOrderIndex = zoom->TakeTreeOrderNumber();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->NumberTreeOrder();
}

// Measures all descendants, hidden ones too, but not the object itself. Every level collects its
// whole subtree afresh, so updating a chain of four objects collects 3 + 2 + 1 + 0 = 6 times an
// object's corners.
void ZObject::UpdateChildrenRect()
{
    std::vector<Point2d> points;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->CollectWorldCorners(points);
    SetChildrenBounds(points);
}

void ZObject::CollectWorldCorners(std::vector<Point2d>& points) const
{
    AppendWorldCorners(points);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->CollectWorldCorners(points);
}

// Adds the four corners of the render rectangle separately, because a rotated one is no longer
// aligned with the axes and two corners would not bound it. objectToWorld must be current.
void ZObject::AppendWorldCorners(std::vector<Point2d>& points) const
{
    const Point2d corners[] = {{0, 0}, {renderWidth, 0}, {renderWidth, renderHeight}, {0, renderHeight}};
    for (const Point2d& corner : corners) {
        // TransformPoint changes its argument in place, hence the copy.
        Matrix4::Point p = {corner.x, corner.y};
        objectToWorld.TransformPoint(p);
        points.push_back({p.x, p.y});
    }
}

// Takes world points and sets both boxes. Each point is taken back to local coordinates by itself,
// since converting the finished world box would make it too large: for an object turned by 45
// degrees, a child square lying straight in it would come out twice as wide.
void ZObject::SetChildrenBounds(const std::vector<Point2d>& points)
{
    // With no descendants the world box shrinks to the object's origin: an origin at (120, 80)
    // gives 120, 80, 120, 80.
    if (points.empty()) {
        Matrix4::Point origin = {0, 0};
        objectToWorld.TransformPoint(origin);
        childrenRect = ZBox();
        childrenWorldRect = {origin.x, origin.y, origin.x, origin.y};
        return;
    }
    // Starts inside out, so the first point replaces all four sides: (2, 5) and then (-1, 7) give
    // left -1, top 5, right 2, bottom 7. fmin and fmax pass over a NaN coordinate.
    constexpr double inf = std::numeric_limits<double>::infinity();
    ZBox world = {inf, inf, -inf, -inf};
    ZBox local = world;
    for (const Point2d& point : points) {
        world = {std::fmin(world.left, point.x), std::fmin(world.top, point.y), std::fmax(world.right, point.x),
                 std::fmax(world.bottom, point.y)};
        Matrix4::Point p = {point.x, point.y};
        worldToObject.TransformPoint(p);
        local = {std::fmin(local.left, p.x), std::fmin(local.top, p.y), std::fmax(local.right, p.x),
                 std::fmax(local.bottom, p.y)};
    }
    childrenWorldRect = world;
    childrenRect = local;
}

// Compares the four status flags with those remembered from the last report and sends an event
// down the subtree for each change.
void ZObject::ReportStatusChanges()
{
    struct Report {
        const bool ZObject::*flag;
        bool ZObject::*last;
        const char* on;
        const char* off;
        uint32_t mask;
    };
    // The masks are the STATUS bits that SendDown asks of descendants: 1 alone, or 1 together with
    // 2, 4 or 8.
    static const Report reports[] = {
        {&ZObject::activeFlag, &ZObject::lastActiveFlag, "OnActivate", "OnDeactivate", 1},
        {&ZObject::visibleFlag, &ZObject::lastVisibleFlag, "OnVisible", "OnInvisible", 3},
        {&ZObject::collidableFlag, &ZObject::lastCollidableFlag, "OnCollidable", "OnUncollidable", 5},
        {&ZObject::enabledFlag, &ZObject::lastEnabledFlag, "OnEnable", "OnDisable", 9},
    };
    for (const Report& report : reports) {
        if (this->*report.flag && !(this->*report.last))
            SendDown(true, report.on, report.mask);
        // Read again: a handler of the event above may have changed the flag.
        if (!(this->*report.flag) && this->*report.last)
            SendDown(true, report.off, report.mask);
    }
    // Stored after the loop, so the flags are remembered as the handlers left them, not as they
    // were on entry.
    lastActiveFlag = activeFlag;
    lastVisibleFlag = visibleFlag;
    lastCollidableFlag = collidableFlag;
    lastEnabledFlag = enabledFlag;
}

// The origin is exempt from the mask because an "off" event is sent when its flag is already
// cleared: it would otherwise fail its own "OnDeactivate". A descendant that does not qualify ends
// the walk for its subtree as well.
void ZObject::SendDown(bool origin, const char* name, uint32_t statusMask)
{
    const bool qualifies = origin || ((!(statusMask & STATUS_ACTIVE) || activeFlag) &&
                                      (!(statusMask & STATUS_VISIBLE) || visibleFlag) &&
                                      (!(statusMask & STATUS_COLLIDABLE) || collidableFlag) &&
                                      (!(statusMask & STATUS_ENABLED) || enabledFlag));
    if (!qualifies)
        return;
    OnStatusChange(name);
    // Unicast, as the loop below does the descending.
    SendEvent(name, DispatchMode::UNICAST, 0, 0);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SendDown(false, name, statusMask);
}

namespace {

// The handler of the name on the object, held while it runs; false without one.
bool runNamedHandler(ZObject& object, const std::string& name, const Kwargs& kwargs)
{
    auto it = object.GetEventHandlers().find(name);
    if (it == object.GetEventHandlers().end())
        return false;
    // The script may remove or replace its own entry in the map; the copied pointer keeps the
    // handler alive until it returns.
    const std::shared_ptr<ZObjectEventHandler> handler = it->second;
    return object.RunInlineScript(*handler, kwargs);
}

} // namespace

// Delivers to the object and then to its subtree whatever the handlers return. BeginEvent and
// EndEvent are called without a handler too, with false as the result. A failed status check cuts
// off the whole subtree.
void ZObject::BroadcastEvent(const std::string& name, uint32_t statusMask, const Kwargs& kwargs)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    BeginEvent(name, kwargs);
    const bool result = runNamedHandler(*this, name, kwargs);
    EndEvent(name, kwargs, result);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->BroadcastEvent(name, statusMask, kwargs);
}

// Unlike BroadcastEvent, a handler returning true stops the descent. Siblings are not affected: if
// A holds B and D, and B takes the event, B's children miss it and D still gets it.
void ZObject::ChainEvent(const std::string& name, uint32_t statusMask, const Kwargs& kwargs)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    BeginEvent(name, kwargs);
    const bool result = runNamedHandler(*this, name, kwargs);
    EndEvent(name, kwargs, result);
    if (result)
        return; // taken: not followed into this object's subtree
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->ChainEvent(name, statusMask, kwargs);
}

// Gives a subtree its parent's project. The parent is set before its children, so the change
// passes down; an object already in the parent's project keeps its depth.
void ZObject::AdoptParentProject()
{
    if (parent && project != parent->project) {
        int ancestors = 0;
        // Does not count the root: an object directly under it gets depth 0, a child of that
        // object gets 1.
        for (const ZObject* p = parent; p && p->parent; p = p->parent)
            ++ancestors;
        depth = ancestors;
        project = parent->project;
    }
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->AdoptParentProject();
}

// --- finders ---

namespace {

// Limits count levels with the starting object as the first, and 0 or less means no limit: 3
// becomes 2, then 1. Callers must stop at 1 themselves, because passing 1 on would give 0 and so
// lift the limit.
int childLimit(int depthLimit)
{
    return depthLimit > 0 ? depthLimit - 1 : 0;
}

} // namespace

// Tests the object before its children and stops at the first match. As in the other finders, an
// object failing the status check hides its subtree from the search.
template <class Match>
ZObject* ZObject::FindFirst(uint32_t statusMask, int depthLimit, const Match& match)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return nullptr;
    if (match(*this))
        return this;
    if (depthLimit == 1)
        return nullptr;
    for (size_t i = 0; i < children.size(); ++i)
        if (ZObject* found = children[i]->FindFirst(statusMask, childLimit(depthLimit), match))
            return found;
    return nullptr;
}

// Puts each match at the front, so the list comes out in reverse walking order, ahead of what it
// held before: matches A, B, C are returned as C, B, A.
template <class Match>
void ZObject::FindEvery(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, const Match& match)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    if (match(*this))
        list.insert(list.begin(), this);
    if (depthLimit == 1)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->FindEvery(list, statusMask, childLimit(depthLimit), match);
}

// Drawing order: the children below zOrder 0, the object, the other children. The match
// found last is the one drawn on top.
template <class Match>
void ZObject::FindTopmost(ZObject*& found, uint32_t statusMask, int depthLimit, const Match& match)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    // One index serves both loops: the second goes on where the first stopped. A limit of 1 skips
    // both.
    size_t i = 0;
    if (depthLimit != 1)
        for (; i < children.size() && isBelowZero(children[i]->zOrder); ++i)
            children[i]->FindTopmost(found, statusMask, childLimit(depthLimit), match);
    // Replaces a match among the children below 0 and may be replaced by one among those after, so
    // the walk has to run to its end.
    if (match(*this))
        found = this;
    if (depthLimit != 1)
        for (; i < children.size(); ++i)
            children[i]->FindTopmost(found, statusMask, childLimit(depthLimit), match);
}

// Walks like FindTopmost; inserting at the front makes the topmost match the first in the list.
template <class Match>
void ZObject::FindEveryDrawn(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, const Match& match)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    size_t i = 0;
    if (depthLimit != 1)
        for (; i < children.size() && isBelowZero(children[i]->zOrder); ++i)
            children[i]->FindEveryDrawn(list, statusMask, childLimit(depthLimit), match);
    if (match(*this))
        list.insert(list.begin(), this);
    if (depthLimit != 1)
        for (; i < children.size(); ++i)
            children[i]->FindEveryDrawn(list, statusMask, childLimit(depthLimit), match);
}

ZObject* ZObject::FindByTag(const std::string& text, uint32_t statusMask, int depthLimit)
{
    return FindFirst(statusMask, depthLimit, [&](const ZObject& o) { return o.tag == text; });
}

void ZObject::FindAllByTag(std::vector<ZObject*>& list, const std::string& text, uint32_t statusMask, int depthLimit)
{
    FindEvery(list, statusMask, depthLimit, [&](const ZObject& o) { return o.tag == text; });
}

// Several objects may share an id; the first in tree order is returned, a parent before its
// children.
ZObject* ZObject::FindById(const std::string& text, uint32_t statusMask, int depthLimit)
{
    return FindFirst(statusMask, depthLimit, [&](const ZObject& o) { return o.id == text; });
}

void ZObject::FindAllById(std::vector<ZObject*>& list, const std::string& text, uint32_t statusMask, int depthLimit)
{
    FindEvery(list, statusMask, depthLimit, [&](const ZObject& o) { return o.id == text; });
}

namespace {

// An attribute the object does not have never matches, not even an empty value.
bool hasAttributeValue(const ZObject& object, const std::string& name, const std::string& value)
{
    std::string text;
    return object.FindAttribute(name, text) && text == value;
}

} // namespace

ZObject* ZObject::FindByAttribute(const std::string& name, const std::string& value, uint32_t statusMask,
                                  int depthLimit)
{
    return FindFirst(statusMask, depthLimit, [&](const ZObject& o) { return hasAttributeValue(o, name, value); });
}

void ZObject::FindAllByAttribute(std::vector<ZObject*>& list, const std::string& name, const std::string& value,
                                 uint32_t statusMask, int depthLimit)
{
    FindEvery(list, statusMask, depthLimit, [&](const ZObject& o) { return hasAttributeValue(o, name, value); });
}

ZObject* ZObject::FindBySerialNumber(uint32_t n, uint32_t statusMask, int depthLimit)
{
    return FindFirst(statusMask, depthLimit, [&](const ZObject& o) { return o.serialNumber == n; });
}

// Asks whether a handler is registered under the name, not whether it has code.
void ZObject::FindAllByEventHandler(std::vector<ZObject*>& list, const std::string& name, uint32_t statusMask,
                                    int depthLimit)
{
    FindEvery(list, statusMask, depthLimit, [&](const ZObject& o) { return o.eventHandlers.count(name) != 0; });
}

// Appends, so the list is in tree order, unlike the reversed lists of FindEvery.
void ZObject::FindAll(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    list.push_back(this);
    if (depthLimit == 1)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->FindAll(list, statusMask, childLimit(depthLimit));
}

// Leaves the object itself out, though its status still decides and it counts as the first level:
// a limit of 1 finds nothing, 2 finds the direct children.
void ZObject::FindAllChildren(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit)
{
    if (!IsStatusConfirmedInHierarchy(statusMask) || depthLimit == 1)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->FindAll(list, statusMask, childLimit(depthLimit));
}

// A center exactly at the radius counts; a negative radius finds nothing.
ZObject* ZObject::FindByCenterInRadius(uint32_t statusMask, int depthLimit, double x, double y, double radius)
{
    ZObject* found = nullptr;
    FindTopmost(found, statusMask, depthLimit, [&](const ZObject& o) {
        return distanceF(x, y, o.worldCenter.x, o.worldCenter.y) <= radius;
    });
    return found;
}

void ZObject::FindAllByCenterInRadius(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, double x,
                                      double y, double radius)
{
    FindEveryDrawn(list, statusMask, depthLimit, [&](const ZObject& o) {
        return distanceF(x, y, o.worldCenter.x, o.worldCenter.y) <= radius;
    });
}

ZObject* ZObject::FindByPointInside(bool useCollider, bool useClip, uint32_t statusMask, int depthLimit, double x,
                                    double y)
{
    ZObject* found = nullptr;
    FindTopmost(found, statusMask, depthLimit,
                [&](const ZObject& o) { return o.IsPointInside(useCollider, useClip, x, y); });
    return found;
}

void ZObject::FindAllByPointInside(std::vector<ZObject*>& list, bool useCollider, bool useClip, uint32_t statusMask,
                                   int depthLimit, double x, double y)
{
    FindEveryDrawn(list, statusMask, depthLimit,
                   [&](const ZObject& o) { return o.IsPointInside(useCollider, useClip, x, y); });
}

// The other object is excluded by its address, but its children can be found.
ZObject* ZObject::FindByTouching(const ZObject& other, bool useCollider, uint32_t statusMask, int depthLimit)
{
    ZObject* found = nullptr;
    FindTopmost(found, statusMask, depthLimit,
                [&](const ZObject& o) { return &o != &other && o.IsTouching(other, useCollider); });
    return found;
}

void ZObject::FindAllByTouching(std::vector<ZObject*>& list, const ZObject& other, bool useCollider,
                                uint32_t statusMask, int depthLimit)
{
    FindEveryDrawn(list, statusMask, depthLimit,
                   [&](const ZObject& o) { return &o != &other && o.IsTouching(other, useCollider); });
}

// Among several objects hit, the one drawn on top is returned, not the one nearest to the ray's
// start.
ZObject* ZObject::FindByRaycast(bool useCollider, uint32_t statusMask, int depthLimit, double x, double y,
                                double angle, double length)
{
    ZObject* found = nullptr;
    FindTopmost(found, statusMask, depthLimit,
                [&](const ZObject& o) { return o.IsRayTouching(useCollider, x, y, angle, length); });
    return found;
}

void ZObject::FindAllByRaycast(std::vector<ZObject*>& list, bool useCollider, uint32_t statusMask, int depthLimit,
                               double x, double y, double angle, double length)
{
    FindEveryDrawn(list, statusMask, depthLimit,
                   [&](const ZObject& o) { return o.IsRayTouching(useCollider, x, y, angle, length); });
}

// Lists ancestors from the nearest upwards and stops at the first that fails the status check. The
// limit counts ancestors without this object, so 1 gives just the parent; 0 or less goes up to the
// root.
void ZObject::FindAllParents(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit)
{
    if (!IsStatusConfirmedInHierarchy(statusMask))
        return;
    int added = 0;
    for (ZObject* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (!ancestor->IsStatusConfirmedInHierarchy(statusMask))
            return;
        list.push_back(ancestor);
        if (depthLimit > 0 && ++added >= depthLimit)
            return;
    }
}

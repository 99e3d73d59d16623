/*
 * Carries an interface object through its life: construction leaves it blank and unbound, Init or
 * Copy ties it to a Zoom and a project, and Clear ends it with its whole subtree. The Zoom keeps
 * look-ups and sets that refer to the object (serial number, id, pending updates, changed status,
 * handlers), so the setters here change a field and the Zoom's entry together. Clear must withdraw
 * those entries while `zoom` is still set, because the reset that follows nulls it. The status
 * queries at the end read the object's own flags and those of its ancestors.
 */
#include "ZObject.h"

#include "ZmlProject.h"
#include "Zoom.h"

#include "platform/cp_assert.h"

#include <boost/property_tree/ptree.hpp>

ZObject::ZObject()
{
    ResetFields();
}

// After an earlier Clear `zoom` is null, so this second Clear skips the Zoom's part and sends no
// second "OnEnd".
ZObject::~ZObject()
{
    // Objects are cleared by their root before they are deleted; an object deleted while still
    // bound (a test's own, or at exit) is cleared here.
    ZObject::Clear(true);
}

// Keeps the document's budget, not the document; null drops it. ResetFields and Init do not touch
// this field themselves, so it outlasts a reset.
void ZObject::ReadFrom(const ZmlProject* document)
{
    readFrom = document ? document->Budget() : nullptr;
}

// The budget given by ReadFrom goes before the project's. Null when the object has neither, so
// callers must test the result.
DocumentBudget* ZObject::Document() const
{
    if (readFrom)
        return readFrom.get();
    return project ? project->Budget().get() : nullptr;
}

void ZObject::Reset(bool)
{
    ResetFields();
}

// Writes blanks, not usable defaults: the scales and the colour are 0 and every status flag is off
// until Init applies the catalogue's texts. It only drops pointers: the children are not deleted
// and nothing is unregistered, which is why Clear does both beforehand.
void ZObject::ResetFields()
{
    // Comes before `zoom` is nulled: the bytes of custom attributes are counted with the Zoom (see
    // Copy), which cannot be reached from here afterwards.
    ForgetCustomAttributes();
    zoom = nullptr;
    project = nullptr;
    parent = nullptr;
    children.clear();
    depth = 0;
    treeOrderIndex = 0;
    data.clear();
    notifyUpdatePending = notifyUpdateSelfPending = false;
    tag.clear();
    serialNumber = 0;
    id.clear();
    activeFlag = visibleFlag = collidableFlag = enabledFlag = false;
    focusFlag = false;
    renderX = renderY = renderWidth = renderHeight = 0;
    explicitXFlag = explicitYFlag = explicitWidthFlag = explicitHeightFlag = false;
    explicitX = explicitY = explicitWidth = explicitHeight = 0;
    baseline = 0;
    implicitWidth = implicitHeight = 0;
    overrideImplicitDimensionsFlag = false;
    overrideImplicitWidth = overrideImplicitHeight = 0;
    zOrder = 0;
    r = g = b = a = 0;
    transformOrigin = TransformOrigin::Center;
    originX = originY = 0;
    scaleX = scaleY = rotation = translateX = translateY = 0;
    anchorFlags = 0;
    anchorsRelativeWidth = anchorsRelativeHeight = 0;
    for (ZObjectAnchor& anchor : anchors)
        anchor = ZObjectAnchor();
    anchorsFillFlag = anchorsCenterInFlag = false;
    for (double& margin : margins)
        margin = 0;
    clipFlag = false;
    colliderType = ColliderType::None;
    colliderPolygonCurveTolerance = 0;
    colliderPolygon.clear();
    colliderShape.Free();
    colliderCircleRadius = colliderBoxWidth = colliderBoxHeight = 0;
    hasVariableENV = false;
    eventHandlers.clear();
    startedFlag = false;
    onDoHandler = onLateDoHandler = onFixedDoHandler = onLateFixedDoHandler = nullptr;
    onUpdateHandler = onLateUpdateHandler = onDrawHandler = nullptr;
    for (double& channel : worldColor)
        channel = 0;
    worldCenter = {0, 0};
    worldRotation = worldScaleX = worldScaleY = 0;
    objectToWorld = worldToObject = zeroMatrix();
    worldBounds = ZBox();
    worldCorners.Free();
    worldColliderPolygon.Free();
    worldColliderRadius = 0;
    for (int32_t& side : worldColliderBox)
        side = 0;
    worldColliderBoxCorners.Free();
    clipActive = clipEmpty = false;
    clipRect = ZBox();
    objectToScreen = screenToObject = zeroMatrix();
    childrenRect = childrenWorldRect = ZBox();
    ignoreLayoutFlag = false;
    lastActiveFlag = lastVisibleFlag = lastCollidableFlag = lastEnabledFlag = false;
    lastZOrder = 0;
    lastColliderPolygonCurveTolerance = 0;
    lastColliderPolygon.clear();
}

// The flags and the Zoom's two sets must agree, so both are cleared together; the flags are
// cleared even for an object without a Zoom.
void ZObject::LeaveDeferredSets()
{
    notifyUpdatePending = notifyUpdateSelfPending = false;
    if (zoom) {
        zoom->CancelNotifyUpdate(this);
        zoom->CancelNotifyUpdateSelf(this);
    }
}

void ZObject::MarkTreeOrderStale()
{
    if (zoom)
        zoom->MarkTreeOrderStale();
}

// Expects a blank or cleared object: the serial number is zeroed here without being unregistered.
// The object records its parent, but this method does not add it to the parent's children.
bool ZObject::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                   const boost::property_tree::ptree* attributes, int newDepth)
{
    ForgetCustomAttributes();
    zoom = newZoom;
    project = newProject;
    parent = newParent;
    depth = newDepth;
    // Has to follow the assignment of `zoom`, since without one the call does nothing.
    MarkTreeOrderStale();
    treeOrderIndex = 0;
    LeaveDeferredSets();
    worldCorners.Resize(5);
    worldColliderBoxCorners.Resize(5);
    serialNumber = 0;
    explicitXFlag = explicitYFlag = explicitWidthFlag = explicitHeightFlag = false;
    explicitX = explicitY = explicitWidth = explicitHeight = 0;
    implicitWidth = implicitHeight = 0;
    overrideImplicitDimensionsFlag = false;
    overrideImplicitWidth = overrideImplicitHeight = 0;
    startedFlag = false;
    onDoHandler = onLateDoHandler = onFixedDoHandler = onLateFixedDoHandler = nullptr;
    onUpdateHandler = onLateUpdateHandler = onDrawHandler = nullptr;
    // A tag set before Init stays; only an object without one gets the general tag.
    if (tag.empty())
        tag = "OBJECT";

    // Every declared attribute first takes its default, then the document's own attributes go over
    // it. With a default of "0" and a document that says "5", both are set in turn and "5"
    // remains.
    for (const ZAttributeDescriptor& entry : attributeCatalogue().Entries())
        SetAttribute(entry.name, entry.defaultText);
    if (attributes)
        for (const auto& [name, value] : *attributes)
            SetAttribute(name, value.data());
    // Set after the attributes, so the caller's data has the last word over a "data" among them.
    SetAttribute("data", newData);
    // Still 0 here means that no attribute gave a number, so the Zoom supplies a new one. Without
    // a Zoom the number stays 0.
    if (serialNumber == 0 && zoom)
        SetSerialNumber(zoom->NewSerialNumber());

    // The last values start equal to the current ones, so comparing the two right after Init shows
    // no change.
    lastActiveFlag = activeFlag;
    lastVisibleFlag = visibleFlag;
    lastCollidableFlag = collidableFlag;
    lastEnabledFlag = enabledFlag;
    lastZOrder = zOrder;
    lastColliderPolygonCurveTolerance = colliderPolygonCurveTolerance;
    lastColliderPolygon = colliderPolygon;
    return true;
}

// Takes over the source's look, layout and handlers, but not its place in the tree, its serial
// number, its focus or its started state. The copy has no parent and no children until it is
// placed.
void ZObject::Copy(const ZObject& other)
{
    // Skipped when an object is copied onto itself, where forgetting the attributes would empty
    // the source too.
    if (&other != this)
        ForgetCustomAttributes();
    zoom = other.zoom;
    project = other.project;
    parent = nullptr;
    children.clear();
    depth = 0;
    treeOrderIndex = 0;
    MarkTreeOrderStale();

    // The copy holds a second set of the attributes, so their bytes are added to the Zoom's count
    // once more. `zoom` must already be the source's here.
    if (&other != this) {
        customAttributes = other.customAttributes;
        scriptTextBytes = other.scriptTextBytes;
        customAttributeBytes = other.customAttributeBytes;
        if (zoom)
            zoom->AddCustomAttributeBytes(ptrdiff_t(customAttributeBytes));
    }
    data = other.data;

    notifyUpdatePending = other.notifyUpdatePending;
    notifyUpdateSelfPending = other.notifyUpdateSelfPending;
    // A copied flag alone would leave the Zoom's sets out of step, so this object is entered in or
    // taken out of each set to match.
    if (zoom) {
        if (notifyUpdatePending)
            zoom->AddNotifyUpdate(this);
        else
            zoom->CancelNotifyUpdate(this);
        if (notifyUpdateSelfPending)
            zoom->AddNotifyUpdateSelf(this);
        else
            zoom->CancelNotifyUpdateSelf(this);
    }

    tag = other.tag;
    // A serial number looks up one object, so the copy does not share the source's. It stays 0
    // until SetSerialNumber gives it another.
    serialNumber = 0;
    SetId(other.id);
    // The flags go through their setters, not plain assignment, so that the Zoom also marks the
    // copy's status as changed.
    SetActiveFlag(other.activeFlag);
    SetVisibleFlag(other.visibleFlag);
    SetCollidableFlag(other.collidableFlag);
    SetEnabledFlag(other.enabledFlag);
    focusFlag = false;

    renderX = other.renderX;
    renderY = other.renderY;
    renderWidth = other.renderWidth;
    renderHeight = other.renderHeight;
    explicitXFlag = other.explicitXFlag;
    explicitX = other.explicitX;
    explicitYFlag = other.explicitYFlag;
    explicitY = other.explicitY;
    explicitWidthFlag = other.explicitWidthFlag;
    explicitWidth = other.explicitWidth;
    explicitHeightFlag = other.explicitHeightFlag;
    explicitHeight = other.explicitHeight;
    baseline = other.baseline;
    implicitWidth = other.implicitWidth;
    implicitHeight = other.implicitHeight;
    overrideImplicitDimensionsFlag = other.overrideImplicitDimensionsFlag;
    overrideImplicitWidth = other.overrideImplicitWidth;
    overrideImplicitHeight = other.overrideImplicitHeight;
    zOrder = other.zOrder;
    r = other.r;
    g = other.g;
    b = other.b;
    a = other.a;
    transformOrigin = other.transformOrigin;
    originX = other.originX;
    originY = other.originY;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    rotation = other.rotation;
    translateX = other.translateX;
    translateY = other.translateY;
    anchorFlags = other.anchorFlags;
    anchorsRelativeWidth = other.anchorsRelativeWidth;
    anchorsRelativeHeight = other.anchorsRelativeHeight;
    for (int i = 0; i < ANCHOR_COUNT; ++i)
        anchors[i] = other.anchors[i];
    anchorsFillFlag = other.anchorsFillFlag;
    anchorsCenterInFlag = other.anchorsCenterInFlag;
    for (int i = 0; i < MARGIN_COUNT; ++i)
        margins[i] = other.margins[i];
    clipFlag = other.clipFlag;
    colliderType = other.colliderType;
    colliderPolygonCurveTolerance = other.colliderPolygonCurveTolerance;
    colliderPolygon = other.colliderPolygon;
    colliderShape.Assign(other.colliderShape);
    colliderCircleRadius = other.colliderCircleRadius;
    colliderBoxWidth = other.colliderBoxWidth;
    colliderBoxHeight = other.colliderBoxHeight;
    for (int i = 0; i < 4; ++i)
        worldColor[i] = other.worldColor[i];
    worldCenter = other.worldCenter;
    worldRotation = other.worldRotation;
    worldScaleX = other.worldScaleX;
    worldScaleY = other.worldScaleY;
    objectToWorld = other.objectToWorld;
    worldToObject = zeroMatrix();
    worldBounds = other.worldBounds;
    worldCorners.Assign(other.worldCorners);
    worldColliderPolygon.Assign(other.worldColliderPolygon);
    worldColliderRadius = other.worldColliderRadius;
    for (int i = 0; i < 4; ++i)
        worldColliderBox[i] = other.worldColliderBox[i];
    worldColliderBoxCorners.Assign(other.worldColliderBoxCorners);
    clipActive = other.clipActive;
    clipEmpty = other.clipEmpty;
    clipRect = other.clipRect;
    objectToScreen = other.objectToScreen;
    screenToObject = other.screenToObject;
    childrenRect = other.childrenRect;
    childrenWorldRect = other.childrenWorldRect;
    ignoreLayoutFlag = other.ignoreLayoutFlag;

    // Clear deletes a variable environment only when this flag is set, so the copy deletes none
    // unless it gets one itself.
    hasVariableENV = false;
    // The copy gets records of its own: removing a handler from one object leaves the other's.
    eventHandlers.clear();
    for (const auto& [name, handler] : other.eventHandlers)
        eventHandlers.emplace(name, std::make_shared<ZObjectEventHandler>(*handler));
    startedFlag = false;
    // The cached handler fields are not copied above; the refresh must follow the loop that fills
    // `eventHandlers`.
    RefreshHandlerCache();

    // Taken from the source's last values, not its current ones, so a change still outstanding
    // there is outstanding here. With zOrder 5 and lastZOrder 3 in the source, the copy shows the
    // same difference.
    lastActiveFlag = other.lastActiveFlag;
    lastVisibleFlag = other.lastVisibleFlag;
    lastCollidableFlag = other.lastCollidableFlag;
    lastEnabledFlag = other.lastEnabledFlag;
    lastZOrder = other.lastZOrder;
    lastColliderPolygonCurveTolerance = other.lastColliderPolygonCurveTolerance;
    lastColliderPolygon = other.lastColliderPolygon;
}

// Ends the object before its children, and the children before the reset. Afterwards the object is
// blank and unbound, but not deleted; that is left to its owner.
void ZObject::Clear(bool)
{
    if (zoom) {
        // Sent first, while the object is still registered and has its handlers, parent and
        // children. The deferred sets are left only afterwards, so an update that the handler
        // requests is cancelled too.
        SendEvent("OnEnd", DispatchMode::UNICAST, 0, 0);
        LeaveDeferredSets();
        // Another object may have registered the same number since; its entry must stay.
        if (zoom->LookUpBySerialNumber(serialNumber) == this)
            zoom->UnregisterSerialNumber(serialNumber);
        zoom->UnregisterId(id, this);
        zoom->UnmarkStatusChanged(this);
        if (focusFlag || zoom->keyboardFocus == this)
            zoom->DropKeyboardFocus(this);
        if (zoom->grabObject == this)
            zoom->ReleaseGrab();
        // Needs the names in `eventHandlers`, so it runs before the map is emptied.
        for (const auto& [name, handler] : eventHandlers)
            zoom->UnregisterEventHandler(name, this);
    }
    eventHandlers.clear();
    onDoHandler = onLateDoHandler = onFixedDoHandler = onLateFixedDoHandler = nullptr;
    onUpdateHandler = onLateUpdateHandler = onDrawHandler = nullptr;
    colliderShape.Free();
    worldCorners.Free();
    worldColliderPolygon.Free();
    worldColliderBoxCorners.Free();
    // Must come before the reset, which clears the flag without deleting anything.
    if (hasVariableENV)
        Lua_DeleteVariableENV();

    // A child's "OnEnd" handler may give this object new children; they end too.
    while (!children.empty()) {
        // The list is moved out so that a handler adding a child cannot disturb the loop over it.
        // With children A and B, a C added during A's "OnEnd" lands in the emptied `children` and
        // is ended by the next round.
        std::vector<ZObject*> ending = std::move(children);
        children.clear();
        for (ZObject* child : ending) {
            child->Clear(false);
            child->parent = nullptr;
            // Uses this object's own `zoom`, as the child's was nulled by its Clear; hence the
            // loop stands before the reset.
            if (zoom)
                zoom->Bury(child);
            else
                delete child;
        }
    }

    // Nulls `zoom`, so nothing that needs the Zoom may be moved below this line.
    Reset(true);
    // A subclass's Reset(true) resets only its own part.
    ResetFields();
    scriptHandle.Renew();
}

// Only unlinks: the child is neither cleared nor deleted and its `parent` still points here, so
// the caller must see to both. The others keep their order, and an object that is not a child
// changes nothing.
void ZObject::RemoveChild(ZObject* child)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child) {
            children.erase(children.begin() + long(i));
            return;
        }
}

void ZObject::SetId(const std::string& text)
{
    // Withdraws the old id while the field still holds it; after the assignment the entry could
    // not be named.
    if (zoom)
        zoom->UnregisterId(id, this);
    id = text;
    if (zoom)
        zoom->RegisterId(id, this);
}

// Moves the Zoom's entry from the old number to the new: going from 7 to 12 drops 7 and registers
// 12. With 0 the object only gives up its number and is left unregistered.
void ZObject::SetSerialNumber(uint32_t n)
{
    // Another object may have taken the old number over; its entry stays.
    if (zoom && serialNumber && zoom->LookUpBySerialNumber(serialNumber) == this)
        zoom->UnregisterSerialNumber(serialNumber);
    serialNumber = n;
    if (zoom && n) {
        zoom->RegisterSerialNumber(n, this);
        zoom->ReserveSerialNumber(n);
    }
}

// `flag` is one of this object's four status fields. The object is marked even when the value
// stays the same.
void ZObject::SetStatusFlag(bool& flag, bool on)
{
    flag = on;
    if (zoom)
        zoom->MarkStatusChanged(this);
}

void ZObject::SetActiveFlag(bool on)
{
    SetStatusFlag(activeFlag, on);
}

void ZObject::SetVisibleFlag(bool on)
{
    SetStatusFlag(visibleFlag, on);
}

void ZObject::SetCollidableFlag(bool on)
{
    SetStatusFlag(collidableFlag, on);
}

void ZObject::SetEnabledFlag(bool on)
{
    SetStatusFlag(enabledFlag, on);
}

// This and the three queries below walk up the ancestors on each call; no result is kept, so none
// can go stale when a parent's flag changes.
bool ZObject::IsActiveInHierarchy() const
{
    return IsStatusConfirmedInHierarchy(STATUS_ACTIVE);
}

bool ZObject::IsVisibleInHierarchy() const
{
    return IsStatusConfirmedInHierarchy(STATUS_VISIBLE);
}

bool ZObject::IsCollidableInHierarchy() const
{
    return IsStatusConfirmedInHierarchy(STATUS_COLLIDABLE);
}

bool ZObject::IsEnabledInHierarchy() const
{
    return IsStatusConfirmedInHierarchy(STATUS_ENABLED);
}

bool ZObject::IsStatusConfirmedInHierarchy(uint32_t statusMask) const
{
    // A mask with any higher bit is ignored as a whole: 17 (16 + 1) passes even an inactive
    // object.
    if (statusMask < 1 || statusMask > 15)
        return true;
    // Starts at the object itself and stops at the first flag missing. With mask 3 (active and
    // visible), an object that has both under a hidden parent passes the first round and fails the
    // second. A cleared object has all flags off, so it fails every mask from 1 to 15.
    for (const ZObject* object = this; object; object = object->parent) {
        if ((statusMask & STATUS_ACTIVE) && !object->activeFlag)
            return false;
        if ((statusMask & STATUS_VISIBLE) && !object->visibleFlag)
            return false;
        if ((statusMask & STATUS_COLLIDABLE) && !object->collidableFlag)
            return false;
        if ((statusMask & STATUS_ENABLED) && !object->enabledFlag)
            return false;
    }
    return true;
}

// The base of every object of the scripted interface. An object lives in the one tree under
// the root object that the interface root embeds; it carries identity (tag, id, serial
// number), four status flags, attributes given as text, a layout rectangle and transform,
// event handlers that run in the interface Lua state, and the walks that drive the tree.
// Game thread only.
#pragma once

#include "DocumentBudget.h"
#include "Event.h"
#include "ZAttributeCatalogue.h"
#include "ZObjectEventHandler.h"

#include "core/containers/ArraySet4.h"
#include "core/containers/DynArray.h"
#include "core/math/Matrix4.h"
#include "lua/ScriptHandle.h"
#include "platform/input/cp_event.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AFont;
class Image;
class Zoom;
class ZmlProject;

enum class TransformOrigin : int32_t { Center, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };
enum class ColliderType : int32_t { None, Object, Polygon, Circle, Aabb, Obb };
enum class AnchorLine : int32_t { Left = 1, HorizontalCenter, Right, Top, VerticalCenter, Bottom, Baseline };

// A box in the order left, top, right, bottom.
struct ZBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct ZObjectAnchor {
    double position = 0; // the coordinate the last layout pass resolved
    double offset = 0;   // absolute coordinate
    double fraction = 0; // part of the parent's size
    AnchorLine line = AnchorLine::Left;
};

// The seven anchors, in the order of their attributes and of their bits in anchorFlags.
enum AnchorIndex { ANCHOR_TOP, ANCHOR_BOTTOM, ANCHOR_LEFT, ANCHOR_RIGHT, ANCHOR_HCENTER, ANCHOR_VCENTER, ANCHOR_BASELINE };
constexpr int ANCHOR_COUNT = 7;

// Bits of anchorFlags.
constexpr uint32_t ANCHOR_RELATIVE_WIDTH_BIT = 1u << 0;
constexpr uint32_t ANCHOR_RELATIVE_HEIGHT_BIT = 1u << 1;
// The absolute, relative and line bits of anchor i are 1 << (2 + 3i), (3 + 3i), (4 + 3i).
constexpr uint32_t anchorAbsoluteBit(int i) { return 1u << (2 + 3 * i); }
constexpr uint32_t anchorRelativeBit(int i) { return 1u << (3 + 3 * i); }
constexpr uint32_t anchorLineBit(int i) { return 1u << (4 + 3 * i); }
constexpr uint32_t ANCHOR_FILL_BIT = 1u << 23;
constexpr uint32_t ANCHOR_CENTER_IN_BIT = 1u << 24;
// The margins and centre offsets, in the order of anchorsMargins ... anchorsVerticalCenterOffset.
constexpr int MARGIN_COUNT = 7;
constexpr uint32_t marginBit(int i) { return 1u << (25 + i); }

// Flag bits of the document writer (Zoom::Serialize and WriteXml): each set bit leaves
// something out, except SAVE_SIMPLIFIED.
constexpr uint32_t SAVE_NO_SERIAL_NUMBERS = 0x1;
constexpr uint32_t SAVE_NO_SCRIPTS_DEBUG = 0x2;
constexpr uint32_t SAVE_NO_SCRIPTING_PERSISTENCE = 0x4;
constexpr uint32_t SAVE_SIMPLIFIED = 0x8;
constexpr uint32_t SAVE_NO_DESTROY_QUEUE = 0x10;
constexpr uint32_t SAVE_NO_EVENT_QUEUE = 0x20;
constexpr uint32_t SAVE_NO_ALARM_QUEUE = 0x40;
constexpr uint32_t SAVE_NO_PRESSED_OBJECT = 0x80;
constexpr uint32_t SAVE_NO_MOUSE_STATE = 0x100;
constexpr uint32_t SAVE_NO_KEYBOARD_FOCUS = 0x200;
constexpr uint32_t SAVE_NO_CHILDREN = 0x400;

class ZObject {
public:
    ZObject();
    virtual ~ZObject();
    ZObject(const ZObject&) = delete;
    ZObject& operator=(const ZObject&) = delete;

    // --- lifecycle ---
    // Zeroes the object's state. A subclass resets its own part and, unless ownPartOnly,
    // calls ZObject::Reset.
    virtual void Reset(bool ownPartOnly);
    // Releases everything the object holds: sends "OnEnd", leaves the root's tables, drops
    // its handlers, Lua environment and children (which the root deletes later), resets.
    virtual void Clear(bool ownPartOnly);
    // Copies another object's state, without parent, children or serial number.
    virtual void Copy(const ZObject& other);
    // Binds the object to its root and applies the class defaults, the element's
    // attributes (the "<xmlattr>" node of its element, may be null) and its data.
    virtual bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
                      const boost::property_tree::ptree* attributes, int depth);

    // Marks the object as read from the document: what it builds and paints is that
    // document's, whatever object it is moved under later.
    void ReadFrom(const ZmlProject* document);
    // The budget of the document the object was read from (of its project when a script made
    // it): what the object builds and paints is its own document's, also once SetParent has
    // moved it under another document's object.
    DocumentBudget* Document() const;

    Zoom* GetZoom() const { return zoom; }
    ZmlProject* GetProject() const { return project; }
    ZObject* GetParent() const { return parent; }
    const std::vector<ZObject*>& GetChildren() const { return children; }
    int GetDepth() const { return depth; }
    uint32_t GetTreeOrderIndex() const { return treeOrderIndex; }
    const std::string& GetData() const { return data; }
    const std::string& GetTag() const { return tag; }
    uint32_t GetSerialNumber() const { return serialNumber; }
    const std::string& GetId() const { return id; }
    bool GetActiveFlag() const { return activeFlag; }
    bool GetVisibleFlag() const { return visibleFlag; }
    bool GetCollidableFlag() const { return collidableFlag; }
    bool GetEnabledFlag() const { return enabledFlag; }
    bool GetFocusFlag() const { return focusFlag; }
    bool IsNotifyUpdatePending() const { return notifyUpdatePending; }
    bool IsNotifyUpdateSelfPending() const { return notifyUpdateSelfPending; }
    bool IsStarted() const { return startedFlag; }
    const std::unordered_map<std::string, std::string>& GetCustomAttributes() const { return customAttributes; }

    void SetTag(const std::string& text) { tag = text; }
    void SetData(const std::string& text) { data = text; }
    void SetId(const std::string& text);
    void SetSerialNumber(uint32_t n);
    void SetActiveFlag(bool on);
    void SetVisibleFlag(bool on);
    void SetCollidableFlag(bool on);
    void SetEnabledFlag(bool on);
    void SetFocusFlag(bool on) { focusFlag = on; }

    bool IsActiveInHierarchy() const;
    bool IsVisibleInHierarchy() const;
    bool IsCollidableInHierarchy() const;
    bool IsEnabledInHierarchy() const;
    // Every flag the mask names (1 active, 2 visible, 4 collidable, 8 enabled) is set on the
    // object and on all its ancestors; masks 0 and above 15 always pass.
    bool IsStatusConfirmedInHierarchy(uint32_t statusMask) const;

    // Kind 0 sets the interface state's global `name` to the object as its own Lua class;
    // kind 1 does nothing.
    virtual void ExportThisToScripting(int kind, const char* name);

    // --- attributes ---
    // Parse and print a declared attribute; false when no class of the object declares it.
    virtual bool SetAttributeValue(const std::string& name, const std::string& text);
    virtual bool GetAttributeValue(const std::string& name, std::string& text) const;
    // GetAttributeValue's answer without printing the value.
    virtual bool DeclaresAttribute(const std::string& name) const;
    // Adds the declared attributes whose print form differs from the default (all of them
    // with includeAll).
    virtual void GetModifiedAttributes(ZAttributeSet& set, bool includeAll) const;
    // The attributes the object's own class declares beside an object's; none for a plain object.
    virtual const ZAttributeCatalogue* ClassCatalogue() const { return nullptr; }
    // A declared attribute, else a custom one, as a document's element or the game sets it:
    // the text passes the attribute's range first (attributeRanges.h), and what lies past it
    // takes its fallback, with a line in the log.
    void SetAttribute(const std::string& name, const std::string& text);
    // The same for a script, which documents from outside never run and whose own limits bound
    // what it sets: the text of a declared attribute (data, id, a widget's text...) is counted
    // like a custom one against the interface's bound on the text scripts keep in it
    // (Zoom::RefuseScriptAttributeText), as long as the object holds it.
    void SetScriptAttribute(const std::string& name, const std::string& text);
    // Counts a declared attribute's text that a script gave the object some other way (the
    // attributes and the id of CreateObject); a custom attribute is counted already.
    void CountScriptText(const std::string& name, size_t bytes);
    bool FindAttribute(const std::string& name, std::string& text) const;
    std::string GetAttribute(const std::string& name) const;
    bool IsAttribute(const std::string& name) const;
    // The attribute text of the object's document element; flag bit 0 leaves the serial
    // number out.
    void PrintAttributes(std::string& text, uint32_t flags) const;

    static const ZAttributeCatalogue& attributeCatalogue();
    // The declared attribute of the name, in the catalogue of any class of the object, or null.
    const ZAttributeDescriptor* FindDeclared(const std::string& name) const;

    // --- handlers and events ---
    virtual bool LoadScripts(const boost::property_tree::ptree& scripts);
    virtual bool SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                                 const std::string& function, const std::string& code);
    virtual bool RemoveEventHandler(const std::string& name);
    // Counts the texts of the handler of that name, which a script set, like attribute text
    // against the interface's bound on the text scripts keep in it, until the handler goes.
    void CountScriptHandler(const std::string& name);
    // The attribute and handler text counted in the object and its descendants: what a copy
    // of the tree adds to the interface's total.
    size_t TreeScriptTextBytes() const;
    const ZObjectEventHandler* FindEventHandler(const std::string& name) const;
    // Records are shared so that a handler that removes itself while it runs stays whole.
    using HandlerMap = std::map<std::string, std::shared_ptr<ZObjectEventHandler>>;
    const HandlerMap& GetEventHandlers() const { return eventHandlers; }

    virtual void DoSelf(bool runHandlers, double deltaTime);
    virtual void FixedDoSelf(bool runHandlers, double deltaTime);
    virtual void DrawSelf() {}
    // Whether DrawSelf paints (a widget's own drawing), and so takes its part of what its
    // document paints in a frame (DocumentBudget::PAINT).
    virtual bool PaintsItself() const { return false; }
    // The screen pixels DrawSelf paints within `visible` (screen pixels): those of the object's
    // box; a widget that paints past its box counts what it paints.
    virtual double PaintedArea(const ZBox& visible) const;
    // The overlays the flag word (VDEBUG_*) chooses, over the frame; changes nothing.
    virtual void DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const;
    // The object's collider by its type, on the screen in the colour given; with fill, its
    // area too, at half the alpha.
    void DrawColliderOverlay(const Image* brush, double lineWidth, bool fill, double r, double g, double b,
                             double a) const;
    virtual void UpdateSelf(bool runHandlers);
    virtual void RestoreGraphicsSelf() {}
    virtual void RetranslateSelf();
    virtual void RefreshSpritesSelf(bool /*spritesRebuilt*/) {}
    virtual void ResizeSelf() {}
    // The visual-debug word changed: objects that build their drawing ahead rebuild it.
    virtual void SetVisualDebugSelf() {}
    // An image object finds its picture again (its cache bank was emptied).
    virtual void ReloadImageSource() {}
    // Key and text events of the focus object become "OnKeyDown", "OnKeyUp", "OnTextInput".
    virtual bool HandleInputEventSelf(const CP_EVENT& event);
    // Told each status event the object is sent ("OnActivate", "OnDeactivate", ...), before
    // its handlers see it.
    virtual void OnStatusChange(const std::string& /*name*/) {}
    // Hooks around each event that reaches the object and around each handler run.
    virtual void BeginEvent(const std::string& /*name*/, const Kwargs& /*kwargs*/) {}
    virtual void EndEvent(const std::string& /*name*/, const Kwargs& /*kwargs*/, bool /*handled*/) {}
    virtual void BeginHandler(const ZObjectEventHandler& /*handler*/, const Kwargs& /*kwargs*/) {}
    virtual void EndHandler(const ZObjectEventHandler& /*handler*/, const Kwargs& /*kwargs*/, bool /*result*/) {}

    // Runs a handler with keyword arguments given as count triples (name, KwargType as int,
    // value); the form of Zoom::ConvertVarargsToOrderedKwargs.
    bool RunEventHandler(const ZObjectEventHandler& handler, int kwargCount, ...);
    // Runs a handler directly, not dispatched (the per-frame phases, a widget's own events).
    // A Lua handler is refused while Lua code of the interface state runs: such a handler
    // fired from inside a script would run inside that script's own run. C handlers run.
    bool RunEventHandler(const ZObjectEventHandler& handler, const Kwargs& kwargs);
    bool SendEvent(const std::string& name, DispatchMode mode, uint32_t statusMask, int kwargCount, ...);
    bool SendEventKwargs(const std::string& name, DispatchMode mode, uint32_t statusMask, const Kwargs& kwargs);
    void PostEventKwargs(const std::string& name, DispatchMode mode, uint32_t statusMask, const Kwargs& kwargs,
                         double delay);

    // Runs one handler of the object; true only when it answered the boolean true.
    bool RunInlineScript(const ZObjectEventHandler& handler, const Kwargs& kwargs);
    void Lua_CreateVariableENV();
    void Lua_CopyVariableENV(const ZObject& source);
    void Lua_DeleteVariableENV();
    bool HasVariableENV() const { return hasVariableENV; }
    // After a scripting state was restored: whether ZObjectENVTable holds the object's table.
    void Deserialized();

    // --- tree walks ---
    void Do(double deltaTime);
    void FixedDo(double deltaTime);
    void Draw();
    // The visual-debug overlays of every active object, visible or not, in drawing order.
    void DrawVisualDebugTree(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const;
    void Update(bool recomputeChildrenRect, bool includeAncestors);
    void RestoreGraphics();
    void Retranslate();
    void RefreshSprites(bool spritesRebuilt);
    void Resize();
    void SetVisualDebug();
    bool HandleInputEvent(const CP_EVENT& event);

    void NotifyUpdate();
    void NotifyUpdateSelf();
    void RunPendingUpdate();
    void RunPendingUpdateSelf();
    void NumberTreeOrder();
    void UpdateChildrenRect();
    void ReportStatusChanges();
    void BroadcastEvent(const std::string& name, uint32_t statusMask, const Kwargs& kwargs);
    void ChainEvent(const std::string& name, uint32_t statusMask, const Kwargs& kwargs);
    void AdoptParentProject();

    // Finders over the subtree, in pre-order; a depth limit of 1 tests the object alone,
    // 2 also its children, 0 or less has no limit. All-finders insert at the front.
    ZObject* FindByTag(const std::string& text, uint32_t statusMask, int depthLimit);
    void FindAllByTag(std::vector<ZObject*>& list, const std::string& text, uint32_t statusMask, int depthLimit);
    ZObject* FindById(const std::string& text, uint32_t statusMask, int depthLimit);
    void FindAllById(std::vector<ZObject*>& list, const std::string& text, uint32_t statusMask, int depthLimit);
    ZObject* FindByAttribute(const std::string& name, const std::string& value, uint32_t statusMask, int depthLimit);
    void FindAllByAttribute(std::vector<ZObject*>& list, const std::string& name, const std::string& value,
                            uint32_t statusMask, int depthLimit);
    ZObject* FindBySerialNumber(uint32_t n, uint32_t statusMask, int depthLimit);
    void FindAllByEventHandler(std::vector<ZObject*>& list, const std::string& name, uint32_t statusMask,
                               int depthLimit);
    // Appends the subtree in pre-order.
    void FindAll(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit);
    // Appends the descendants (not the object itself) in pre-order.
    void FindAllChildren(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit);
    // In drawing order; the single finders answer the object drawn on top, the all-finders
    // list it first.
    ZObject* FindByPointInside(bool useCollider, bool useClip, uint32_t statusMask, int depthLimit, double x, double y);
    void FindAllByPointInside(std::vector<ZObject*>& list, bool useCollider, bool useClip, uint32_t statusMask,
                              int depthLimit, double x, double y);
    // Never answers the other object itself.
    ZObject* FindByTouching(const ZObject& other, bool useCollider, uint32_t statusMask, int depthLimit);
    void FindAllByTouching(std::vector<ZObject*>& list, const ZObject& other, bool useCollider, uint32_t statusMask,
                           int depthLimit);
    ZObject* FindByRaycast(bool useCollider, uint32_t statusMask, int depthLimit, double x, double y, double angle,
                           double length);
    void FindAllByRaycast(std::vector<ZObject*>& list, bool useCollider, uint32_t statusMask, int depthLimit, double x,
                          double y, double angle, double length);
    // Ancestors nearest first, stopping at the first that does not pass the mask; empty when
    // the object itself does not pass.
    void FindAllParents(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit);
    ZObject* FindByCenterInRadius(uint32_t statusMask, int depthLimit, double x, double y, double radius);
    void FindAllByCenterInRadius(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, double x,
                                 double y, double radius);

    // Appends the object's element with its subtree (the flag bits of Zoom::Serialize).
    void WriteXml(std::string& text, uint32_t flags) const;

    // --- geometry ---
    // The three passes of UpdateSelf, parent before children: the rectangle in the parent,
    // the matrices to world and screen with the clip box, and the colliders in the world.
    void UpdateLayout();
    void UpdateTransform();
    void UpdateCollider();

    // Hit tests in world coordinates, by the results of the last update. Without
    // useCollider the point and overlap tests take the rectangle and the ray test is false.
    bool IsPointInside(bool useCollider, bool useClip, double x, double y) const;
    bool IsTouching(const ZObject& other, bool useCollider) const;
    bool IsRayTouching(bool useCollider, double x, double y, double angle, double length) const;
    bool IsCenterInRadius(double x, double y, double radius) const;

    // Map a point in place by the matrices of the last update; false, and nothing changed,
    // without a point (or, between objects, without the other object).
    bool MapToWorld(Point2d* point) const;
    bool MapFromWorld(Point2d* point) const;
    bool MapToScreen(Point2d* point) const;
    bool MapFromScreen(Point2d* point) const;
    bool MapToParent(Point2d* point) const;
    bool MapFromParent(Point2d* point) const;
    bool MapToObject(const ZObject* other, Point2d* point) const;
    bool MapFromObject(const ZObject* other, Point2d* point) const;

    // Position and size from the attributes, and the geometry the update passes derive.
    double renderX = 0, renderY = 0, renderWidth = 0, renderHeight = 0;
    bool explicitXFlag = false;
    double explicitX = 0;
    bool explicitYFlag = false;
    double explicitY = 0;
    bool explicitWidthFlag = false;
    double explicitWidth = 0;
    bool explicitHeightFlag = false;
    double explicitHeight = 0;
    double baseline = 0;
    double implicitWidth = 0, implicitHeight = 0;
    bool overrideImplicitDimensionsFlag = false;
    double overrideImplicitWidth = 0, overrideImplicitHeight = 0;
    double zOrder = 0;
    double r = 0, g = 0, b = 0, a = 0;
    TransformOrigin transformOrigin = TransformOrigin::Center;
    double originX = 0, originY = 0;
    double scaleX = 0, scaleY = 0, rotation = 0, translateX = 0, translateY = 0;
    uint32_t anchorFlags = 0;
    double anchorsRelativeWidth = 0, anchorsRelativeHeight = 0;
    ZObjectAnchor anchors[ANCHOR_COUNT];
    bool anchorsFillFlag = false, anchorsCenterInFlag = false;
    // anchorsMargins, anchorsTopMargin, anchorsBottomMargin, anchorsLeftMargin,
    // anchorsRightMargin, anchorsHorizontalCenterOffset, anchorsVerticalCenterOffset
    double margins[MARGIN_COUNT] = {};
    bool clipFlag = false;
    ColliderType colliderType = ColliderType::None;
    int32_t colliderPolygonCurveTolerance = 0;
    std::string colliderPolygon;
    ArraySet4 colliderShape;
    double colliderCircleRadius = 0, colliderBoxWidth = 0, colliderBoxHeight = 0;

    double worldColor[4] = {};
    Point2d worldCenter = {};
    double worldRotation = 0, worldScaleX = 0, worldScaleY = 0;
    Matrix4 objectToWorld = zeroMatrix();
    Matrix4 worldToObject = zeroMatrix();
    ZBox worldBounds;
    DynArray16 worldCorners;
    ArraySet4 worldColliderPolygon;
    double worldColliderRadius = 0;
    int32_t worldColliderBox[4] = {};
    DynArray16 worldColliderBoxCorners;
    bool clipActive = false, clipEmpty = false;
    ZBox clipRect;
    Matrix4 objectToScreen = zeroMatrix();
    Matrix4 screenToObject = zeroMatrix();
    ZBox childrenRect, childrenWorldRect;
    bool ignoreLayoutFlag = false;

    // Scripts hold the object by this handle; it dies when the object is cleared.
    kvlua::ScriptHandle scriptHandle;

protected:
    // For subclasses that set up their own part before ZObject's.
    void MarkTreeOrderStale();
    // Whether a save writes the object's focus as set: only the holder of the keyboard focus
    // (or an object of no interface) is saved with it. Read back, a focus flag takes the
    // keyboard focus, so the flag left on an object the focus has gone from could not load
    // back as it was.
    bool SavesFocus() const;
    // The handler steps of a subclass's UpdateSelf and DoSelf run with handlers: "OnStart"
    // once, then the cached "OnUpdate" ("OnDo" with deltaTime); the late ones close them.
    void RunStartAndUpdateHandlers();
    void RunLateUpdateHandler();
    void RunStartAndDoHandlers(double deltaTime);
    void RunDoHandler(double deltaTime);
    void RunLateDoHandler(double deltaTime);

private:
    friend class Zoom;

    static Matrix4 zeroMatrix()
    {
        Matrix4 m;
        m.Zero();
        return m;
    }
    void ResetFields();
    void LeaveDeferredSets();
    // The text within the attribute's range; a line in the log says what took a fallback.
    std::string BoundedAttributeText(const std::string& name, const std::string& text) const;
    void SetStatusFlag(bool& flag, bool on);
    void AddChild(ZObject* child) { children.push_back(child); }
    void RemoveChild(ZObject* child);
    void SetParentPointer(ZObject* newParent) { parent = newParent; }
    void SetDepth(int value) { depth = value; }
    void RefreshHandlerCache();
    std::shared_ptr<ZObjectEventHandler>* CacheSlot(const std::string& name);
    // Takes what the object paints of its document's cover of the frame; false, with a line
    // in the log the first time, when the document has painted its allowance already.
    bool TakeFrameCover();
    // Runs one part of the object's own work (building, drawing, taking input) as its
    // document's; false when the part did not run: a quit was asked during the work in
    // progress (Zoom::GivesWayToQuit), its document is refused, or the part asked for memory
    // the system did not give, which refuses the document with a line in the log.
    template <class Part>
    bool RunOwnPart(Part part);
    // Runs a cached per-frame handler, with the keyword argument deltaTime when asked.
    void RunCachedHandler(const std::shared_ptr<ZObjectEventHandler>& cached, bool withDeltaTime, double deltaTime);
    void SendStart();
    void SendDown(bool origin, const char* name, uint32_t statusMask);
    void CollectWorldCorners(std::vector<Point2d>& points) const;
    void AppendWorldCorners(std::vector<Point2d>& points) const;
    void SetChildrenBounds(const std::vector<Point2d>& points);
    void SortChildrenByZOrder();
    bool ApplyCatalogueAttribute(int index, const std::string& text);
    bool PrintCatalogueAttribute(int index, std::string& text) const;
    void LoadColliderShape();

    template <class Match>
    ZObject* FindFirst(uint32_t statusMask, int depthLimit, const Match& match);
    template <class Match>
    void FindEvery(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, const Match& match);
    template <class Match>
    void FindTopmost(ZObject*& found, uint32_t statusMask, int depthLimit, const Match& match);
    template <class Match>
    void FindEveryDrawn(std::vector<ZObject*>& list, uint32_t statusMask, int depthLimit, const Match& match);

    Zoom* zoom = nullptr;
    ZmlProject* project = nullptr;
    // The budget of the document the object was read from; none for an object a script made.
    std::shared_ptr<DocumentBudget> readFrom;
    ZObject* parent = nullptr;
    std::vector<ZObject*> children;
    int depth = 0;
    uint32_t treeOrderIndex = 0;
    std::unordered_map<std::string, std::string> customAttributes;
    // The bytes of the declared attributes' texts that scripts set, by name.
    std::unordered_map<std::string, size_t> scriptTextBytes;
    // The names and texts of customAttributes and of scriptTextBytes, and the texts of the
    // handlers scripts set, counted in the root's total while bound to it.
    size_t customAttributeBytes = 0;
    void AddScriptTextBytes(ptrdiff_t delta);
    void ForgetCustomAttributes();
    std::string data;
    bool notifyUpdatePending = false;
    bool notifyUpdateSelfPending = false;
    std::string tag;
    uint32_t serialNumber = 0;
    std::string id;
    bool activeFlag = false, visibleFlag = false, collidableFlag = false, enabledFlag = false;
    bool focusFlag = false;
    bool hasVariableENV = false;
    HandlerMap eventHandlers;
    bool startedFlag = false;
    // The per-frame handlers, so the walks need no map look-up.
    std::shared_ptr<ZObjectEventHandler> onDoHandler;
    std::shared_ptr<ZObjectEventHandler> onLateDoHandler;
    std::shared_ptr<ZObjectEventHandler> onFixedDoHandler;
    std::shared_ptr<ZObjectEventHandler> onLateFixedDoHandler;
    std::shared_ptr<ZObjectEventHandler> onUpdateHandler;
    std::shared_ptr<ZObjectEventHandler> onLateUpdateHandler;
    std::shared_ptr<ZObjectEventHandler> onDrawHandler;
    bool lastActiveFlag = false, lastVisibleFlag = false, lastCollidableFlag = false, lastEnabledFlag = false;
    double lastZOrder = 0;
    int32_t lastColliderPolygonCurveTolerance = 0;
    std::string lastColliderPolygon;
};

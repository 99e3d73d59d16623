// The class ZObject of the interface Lua state: every method with its shorter forms and every
// property, each a thin call into the object.
#include "zobjectScripting.h"

#include "zoom/model/Zoom.h"
#include "zoomLuaValues.h"

#include "lua/Error.h"
#include "lua/LuaClass.h"

#include <cstdio>
#include <strings.h>
#include <optional>
#include <tuple>

namespace {

using kvlua::LuaRef;
using std::optional;
using MapResult = std::tuple<bool, double, double>;

// The text that tostring gives for an object, and also its form in saved data, since the
// serializer writes userdata as tostring text. Serial 42 gives [zObjectSerial#:42]. The chunk that
// converts serials back into objects looks for this exact prefix and reads the digits after it, so
// a change here must be made there too, and texts already saved would no longer be recognised.
std::string textForm(const ZObject& object)
{
    // Room to spare: the prefix takes 16 characters, a 32-bit serial at most 10 digits, and the
    // bracket and the terminator 2 more, 28 in all.
    char text[48];
    std::snprintf(text, sizeof text, "[zObjectSerial#:%u]", object.GetSerialNumber());
    return text;
}

// Turns the finders that fill a list passed by reference into functions that return one. The
// finder runs once, before the return, so lambdas given here may capture the arguments of the
// calling method by reference. When nothing is appended, the script gets an empty list, not nil.
template <class Find>
ZObjectList listOf(Find find)
{
    ZObjectList list;
    find(list.objects);
    return list;
}

// Through a store, because the optimiser was seen to drop the plain round trip here.
double singlePrecision(double value)
{
    // The volatile variable forces the value to be written and read as a float, which rounds it to
    // 24 significant bits. So 0.1 comes back as 0.10000000149011612, and 16777217 as 16777216.
    volatile float single = static_cast<float>(value);
    return single;
}

// Scripts' coordinates pass through single precision first, as they always have.
template <class Map>
MapResult mapPoint(double x, double y, Map map)
{
    // The map overwrites this point with its result, so the script's own x and y are only read
    // here. The rounding applies to the input alone; the result is returned as the map left it.
    Point2d point = {singlePrecision(x), singlePrecision(y)};
    const bool ok = map(&point);
    // The coordinates are returned even when the map reports false, so a script has to look at the
    // first value before it uses the other two.
    return {ok, point.x, point.y};
}

// Asks the interface whether that many more bytes may be kept, and throws with its reason if not;
// an empty reason means yes. Nothing is counted here, which is why keepScriptText counts in a step
// of its own. An object without an interface has no bound to meet and passes. The message begins
// with SetAttribute whichever way the text came, so a refused write to the property id also reads
// SetAttribute (id).
void refuseScriptText(const ZObject& o, const std::string& name, size_t bytes)
{
    if (const Zoom* zoom = o.GetZoom()) {
        const std::string refusal = zoom->RefuseScriptAttributeText(bytes);
        if (!refusal.empty())
            throw kvlua::Error("SetAttribute (" + name + "): " + refusal);
    }
}

// The handler's texts and its compiled code stay with the object: refused before the work of
// compiling when the texts alone would pass the bound, and not kept when all of it does.
bool setScriptEventHandler(ZObject& o, const std::string& name, const std::string& language, const std::string& file,
                           const std::string& function, const std::string& code)
{
    const Zoom* zoom = o.GetZoom();
    // Used twice below with different byte counts. The empty string stands for no refusal, and it
    // is also the answer when the object has no interface.
    const auto refuse = [&](size_t bytes) {
        std::string refusal = zoom ? zoom->RefuseScriptAttributeText(bytes) : std::string();
        if (!refusal.empty())
            throw kvlua::Error("SetEventHandler (" + name + "): " + refusal);
    };
    // The first check covers the handler's name, file, function and code, which are known before
    // anything is compiled. The language name is not part of the sum. A throw here leaves the
    // object's handlers as they were.
    refuse(name.size() + file.size() + function.size() + code.size());
    // False means the handler was not set. It is passed on to the script as a plain result, and
    // nothing is counted for it.
    if (!o.SetEventHandler(name, language, file, function, code))
        return false;
    // Has to come before the second check: that one asks with 0 further bytes, so it can only
    // judge a total that already includes the new handler.
    o.CountScriptHandler(name);
    try {
        refuse(0);
    } catch (...) {
        // Takes the handler off again before the error goes on to the script, so a refused handler
        // does not stay on the object and react to events. The bare throw passes on the same
        // error.
        o.RemoveEventHandler(name);
        throw;
    }
    return true;
}

// Attributes that scripts read and write as their document text, in registration order.
const char* const kAnchorProperties[] = {
    "anchorsRelativeWidth",  "anchorsRelativeHeight",         "anchorsTop",
    "anchorsBottom",     "anchorsLeft",           "anchorsRight",                  "anchorsHorizontalCenter",
    "anchorsVerticalCenter", "anchorsBaseline",
};
// A list apart from the anchors above, because registerProperties puts the two boolean attributes
// anchorsFillFlag and anchorsCenterInFlag between them.
const char* const kMarginProperties[] = {"anchorsMargins",      "anchorsTopMargin",
                                         "anchorsBottomMargin", "anchorsLeftMargin",
                                         "anchorsRightMargin",  "anchorsHorizontalCenterOffset",
                                         "anchorsVerticalCenterOffset"};

// Both lambdas keep the pointer, not a copy of the name, so the name must outlive the Lua class.
// String literals and the two tables above do. Writing goes through setScriptAttribute and so can
// fail with the bound's error, while reading returns the attribute's text.
void addAttributeProperty(kvlua::Class<ZObject>& cls, const char* name)
{
    cls.property(name, [name](ZObject& o) { return o.GetAttribute(name); },
                 [name](ZObject& o, const std::string& text) { setScriptAttribute(o, name, text); });
}

// Gives scripts a real boolean for an attribute kept as text. Reading ignores case, so both true
// and TRUE read as true, while any other text, such as 1 or yes, reads as false. Writing stores
// one of two fixed words of at most five letters, and calls SetAttribute directly without the
// check on script text.
void addBooleanAttributeProperty(kvlua::Class<ZObject>& cls, const char* name)
{
    cls.property(name, [name](ZObject& o) { return strcasecmp(o.GetAttribute(name).c_str(), "TRUE") == 0; },
                 [name](ZObject& o, bool on) { o.SetAttribute(name, on ? "TRUE" : "FALSE"); });
}

// Methods whose C++ signature suits scripts are bound as they are. A lambda stands where arguments
// may be left out, where their order differs, or where a check has to run first. Deserialized must
// keep its name, because the chunk that restores the object environments calls it on each object
// it finds.
void registerMethods(kvlua::Class<ZObject>& cls)
{
    cls.metamethod("__tostring", [](const ZObject& o) { return textForm(o); })
        .method("Deserialized", &ZObject::Deserialized)
        .method("Update", [](ZObject& o) { o.Update(true, true); })
        .method("UpdateSelf", [](ZObject& o, optional<bool> withHandlers) { o.UpdateSelf(withHandlers.value_or(true)); })
        .method("SetEventHandler",
                [](ZObject& o, const std::string& name, TextArgument language, TextArgument file, TextArgument function,
                   TextArgument code) { return setScriptEventHandler(o, name, language.text, file.text, function.text, code.text); })
        .method("RemoveEventHandler", &ZObject::RemoveEventHandler)
        .method("SendEvent",
                [](ZObject& o, const std::string& name, optional<std::string> mode, optional<uint32_t> mask,
                   optional<LuaRef> kwargs) {
                    // With only a name given, the event goes out as UNICAST with mask 0 and no
                    // keyword arguments. An unknown mode or a bad table throws before the event is
                    // sent, as both are converted while the arguments are built. C++ does not fix
                    // which of the two is converted first, so with both wrong either error may be
                    // the one reported.
                    return o.SendEventKwargs(name, scriptDispatchMode(mode.value_or("UNICAST")), mask.value_or(0),
                                             scriptKwargs(o.GetZoom(), kwargs ? &*kwargs : nullptr));
                })
        .method("PostEvent",
                [](ZObject& o, const std::string& name, optional<std::string> mode, optional<uint32_t> mask,
                   optional<double> delay, optional<LuaRef> kwargs) {
                    // The delay stands before the keyword table, so the table is the fifth
                    // argument here but the fourth in SendEvent. The pointer handed on refers to
                    // this lambda's own parameter and is good only during the call.
                    postScriptEvent(o, name, mode.value_or("UNICAST"), mask.value_or(0), delay.value_or(0),
                                    kwargs ? &*kwargs : nullptr);
                })
        .method("GetAttribute", &ZObject::GetAttribute)
        .method("SetAttribute", setScriptAttribute)
        .method("IsAttribute", &ZObject::IsAttribute)
        .method("IsActiveInHierarchy", &ZObject::IsActiveInHierarchy)
        .method("IsVisibleInHierarchy", &ZObject::IsVisibleInHierarchy)
        .method("IsCollidableInHierarchy", &ZObject::IsCollidableInHierarchy)
        .method("IsEnabledInHierarchy", &ZObject::IsEnabledInHierarchy)
        .method("IsStatusConfirmedInHierarchy", &ZObject::IsStatusConfirmedInHierarchy)
        .method("IsPointInside", [](ZObject& o, double x, double y, bool useCollider,
                                    bool useClip) { return o.IsPointInside(useCollider, useClip, x, y); })
        .method("IsTouching", [](ZObject& o, ZObject& other, bool useCollider) { return o.IsTouching(other, useCollider); })
        .method("IsCenterInRadius", &ZObject::IsCenterInRadius)
        .method("IsRayTouching",
                [](ZObject& o, double x, double y, double angle, double length, bool useCollider) {
                    // Scripts give the ray first and the option last, while ZObject takes the
                    // option first. A mixed-up order would still compile, because bool and double
                    // convert to each other.
                    return o.IsRayTouching(useCollider, x, y, angle, length);
                })
        .method("SetKeyboardFocus",
                [](ZObject& o, bool take) {
                    // An object without an interface ignores the call. Giving up the focus also
                    // names the object, so the interface knows which one lets go.
                    if (Zoom* zoom = o.GetZoom())
                        take ? zoom->SetKeyboardFocus(&o) : zoom->DropKeyboardFocus(&o);
                })
        .method("NotifyUpdate", &ZObject::NotifyUpdate)
        .method("NotifyUpdateSelf", &ZObject::NotifyUpdateSelf);
}

// Finders for a single object return what ZObject returns; those for many go through listOf. Mask
// and depth may be left out in every finder and are then passed as 0. The two forms of a search
// should keep the same defaults, or the single and the list form would look at different objects
// for the same script arguments.
void registerFinders(kvlua::Class<ZObject>& cls)
{
    using Mask = optional<uint32_t>;
    using Depth = optional<int>;
    cls.method("FindByTag", [](ZObject& o, const std::string& tag, Mask mask,
                               Depth depth) { return o.FindByTag(tag, mask.value_or(0), depth.value_or(0)); })
        .method("FindAllByTag",
                [](ZObject& o, const std::string& tag, Mask mask, Depth depth) {
                    return listOf([&](auto& l) { o.FindAllByTag(l, tag, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindById", [](ZObject& o, const std::string& id, Mask mask,
                               Depth depth) { return o.FindById(id, mask.value_or(0), depth.value_or(0)); })
        .method("FindAllById",
                [](ZObject& o, const std::string& id, Mask mask, Depth depth) {
                    return listOf([&](auto& l) { o.FindAllById(l, id, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindByAttribute",
                [](ZObject& o, const std::string& name, const std::string& value, Mask mask, Depth depth) {
                    return o.FindByAttribute(name, value, mask.value_or(0), depth.value_or(0));
                })
        .method("FindAllByAttribute",
                [](ZObject& o, const std::string& name, const std::string& value, Mask mask, Depth depth) {
                    return listOf(
                        [&](auto& l) { o.FindAllByAttribute(l, name, value, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindBySerialNumber", [](ZObject& o, uint32_t n, Mask mask,
                                         Depth depth) { return o.FindBySerialNumber(n, mask.value_or(0), depth.value_or(0)); })
        .method("FindByPointInside",
                [](ZObject& o, double x, double y, optional<bool> collider, optional<bool> clip, Mask mask, Depth depth) {
                    // ZObject takes the options before the point and scripts give them after it,
                    // so that they can be left out. FindByPointInside(10, 20) in a script becomes
                    // FindByPointInside(true, true, 0, 0, 10, 20) here. Unlike in IsPointInside,
                    // collider and clip are optional and default to true.
                    return o.FindByPointInside(collider.value_or(true), clip.value_or(true), mask.value_or(0),
                                               depth.value_or(0), x, y);
                })
        .method("FindAllByPointInside",
                [](ZObject& o, double x, double y, optional<bool> collider, optional<bool> clip, Mask mask, Depth depth) {
                    return listOf([&](auto& l) {
                        o.FindAllByPointInside(l, collider.value_or(true), clip.value_or(true), mask.value_or(0),
                                               depth.value_or(0), x, y);
                    });
                })
        .method("FindByTouching",
                [](ZObject& o, ZObject& other, optional<bool> collider, Mask mask, Depth depth) {
                    // The other object is taken by reference and must be given; only the collider
                    // option, the mask and the depth have defaults.
                    return o.FindByTouching(other, collider.value_or(true), mask.value_or(0), depth.value_or(0));
                })
        .method("FindAllByTouching",
                [](ZObject& o, ZObject& other, optional<bool> collider, Mask mask, Depth depth) {
                    return listOf([&](auto& l) {
                        o.FindAllByTouching(l, other, collider.value_or(true), mask.value_or(0), depth.value_or(0));
                    });
                })
        .method("FindByCenterInRadius",
                [](ZObject& o, double x, double y, double radius, Mask mask, Depth depth) {
                    // Mask and depth move to the front: FindByCenterInRadius(5, 6, 30) in a script
                    // calls this with 0, 0, 5, 6, 30. All five are numbers, so the compiler would
                    // not notice two of them swapped.
                    return o.FindByCenterInRadius(mask.value_or(0), depth.value_or(0), x, y, radius);
                })
        .method("FindAllByCenterInRadius",
                [](ZObject& o, double x, double y, double radius, Mask mask, Depth depth) {
                    return listOf([&](auto& l) {
                        o.FindAllByCenterInRadius(l, mask.value_or(0), depth.value_or(0), x, y, radius);
                    });
                })
        .method("FindByRaycast",
                [](ZObject& o, double x, double y, double angle, double length, optional<bool> collider, Mask mask,
                   Depth depth) {
                    // Here too the options go first: a script's FindByRaycast(1, 2, 90, 50)
                    // arrives as true, 0, 0, 1, 2, 90, 50. The angle is passed on unchanged,
                    // without any conversion of units.
                    return o.FindByRaycast(collider.value_or(true), mask.value_or(0), depth.value_or(0), x, y, angle,
                                           length);
                })
        .method("FindAllByRaycast",
                [](ZObject& o, double x, double y, double angle, double length, optional<bool> collider, Mask mask,
                   Depth depth) {
                    return listOf([&](auto& l) {
                        o.FindAllByRaycast(l, collider.value_or(true), mask.value_or(0), depth.value_or(0), x, y,
                                           angle, length);
                    });
                })
        .method("FindAllByEventHandler",
                [](ZObject& o, const std::string& name, Mask mask, Depth depth) {
                    return listOf(
                        [&](auto& l) { o.FindAllByEventHandler(l, name, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindAll",
                [](ZObject& o, Mask mask, Depth depth) {
                    return listOf([&](auto& l) { o.FindAll(l, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindAllChildren",
                [](ZObject& o, Mask mask, Depth depth) {
                    return listOf([&](auto& l) { o.FindAllChildren(l, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindAllParents",
                [](ZObject& o, Mask mask, Depth depth) {
                    return listOf([&](auto& l) { o.FindAllParents(l, mask.value_or(0), depth.value_or(0)); });
                })
        .method("GetChildrenRectLeft", [](ZObject& o) { return o.childrenRect.left; })
        .method("GetChildrenRectTop", [](ZObject& o) { return o.childrenRect.top; })
        .method("GetChildrenRectRight", [](ZObject& o) { return o.childrenRect.right; })
        .method("GetChildrenRectBottom", [](ZObject& o) { return o.childrenRect.bottom; });
}

// Each mapping returns three values through mapPoint: whether it worked, then x and y. The inner
// lambdas capture by reference, which holds because mapPoint calls them before it returns. The two
// that involve another object take it as a pointer and hand it on as it is.
void registerMappings(kvlua::Class<ZObject>& cls)
{
    cls.method("MapToWorld",
               [](ZObject& o, double x, double y) { return mapPoint(x, y, [&](Point2d* p) { return o.MapToWorld(p); }); })
        .method("MapFromWorld",
                [](ZObject& o, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapFromWorld(p); });
                })
        .method("MapToScreen",
                [](ZObject& o, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapToScreen(p); });
                })
        .method("MapFromScreen",
                [](ZObject& o, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapFromScreen(p); });
                })
        .method("MapToParent",
                [](ZObject& o, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapToParent(p); });
                })
        .method("MapFromParent",
                [](ZObject& o, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapFromParent(p); });
                })
        .method("MapToObject",
                [](ZObject& o, ZObject* other, double x, double y) {
                    return mapPoint(x, y, [&](Point2d* p) { return o.MapToObject(other, p); });
                })
        .method("MapFromObject", [](ZObject& o, ZObject* other, double x, double y) {
            return mapPoint(x, y, [&](Point2d* p) { return o.MapFromObject(other, p); });
        });
}

// The size properties come in pairs that read differently. With implicitWidth 80 and no explicit
// width, width reads 80 and explicitWidth reads 0. Setting width to 50 also raises
// explicitWidthFlag, and then both read 50. Clearing the flag brings width back to 80 and
// explicitWidth to 0, though the stored 50 remains and returns if the flag is raised again. x and
// y have no implicit value and read 0 while their flag is down.
void registerProperties(kvlua::Class<ZObject>& cls)
{
    // The children list is built here with false as its second member, where listOf leaves that
    // member at its default. Among the properties that follow, data and id are written through
    // setScriptAttribute and so are held to the bound on text, while the active, visible,
    // collidable and enabled flags go through their setters rather than straight to a field.
    cls.readonly("parent", [](ZObject& o) { return o.GetParent(); })
        .readonly("children", [](ZObject& o) { return ZObjectList{o.GetChildren(), false}; })
        .property("data", [](ZObject& o) { return o.GetData(); },
                  [](ZObject& o, const std::string& text) { setScriptAttribute(o, "data", text); })
        .readonly("tag", [](ZObject& o) { return o.GetTag(); })
        .readonly("serialNumber", [](ZObject& o) { return o.GetSerialNumber(); })
        .property("id", [](ZObject& o) { return o.GetAttribute("id"); },
                  [](ZObject& o, const std::string& id) { setScriptAttribute(o, "id", id); })
        .property("activeFlag", [](ZObject& o) { return o.GetActiveFlag(); },
                  [](ZObject& o, bool on) { o.SetActiveFlag(on); })
        .property("visibleFlag", [](ZObject& o) { return o.GetVisibleFlag(); },
                  [](ZObject& o, bool on) { o.SetVisibleFlag(on); })
        .property("collidableFlag", [](ZObject& o) { return o.GetCollidableFlag(); },
                  [](ZObject& o, bool on) { o.SetCollidableFlag(on); })
        .property("enabledFlag", [](ZObject& o) { return o.GetEnabledFlag(); },
                  [](ZObject& o, bool on) { o.SetEnabledFlag(on); })
        .readonly("focusFlag", [](ZObject& o) { return o.GetFocusFlag(); })
        .property("x", [](ZObject& o) { return o.explicitXFlag ? o.explicitX : 0.0; },
                  [](ZObject& o, double v) { o.explicitXFlag = true, o.explicitX = v; })
        .property("y", [](ZObject& o) { return o.explicitYFlag ? o.explicitY : 0.0; },
                  [](ZObject& o, double v) { o.explicitYFlag = true, o.explicitY = v; })
        .property("width", [](ZObject& o) { return o.explicitWidthFlag ? o.explicitWidth : o.implicitWidth; },
                  [](ZObject& o, double v) { o.explicitWidthFlag = true, o.explicitWidth = v; })
        .property("height", [](ZObject& o) { return o.explicitHeightFlag ? o.explicitHeight : o.implicitHeight; },
                  [](ZObject& o, double v) { o.explicitHeightFlag = true, o.explicitHeight = v; })
        .readonly("renderX", &ZObject::renderX)
        .readonly("renderY", &ZObject::renderY)
        .readonly("renderWidth", &ZObject::renderWidth)
        .readonly("renderHeight", &ZObject::renderHeight)
        .property("explicitXFlag", &ZObject::explicitXFlag)
        .property("explicitYFlag", &ZObject::explicitYFlag)
        .property("explicitWidthFlag", &ZObject::explicitWidthFlag)
        .property("explicitHeightFlag", &ZObject::explicitHeightFlag)
        .property("explicitX", [](ZObject& o) { return o.explicitXFlag ? o.explicitX : 0.0; },
                  [](ZObject& o, double v) { o.explicitXFlag = true, o.explicitX = v; })
        .property("explicitY", [](ZObject& o) { return o.explicitYFlag ? o.explicitY : 0.0; },
                  [](ZObject& o, double v) { o.explicitYFlag = true, o.explicitY = v; })
        .property("explicitWidth", [](ZObject& o) { return o.explicitWidthFlag ? o.explicitWidth : 0.0; },
                  [](ZObject& o, double v) { o.explicitWidthFlag = true, o.explicitWidth = v; })
        .property("explicitHeight", [](ZObject& o) { return o.explicitHeightFlag ? o.explicitHeight : 0.0; },
                  [](ZObject& o, double v) { o.explicitHeightFlag = true, o.explicitHeight = v; })
        .property("baseline", &ZObject::baseline)
        .property("implicitWidth", &ZObject::implicitWidth)
        .property("implicitHeight", &ZObject::implicitHeight)
        .property("overrideImplicitDimensionsFlag", &ZObject::overrideImplicitDimensionsFlag)
        .readonly("overrideImplicitWidth", &ZObject::overrideImplicitWidth)
        .readonly("overrideImplicitHeight", &ZObject::overrideImplicitHeight)
        .property("zOrder", &ZObject::zOrder)
        .property("r", &ZObject::r)
        .property("g", &ZObject::g)
        .property("b", &ZObject::b)
        .property("a", &ZObject::a);
    // The helpers take the class and return nothing, so the chain stops at each of them and starts
    // again afterwards. That keeps the properties in their registration order.
    addAttributeProperty(cls, "transformOrigin");
    cls.property("scaleX", &ZObject::scaleX)
        .property("scaleY", &ZObject::scaleY)
        .property("rotation", &ZObject::rotation)
        .property("translateX", &ZObject::translateX)
        .property("translateY", &ZObject::translateY);
    for (const char* name : kAnchorProperties)
        addAttributeProperty(cls, name);
    addBooleanAttributeProperty(cls, "anchorsFillFlag");
    addBooleanAttributeProperty(cls, "anchorsCenterInFlag");
    for (const char* name : kMarginProperties)
        addAttributeProperty(cls, name);
    cls.property("clipFlag", &ZObject::clipFlag);
    addAttributeProperty(cls, "colliderType");
    cls.property("colliderPolygonCurveTolerance", &ZObject::colliderPolygonCurveTolerance);
    addAttributeProperty(cls, "colliderPolygon");
    cls.property("colliderCircleRadius", &ZObject::colliderCircleRadius)
        .property("colliderBoxWidth", &ZObject::colliderBoxWidth)
        .property("colliderBoxHeight", &ZObject::colliderBoxHeight)
        .property("ignoreLayoutFlag", &ZObject::ignoreLayoutFlag);
}

} // namespace

void setScriptAttribute(ZObject& o, const std::string& name, const std::string& text)
{
    // Name and text both count, so setting id to door asks for 6 bytes. The check comes first
    // because it throws: a refused text leaves the attribute with its old value.
    refuseScriptText(o, name, name.size() + text.size());
    o.SetScriptAttribute(name, text);
}

void keepScriptText(ZObject& o, const std::string& name, size_t bytes)
{
    // The parameter is the size of the text alone, and the name is added here: 100 bytes kept
    // under the name text make 104. The caller should store its text only after this returns,
    // since a refusal throws before anything is counted.
    refuseScriptText(o, name, name.size() + bytes);
    o.CountScriptText(name, name.size() + bytes);
}

void postScriptEvent(ZObject& from, const std::string& name, const std::string& mode, uint32_t mask, double delay,
                     const kvlua::LuaRef* kwargs)
{
    Zoom* zoom = from.GetZoom();
    // Without an interface the event is dropped silently, and neither the mode nor the table is
    // looked at.
    if (!zoom)
        return;
    // A refusal is held back rather than thrown at once. The table is still converted, so an error
    // in the keyword arguments is reported ahead of the refusal.
    std::string refusal = zoom->RefuseScriptPost();
    const Kwargs values = scriptKwargs(zoom, kwargs);
    // The size of the queued text can be known only after the conversion, as it covers the event's
    // name and the converted values. It is asked for only if the post itself was not refused, so
    // the first reason is the one the script sees.
    if (refusal.empty())
        refusal = zoom->RefuseScriptQueuedText(Zoom::TextBytes(name, values));
    if (!refusal.empty())
        throw kvlua::Error("PostEvent: " + refusal);
    // The mode's name is turned into a value only here, so an unknown mode is reported after the
    // other errors, but still before anything is queued.
    from.PostEventKwargs(name, scriptDispatchMode(mode), mask, values, delay);
}

DispatchMode scriptDispatchMode(const std::string& name)
{
    // Left unset on purpose of the lookup, which fills it; it is read only after the lookup has
    // returned true.
    DispatchMode mode;
    if (!dispatchModeFromName(name, &mode))
        throw kvlua::Error("unknown dispatch mode '" + name + "'");
    return mode;
}

// Converts a script's table of keyword arguments for an event. A table left out, an unset
// reference or a missing interface all give empty arguments rather than an error, so callers may
// pass a null pointer.
Kwargs scriptKwargs(Zoom* zoom, const kvlua::LuaRef* table)
{
    Kwargs kwargs;
    if (!table || !table->IsSet() || !zoom)
        return kwargs;
    lua_State* L = table->State();
    // Puts the table on top of the stack, where the index -1 in the conversion below finds it.
    table->Push(L);
    std::string error;
    const bool ok = zoom->Lua_ConvertTableObjectToOrderedKwargs(kwargs, -1, &error);
    // Popped before the result is examined, so the stack is level again both on success and when
    // the error is thrown.
    lua_pop(L, 1);
    if (!ok)
        throw kvlua::Error("keyword arguments: " + error);
    return kwargs;
}

void registerZObjectScripting(lua_State* L)
{
    // One class object is handed through the four groups below, so they all add to the same Lua
    // class.
    kvlua::Class<ZObject> cls(L, "ZObject");
    registerMethods(cls);
    registerFinders(cls);
    registerMappings(cls);
    registerProperties(cls);
}

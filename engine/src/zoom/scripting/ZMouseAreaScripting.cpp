/*
 * Makes a mouse area available to Lua in three ways. Plain fields are bound by member pointer,
 * button sets and the drag axis are exchanged as attribute texts, and single buttons are tested or
 * switched as bits of a mask. What the area reports about the pointer, such as position, press and
 * active drag, can be read but not assigned.
 */
#include "zoom/widgets/ZMouseArea.h"
#include "zoom/widgets/widgetAttributes.h"
#include "widgetScripting.h"
#include "zobjectScripting.h"

#include "lua/LuaClass.h"

namespace {

using Bound = ZMouseArea::Bound;

// The flag and the value of one drag bound: the value reads 0 while the bound is removed, and
// writing it sets the bound.
template <Bound ZMouseArea::*B>
void bindBound(kvlua::Class<ZMouseArea>& cls, const char* flagName, const char* valueName)
{
    // Writing the flag leaves the stored value alone. With a bound of 40, clearing the flag makes
    // the value read 0, and setting the flag again brings back 40. Writing a value replaces both
    // parts, so it also switches a removed bound on.
    cls.property(flagName, [](ZMouseArea& o) { return (o.*B).flag; }, [](ZMouseArea& o, bool on) { (o.*B).flag = on; })
        .property(valueName, [](ZMouseArea& o) { return (o.*B).flag ? (o.*B).value : 0.0; },
                  [](ZMouseArea& o, double value) { o.*B = {true, value}; });
}

} // namespace

void registerZMouseAreaScripting(lua_State* L)
{
    kvlua::Class<ZMouseArea> cls(L, "ZMouseArea");
    cls.base<ZObject>()
        .method("GetAcceptedButton",
                [](ZMouseArea& o, const std::string& name) { return (o.acceptedButtons & pointerButtonBit(name)) != 0; })
        .method("SetAcceptedButton",
                [](ZMouseArea& o, const std::string& name, bool on) {
                    // Changes one button and leaves the others: with mask 5, switching off bit 4
                    // gives 1, and switching it on again gives 5. Repeating a call changes
                    // nothing.
                    const uint32_t bit = pointerButtonBit(name);
                    o.acceptedButtons = on ? o.acceptedButtons | bit : o.acceptedButtons & ~bit;
                })
        .method("GetPressedButton",
                [](ZMouseArea& o, const std::string& name) { return (o.pressedButtons & pointerButtonBit(name)) != 0; })
        .property("acceptedButtons", [](ZMouseArea& o) { return o.GetAttribute("acceptedButtons"); },
                  [](ZMouseArea& o, const std::string& text) { setScriptAttribute(o, "acceptedButtons", text); })
        .readonly("containsMouseFlag", &ZMouseArea::containsMouseFlag)
        .readonly("containsPressFlag", &ZMouseArea::containsPressFlag)
        .property("dragFlag", &ZMouseArea::dragFlag)
        .property("dragTargetParentFlag", &ZMouseArea::dragTargetParentFlag)
        .readonly("dragActiveFlag", &ZMouseArea::dragActiveFlag)
        .property("dragAxis", [](ZMouseArea& o) { return o.GetAttribute("dragAxis"); },
                  [](ZMouseArea& o, const std::string& text) { setScriptAttribute(o, "dragAxis", text); });
    // The bound is a template argument, so the accessors made for it need no captures and the four
    // bounds share one piece of code.
    bindBound<&ZMouseArea::dragMinimumX>(cls, "dragMinimumXFlag", "dragMinimumX");
    bindBound<&ZMouseArea::dragMaximumX>(cls, "dragMaximumXFlag", "dragMaximumX");
    bindBound<&ZMouseArea::dragMinimumY>(cls, "dragMinimumYFlag", "dragMinimumY");
    bindBound<&ZMouseArea::dragMaximumY>(cls, "dragMaximumYFlag", "dragMaximumY");
    cls.property("dragThreshold", &ZMouseArea::dragThreshold)
        .property("hoverEnabledFlag", &ZMouseArea::hoverEnabledFlag)
        .readonly("mouseX", &ZMouseArea::mouseX)
        .readonly("mouseY", &ZMouseArea::mouseY)
        .readonly("pressedButtons", [](ZMouseArea& o) { return o.GetAttribute("pressedButtons"); })
        .readonly("pressedFlag", &ZMouseArea::pressedFlag)
        .property("useParentForInputFlag", &ZMouseArea::useParentForInputFlag);
}

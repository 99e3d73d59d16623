// Class hierarchies as the scripted interface uses them: overriding, objects pushed through
// base pointers, multiple inheritance, and fields scripts keep on objects.
#include "lua/LuaClass.h"

#include "luaRun.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lualib.h>

#include <memory>
#include <string>

namespace {

// Describe is deliberately not virtual here: which version a script reaches depends on the classes
// registered with Lua, not on C++ dispatch.
struct Node {
    // Makes the class polymorphic. Without a virtual function, C++ could not tell an object's real
    // class from a Node pointer, and the tests that push through a base pointer depend on that.
    virtual ~Node() = default;
    std::string Describe() const { return "node"; }
    std::string DescribeWith(int n) const { return "node " + std::to_string(n); }
    int id = 1;
    // Derived classes inherit this one handle, so an object has the same script identity whichever
    // of its types it is pushed as.
    kvlua::ScriptHandle scriptHandle;
};

// Its Describe hides the one in Node rather than overriding it, so a call through a Node reference
// in C++ would still answer "node".
struct Button : Node {
    std::string Describe() const { return "button"; }
    int clicks = 0;
};

// Registered nowhere: objects of it reach scripts as the nearest class they are pushed as.
struct FancyButton : Button {};

// The handle's holder is not the first base, so it does not lie at the object's address.
struct Padding {
    virtual ~Padding() = default;
    // Known values, so that a write through a wrongly adjusted pointer shows up as a changed
    // element.
    double padding[4] = {9, 9, 9, 9};
};
// With Padding first, a Node pointer to a Panel differs from the Panel pointer. The binding has to
// adjust the address for each member it reaches, and a plain reinterpretation would read padding
// as id or width.
struct Panel : Padding, Node {
    int width = 640;
};

class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Node has to be registered before the classes that name it as their base. The two
        // Describe entries share one name and are told apart by their arguments.
        kvlua::Class<Node>(L, "Node")
            .scriptFields()
            .readonly("id", &Node::id)
            .method("Describe", &Node::Describe)
            .method("Describe", &Node::DescribeWith);
        kvlua::Class<Button>(L, "Button").base<Node>().property("clicks", &Button::clicks).method("Describe",
                                                                                                   &Button::Describe);
        kvlua::Class<Panel>(L, "Panel").base<Node>().property("width", &Panel::width);
        kvlua::def(L, "nodeId", [](const Node& n) { return n.id; });
        kvlua::def(L, "panelWidth", [](const Panel& p) { return p.width; });
    }
    void TearDown() override { lua_close(L); }

    std::string Run(const char* code) { return runLua(L, code); }
    std::string Text(const char* expression) { return luaText(L, expression); }
    // What a finder that returns a base pointer hands to scripts.
    void SetGlobal(const char* name, const Node* node)
    {
        // The static type is Node whatever the object is, so finding the more derived class is
        // left to the push.
        kvlua::Stack<Node*>::Push(L, node);
        lua_setglobal(L, name);
    }
    template <class T>
    void SetGlobalAs(const char* name, const T* object)
    {
        // Here the caller names the type, which tells the binding something it may not be able to
        // work out from a Node pointer.
        kvlua::Stack<T*>::Push(L, object);
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
};

TEST_F(HierarchyTest, ASubclassOwnMethodOverridesItsParents)
{
    Node node;
    Button button;
    SetGlobal("node", &node);
    SetGlobal("button", &button);
    EXPECT_EQ(Text("button:Describe()"), "button");
    EXPECT_EQ(Text("node:Describe()"), "node") << "the override does not leak into the parent";
    // The argument does not fit Button's own Describe, so the call falls through to the form taken
    // a number in Node.
    EXPECT_EQ(Text("button:Describe(2)"), "node 2") << "the parent's other forms stay reachable";
    EXPECT_EQ(Text("button.id"), "1");
}

TEST_F(HierarchyTest, AnObjectPushedThroughABasePointerIsItsRealClass)
{
    Button button;
    button.clicks = 3;
    SetGlobal("found", &button);
    EXPECT_EQ(Text("found.clicks"), "3");
    EXPECT_EQ(Text("found:Describe()"), "button");
    SetGlobalAs<Button>("direct", &button);
    // Pushing the same object by two routes gives one userdata, not two equal ones, so scripts can
    // compare objects or use them as table keys.
    EXPECT_EQ(Text("rawequal(found, direct)"), "true");
}

TEST_F(HierarchyTest, AnObjectOfAnUnboundClassGainsItsBoundClassInPlace)
{
    FancyButton fancy;
    SetGlobal("asNode", &fancy);
    // FancyButton is not registered, so all the binding has to go by is the Node it was pushed as.
    // The read gives nil instead of an error because Node allows script fields.
    EXPECT_EQ(Text("asNode.clicks"), "nil") << "nothing registered says it is a Button yet";
    SetGlobalAs<Button>("asButton", &fancy);
    // The existing userdata is upgraded rather than replaced, so a variable set before the second
    // push gains clicks too.
    EXPECT_EQ(Text("rawequal(asNode, asButton)"), "true");
    EXPECT_EQ(Text("asNode.clicks"), "0");
    SetGlobal("again", &fancy);
    EXPECT_EQ(Text("rawequal(again, asButton)"), "true") << "pushing as the base does not narrow it back";
}

TEST_F(HierarchyTest, MultipleInheritanceReadsEveryPartAtItsOwnAddress)
{
    // Held by pointer so that the object can be destroyed below while Lua still has its userdata.
    auto panel = std::make_unique<Panel>();
    panel->id = 42;
    SetGlobal("panel", panel.get());
    EXPECT_EQ(Text("panel.width"), "640");
    EXPECT_EQ(Text("panel.id"), "42");
    EXPECT_EQ(Text("nodeId(panel)"), "42");
    EXPECT_EQ(Text("panelWidth(panel)"), "640");
    ASSERT_EQ(Run("panel.width = 800"), "");
    EXPECT_EQ(panel->width, 800);
    EXPECT_EQ(panel->padding[0], 9) << "the write landed in the panel, not over its other base";
    panel.reset();
    // The userdata outlives the panel, and using it must end in a script error instead of a read
    // from freed memory.
    EXPECT_NE(Run("return panel.width").find("no longer exists"), std::string::npos);
}

TEST_F(HierarchyTest, ScriptFieldsLiveAsLongAsTheObject)
{
    auto button = std::make_unique<Button>();
    SetGlobal("b", button.get());
    ASSERT_EQ(Run("b.onClick = function(self) self.clicks = self.clicks + 1 end b.label = 'OK'"), "");
    ASSERT_EQ(Run("b:onClick()"), "");
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(Text("b.label"), "OK");
    EXPECT_EQ(Text("b.missing"), "nil");

    // Drops the only userdata of the button while the C++ object lives on. Two collections are run
    // because Lua frees an object with a finalizer only in the cycle after the finalizer has run.
    ASSERT_EQ(Run("b = nil collectgarbage() collectgarbage()"), "");
    SetGlobal("again", button.get());
    EXPECT_EQ(Text("again.label"), "OK") << "a new userdata of the same object keeps its fields";
    ASSERT_EQ(Run("again.label = nil"), "");
    EXPECT_EQ(Text("again.label"), "nil");

    // Properties are looked up before script fields. If the assignment made a field instead, the
    // script would read 5 back while the C++ member stayed at 1.
    ASSERT_EQ(Run("again.clicks = 5"), "");
    EXPECT_EQ(button->clicks, 5) << "a property name still reaches the property";
    EXPECT_NE(Run("again.id = 3").find("read-only"), std::string::npos);

    ASSERT_EQ(Run("again.label = 'gone'"), "");
    button.reset();
    EXPECT_NE(Run("return again.label").find("no longer exists"), std::string::npos);
    // A new object may get the slot of the dead one, and it must not find the label left there.
    Button next; // may take the freed slot
    SetGlobal("next", &next);
    EXPECT_EQ(Text("next.label"), "nil");
}

TEST_F(HierarchyTest, ARenewedObjectStartsWithoutFields)
{
    Node node;
    SetGlobal("n", &node);
    ASSERT_EQ(Run("n.tag = 1"), "");
    // The object and its address stay the same, but a renewed handle counts as a new object, so
    // the field set before it is gone.
    node.scriptHandle.Renew();
    SetGlobal("n", &node);
    EXPECT_EQ(Text("n.tag"), "nil");
}

TEST_F(HierarchyTest, FieldsOfDeadObjectsDoNotPileUp)
{
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    // Each call leaves a table attached to a Node that dies when the lambda returns, so only the
    // binding could still be holding on to it.
    auto fieldOnANewObject = [this] {
        Node node;
        SetGlobal("n", &node);
        ASSERT_EQ(Run("n.payload = {1, 2, 3, 4, 5, 6, 7, 8} n = nil"), "");
    };
    // Lets tables that grow once reach their size before the first reading, so that the difference
    // shows only what builds up.
    for (int i = 0; i < 200; ++i)
        fieldOnANewObject();
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    int before = lua_gc(L, LUA_GCCOUNT, 0);
    for (int i = 0; i < 20000; ++i)
        fieldOnANewObject();
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    // The count is in kilobytes. 256 of them spread over 20000 objects is about 13 bytes each, far
    // less than one table of eight numbers needs, so keeping the payloads would fail clearly.
    EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0) - before, 256) << "kilobytes kept for 20000 dead objects";
}

TEST_F(HierarchyTest, RegistrationMistakesAreRefused)
{
    EXPECT_THROW(kvlua::Class<Node>(L, "Node"), kvlua::Error);
    EXPECT_THROW(kvlua::Class<Node>(L, "OtherNode"), kvlua::Error);
    EXPECT_THROW(kvlua::Class<FancyButton>(L, "Button"), kvlua::Error) << "the name belongs to another class";
    // A class takes one base, and naming it a second time is refused too.
    EXPECT_THROW(kvlua::Class<FancyButton>(L, "Fancy").base<Button>().base<Button>(), kvlua::Error);
    EXPECT_EQ(Text("Node ~= nil and Button ~= nil"), "true");
}

TEST_F(HierarchyTest, AMetamethodIsInheritedUnlessTheSubclassDeclaresItsOwn)
{
    struct Leaf : Node {};
    struct Tagged : Node {};
    // A state of its own is needed because the fixture has already registered Node in L, and a
    // second registration there would throw.
    lua_State* S = luaL_newstate();
    luaL_openlibs(S);
    kvlua::Class<Node>(S, "Node").metamethod("__tostring", [](const Node& n) { return "node#" + std::to_string(n.id); });
    kvlua::Class<Leaf>(S, "Leaf").base<Node>();
    kvlua::Class<Tagged>(S, "Tagged").base<Node>().metamethod("__tostring", [](const Tagged&) {
        return std::string("tagged");
    });
    Node node;
    // Differs from the default of 1 that leaf keeps, so the two texts show which object the
    // inherited function was given.
    node.id = 7;
    Leaf leaf;
    Tagged tagged;
    kvlua::Stack<Node*>::Push(S, &node);
    lua_setglobal(S, "node");
    kvlua::Stack<Leaf*>::Push(S, &leaf);
    lua_setglobal(S, "leaf");
    kvlua::Stack<Tagged*>::Push(S, &tagged);
    lua_setglobal(S, "tagged");
    // luaText wraps the expression in tostring, and that is what calls the metamethod.
    EXPECT_EQ(luaText(S, "node"), "node#7");
    EXPECT_EQ(luaText(S, "leaf"), "node#1") << "inherited from the base";
    EXPECT_EQ(luaText(S, "tagged"), "tagged");
    EXPECT_EQ(luaText(S, "getmetatable(node)"), "protected") << "the metatable stays out of reach";

    EXPECT_THROW(kvlua::Class<Panel>(S, "Panel").metamethod("__index", [](const Panel&) { return 0; }), kvlua::Error)
        << "the binding layer serves __index itself";
    lua_close(S);
}

TEST_F(HierarchyTest, AClassWhoseBaseIsNotRegisteredIsRefused)
{
    struct Loose : Padding {};
    // The base must already be known to this state, so a hierarchy is registered from the top
    // down.
    EXPECT_THROW(kvlua::Class<Loose>(L, "Loose").base<Padding>(), kvlua::Error);
}

} // namespace

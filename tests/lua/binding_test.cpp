/*
 * Drives the C++ to Lua binding from the script side: small C++ types and functions are registered
 * in a Lua state, short chunks are run against them, and results or error texts are compared. The
 * fixture opens a state with the standard libraries, registers the shared types and functions
 * before each test and closes the state afterwards. Run returns an error message, or an empty
 * string on success, while Text gives an expression's value as text. The tests cover conversions,
 * overload choice, object lifetime, references and stack balance. Lifetime checks share one global
 * destructor counter, which has to be zeroed before the step being measured. The last two tests
 * open their own states.
 */
#include "lua/LuaClass.h"

#include "luaRun.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lualib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

struct Vec {
    int32_t x = 0;
    int32_t y = 0;
    int Sum() const { return x + y; }
};

// The fields have different C types, so each exercises its own conversion. The array in name has
// room for seven characters and the terminating zero.
struct Record {
    uint8_t small = 0;
    double real = 0;
    bool flag = false;
    std::string text;
    char name[8] = {};
    Vec pos;
    int id = 7;
};

struct Shape {
    virtual ~Shape() = default;
    int sides = 0;
    int Sides() const { return sides; }
};

// Registered without a constructor, so scripts get a Square only when C++ pushes one.
struct Square : Shape {
    Square() { sides = 4; }
    double size = 1;
    // Lets references held by Lua find out that the object was destroyed, or that its handle was
    // renewed while it lived on.
    kvlua::ScriptHandle scriptHandle;
};

// Shared by Guard and Counted, and never reset between tests, so a test sets it to 0 itself before
// counting.
int destroyed = 0;
struct Guard {
    ~Guard() { ++destroyed; }
};

int area(const Shape& s) { return s.Sides(); }
std::string describe(int n) { return "int " + std::to_string(n); }
std::string describeText(const char* s) { return std::string("text ") + s; }
std::string describeTwo(int a, int b) { return std::to_string(a + b); }
// The guard is a local with a destructor: the counter rises only if the exception really unwinds
// this frame.
void fail(int)
{
    Guard guard;
    throw std::runtime_error("bad thing");
}
int optionalSum(int a, std::optional<int> b) { return a + b.value_or(100); }
std::tuple<double, int, std::string> split3(double x) { return {x / 2, int(x), "n"}; }
// The state parameter comes from the binding, so the returned height counts just what the script
// passed.
int stackHeight(lua_State* L, int) { return lua_gettop(L); }

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        kvlua::Class<Vec>(L, "Vec").constructor<>().property("x", &Vec::x).property("y", &Vec::y).method("Sum", &Vec::Sum);
        kvlua::Class<Record>(L, "Record")
            .constructor<>()
            .property("small", &Record::small)
            .property("real", &Record::real)
            .property("flag", &Record::flag)
            .property("text", &Record::text)
            .property("name", &Record::name)
            .property("pos", &Record::pos)
            .readonly("id", &Record::id);
        kvlua::Class<Shape>(L, "Shape").property("sides", &Shape::sides).method("Sides", &Shape::Sides);
        kvlua::Class<Square>(L, "Square").base<Shape>().property("size", &Square::size);
        kvlua::def(L, "area", &area);
        // Three functions under one name form an overload set; the argument count and types pick
        // among them at the call.
        kvlua::def(L, "describe", &describe);
        kvlua::def(L, "describe", &describeText);
        kvlua::def(L, "describe", &describeTwo);
        kvlua::def(L, "fail", &fail);
        kvlua::def(L, "optionalSum", &optionalSum);
        kvlua::def(L, "split3", &split3);
        kvlua::def(L, "stackHeight", &stackHeight);
    }
    void TearDown() override { lua_close(L); }

    // "" on success, else the error message.
    std::string Run(const char* code) { return runLua(L, code); }
    std::string Text(const char* expression) { return luaText(L, expression); }
    // Pushes a pointer, so the C++ side keeps ownership. lua_setglobal pops the value, which
    // leaves the stack as it was.
    void SetGlobal(const char* name, Square& square)
    {
        kvlua::Stack<Square*>::Push(L, &square);
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
};

TEST_F(BindingTest, RecordFieldsKeepTheirCTypes)
{
    // Out-of-range numbers are clamped, not wrapped: 300 becomes 255, where wrapping would give
    // 44. The eleven characters for name are cut to seven.
    ASSERT_EQ(Run("r = Record() r.small = 300 r.real = 2.5 r.flag = true r.text = 'hi' r.name = 'abcdefghijk'"), "");
    EXPECT_EQ(Text("r.small"), "255");
    EXPECT_EQ(Text("r.real"), "2.5");
    EXPECT_EQ(Text("r.flag"), "true");
    EXPECT_EQ(Text("r.text"), "hi");
    EXPECT_EQ(Text("r.name"), "abcdefg");
    // The lower end clamps too: -4 becomes 0 rather than 252.
    ASSERT_EQ(Run("r.small = -4"), "");
    EXPECT_EQ(Text("r.small"), "0");
}

TEST_F(BindingTest, WrongAssignmentsAreLuaErrors)
{
    ASSERT_EQ(Run("r = Record()"), "");
    EXPECT_NE(Run("r.real = 'x'").find("Record:real(Record, number)"), std::string::npos);
    EXPECT_NE(Run("r.id = 3").find("property 'id' of Record is read-only"), std::string::npos);
    EXPECT_NE(Run("r.nothing = 3").find("Record has no property 'nothing'"), std::string::npos);
    // Reading an unknown property gives nil, although writing one is an error.
    EXPECT_EQ(Text("r.nothing"), "nil");
    EXPECT_EQ(Text("r.id"), "7");
}

TEST_F(BindingTest, NestedRecordsAreReachedInPlaceAndCopiedOnAssignment)
{
    ASSERT_EQ(Run("r = Record() r.pos.x = 5 p = r.pos"), "");
    EXPECT_EQ(Text("r.pos.x"), "5");
    // Lua frees an object with a finalizer in the cycle after the one that finalizes it, hence two
    // collections.
    ASSERT_EQ(Run("r = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(Text("p.x"), "5") << "a member reference keeps its parent alive";

    // Changing v after the assignment must not show in r.pos, which keeps 1 and 2 and so sums to
    // 3.
    ASSERT_EQ(Run("r = Record() v = Vec() v.x = 1 v.y = 2 r.pos = v v.x = 10"), "");
    EXPECT_EQ(Text("r.pos.x"), "1");
    EXPECT_EQ(Text("r.pos:Sum()"), "3");
}

TEST_F(BindingTest, OverloadsAreChosenByCountAndType)
{
    EXPECT_EQ(Text("describe(3)"), "int 3");
    EXPECT_EQ(Text("describe('a')"), "text a");
    EXPECT_EQ(Text("describe(1, 2)"), "3");
    std::string error = Run("describe(true)");
    EXPECT_NE(error.find("No matching overload found, candidates:"), std::string::npos) << error;
    EXPECT_NE(error.find("describe(number)"), std::string::npos) << error;
    EXPECT_NE(error.find("describe(string)"), std::string::npos) << error;
    EXPECT_NE(error.find("describe(number, number)"), std::string::npos) << error;
    EXPECT_NE(Run("describe()").find("No matching overload"), std::string::npos);
}

TEST_F(BindingTest, TrailingOptionalParametersMayBeLeftOut)
{
    EXPECT_EQ(Text("optionalSum(1)"), "101");
    EXPECT_EQ(Text("optionalSum(1, 2)"), "3");
    // An explicit nil counts as a missing argument: 1 + 100 = 101.
    EXPECT_EQ(Text("optionalSum(1, nil)"), "101");
    EXPECT_NE(Run("optionalSum(1, 2, 3)").find("No matching overload"), std::string::npos);
}

TEST_F(BindingTest, TupleResultsArriveAsSeveralValues)
{
    // select('#') counts the results themselves, so a padding nil after the third would show up as
    // 4.
    ASSERT_EQ(Run("a, b, c, d = split3(5) t = select('#', split3(5))"), "");
    EXPECT_EQ(Text("a"), "2.5");
    EXPECT_EQ(Text("b"), "5");
    EXPECT_EQ(Text("c"), "n");
    EXPECT_EQ(Text("d"), "nil");
    EXPECT_EQ(Text("t"), "3");
}

TEST_F(BindingTest, TheCallingStateIsSuppliedNotPassed)
{
    EXPECT_EQ(Text("stackHeight(7)"), "1");
    std::string error = Run("stackHeight()");
    EXPECT_NE(error.find("stackHeight(number)"), std::string::npos) << error;
    EXPECT_NE(Run("stackHeight(1, 2)").find("No matching overload"), std::string::npos);
}

TEST_F(BindingTest, SubclassesHaveTheirParentsMembersAndPassAsThem)
{
    Square square;
    SetGlobal("sq", square);
    EXPECT_EQ(Text("sq:Sides()"), "4");
    EXPECT_EQ(Text("sq.sides"), "4");
    EXPECT_EQ(Text("area(sq)"), "4");
    ASSERT_EQ(Run("sq.size = 3"), "");
    EXPECT_EQ(square.size, 3);
    std::string error = Run("area(Vec())");
    EXPECT_NE(error.find("area(Shape)"), std::string::npos) << error;
    // Fetching Sum without a colon lets the script choose self. A Square must be refused there, or
    // its memory would be read as a Vec.
    EXPECT_NE(Run("local sum = Vec().Sum sum(sq)").find("No matching overload"), std::string::npos) << "dot call with a foreign self";
}

TEST_F(BindingTest, OneObjectIsOneUserdataAndDiesCleanly)
{
    auto square = std::make_unique<Square>();
    SetGlobal("a", *square);
    SetGlobal("b", *square);
    EXPECT_EQ(Text("rawequal(a, b)"), "true");
    // The object dies while Lua still holds its userdata. Reading, passing and writing must then
    // fail with an error, while turning it into text still works.
    square.reset();
    std::string error = Run("return a.size");
    EXPECT_NE(error.find("Square that no longer exists"), std::string::npos) << error;
    EXPECT_NE(Run("area(a)").find("no longer exists"), std::string::npos);
    EXPECT_NE(Run("a.size = 2").find("no longer exists"), std::string::npos);
    EXPECT_NE(Text("a").find("(dead)"), std::string::npos);
}

TEST_F(BindingTest, RenewedHandleKillsOldReferences)
{
    Square square;
    SetGlobal("old", square);
    // The object stays at the same address, so the address alone can't tell old references from
    // new ones. The next push has to make a fresh, live reference.
    square.scriptHandle.Renew();
    SetGlobal("new", square);
    EXPECT_NE(Run("return old.size").find("no longer exists"), std::string::npos);
    EXPECT_EQ(Text("new.size"), "1.0");
}

TEST_F(BindingTest, CppExceptionsBecomeLuaErrorsAfterUnwinding)
{
    destroyed = 0;
    std::string error = Run("fail(1)");
    EXPECT_NE(error.find("bad thing"), std::string::npos) << error;
    // A Lua error raised by longjmp skips C++ destructors, so the exception must be caught and the
    // frame unwound before the error is raised.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Text("pcall(fail, 1)"), "false");
}

TEST_F(BindingTest, ForeignUserdataIsNotMistakenForAnObject)
{
    EXPECT_NE(Run("area(io.stdout)").find("No matching overload"), std::string::npos);
    EXPECT_NE(Run("area({})").find("No matching overload"), std::string::npos);
    // A large zero-filled userdata under a metatable of its own looks like a box with no class.
    std::memset(lua_newuserdatauv(L, 256, 0), 0, 256);
    lua_newtable(L);
    // Takes the table off the stack, so index -1 is the userdata again for toBox.
    lua_setmetatable(L, -2);
    EXPECT_EQ(kvlua::toBox(L, -1), nullptr);
    lua_pop(L, 1);
}

TEST_F(BindingTest, ScriptsCannotReachClassMetatables)
{
    EXPECT_EQ(Text("type(getmetatable(Record()))"), "string");
    EXPECT_EQ(Text("type(getmetatable(Vec))"), "string");
    EXPECT_NE(Run("setmetatable(Vec, nil)").find("protected metatable"), std::string::npos);
    EXPECT_EQ(Text("Vec().x"), "0") << "the constructor still works";
}

struct Circle : Shape {
    double radius = 1;
};

TEST_F(BindingTest, RegistrationAndPushesKeepTheStackBalanced)
{
    // A marker below the work: a registration or push that pops too much would disturb it, and the
    // final check would notice.
    lua_pushliteral(L, "caller's value");
    const int top = lua_gettop(L);
    kvlua::Class<Circle>(L, "Circle").base<Shape>().property("radius", &Circle::radius);
    // The name is already taken from SetUp, so adding to an existing overload set is checked for
    // balance as well.
    kvlua::def(L, "describe", &describe);
    kvlua::defRaw(L, "raw", [](lua_State*) { return 0; });
    EXPECT_EQ(lua_gettop(L), top) << "registration leaves nothing behind";

    Square square;
    kvlua::Stack<Square*>::Push(L, &square);
    // The second push of the same object finds an existing userdata, a different path from the
    // first, and must still add exactly one value.
    kvlua::Stack<Square*>::Push(L, &square);
    kvlua::Stack<Vec>::Push(L, Vec{1, 2});
    EXPECT_EQ(lua_gettop(L), top + 3) << "each push is one value";
    { kvlua::LuaRef ref(L, -1); }
    EXPECT_EQ(lua_gettop(L), top + 3);
    lua_settop(L, top);
    EXPECT_STREQ(lua_tostring(L, -1), "caller's value");
    lua_pop(L, 1);
}

TEST_F(BindingTest, RefHoldsAValueUntilReleased)
{
    // The weak table doesn't keep the function alive, so weak[1] shows whether anything else still
    // does.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'}) local f = function() return 42 end weak[1] = f "
                  "held = f f = nil"),
              "");
    lua_getglobal(L, "held");
    auto ref = std::make_unique<kvlua::LuaRef>(L, -1);
    // The stack copy has to go as well, or it would keep the function alive and the test would
    // prove nothing about the reference.
    lua_pop(L, 1);
    ASSERT_EQ(Run("held = nil collectgarbage() collectgarbage()"), "");
    ref->Push(L);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 1);
    EXPECT_EQ(Text("weak[1] ~= nil"), "true");
    ref.reset();
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(Text("weak[1] == nil"), "true");
}

TEST_F(BindingTest, RefMadeInACoroutineOutlivesIt)
{
    lua_State* thread = lua_newthread(L);
    lua_pushinteger(thread, 5);
    kvlua::LuaRef ref(thread, -1);
    // The stack slot was all that kept the coroutine alive, so the collection below can free it.
    lua_pop(L, 1);
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(ref.State(), L) << "the reference is kept by the main thread";
    ref.Push(L);
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_pop(L, 1);
    ref.Reset();
    EXPECT_FALSE(ref.IsSet());
}

struct Counted {
    Vec pos;
    ~Counted() { ++destroyed; }
};

TEST(BindingStates, ClosingAStateDestroysEachOwnedValueOnce)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    kvlua::Class<Vec>(L, "Vec").constructor<>().property("x", &Vec::x);
    kvlua::Class<Counted>(L, "Counted").constructor<>().property("pos", &Counted::pos);
    ASSERT_EQ(luaL_dostring(L, "c = Counted() p = c.pos p.x = 3 q = Counted() q = nil"), LUA_OK);
    // Clears away the record dropped through q before the counter is zeroed, leaving the one
    // behind p as the only record still to be counted.
    ASSERT_EQ(luaL_dostring(L, "collectgarbage() collectgarbage()"), LUA_OK);
    destroyed = 0;
    ASSERT_EQ(luaL_dostring(L, "c = nil collectgarbage() collectgarbage() return p.x"), LUA_OK);
    EXPECT_EQ(destroyed, 0) << "a member reference keeps its record alive";
    EXPECT_EQ(lua_tointeger(L, -1), 3);
    // Closing finalizes the remaining userdata, both the record and the reference into it; the
    // destructor must run once for the pair.
    lua_close(L);
    EXPECT_EQ(destroyed, 1) << "the record goes once, with the state, however its references are finalized";
}

// Both states are open together, so whatever the binding keeps per C++ type must not belong to
// just one of them. The separate values 2 and 3 show that the objects don't mix.
TEST(BindingStates, TwoStatesShareAClass)
{
    lua_State* a = luaL_newstate();
    lua_State* b = luaL_newstate();
    kvlua::Class<Vec>(a, "Vec").constructor<>().property("x", &Vec::x);
    kvlua::Class<Vec>(b, "Vec").constructor<>().property("x", &Vec::x);
    EXPECT_EQ(luaL_dostring(a, "v = Vec() v.x = 2 return v.x"), LUA_OK);
    EXPECT_EQ(luaL_dostring(b, "v = Vec() v.x = 3 return v.x"), LUA_OK);
    EXPECT_EQ(lua_tointeger(a, -1), 2);
    EXPECT_EQ(lua_tointeger(b, -1), 3);
    lua_close(a);
    lua_close(b);
}

} // namespace

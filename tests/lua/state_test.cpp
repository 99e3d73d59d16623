// Lua states and what C++ keeps of them: classes registered per state, references that
// outlive or cross their state, protected calls of held callbacks, and object handles.
#include "lua/LuaClass.h"
#include "lua/protectedCall.h"

#include "luaRun.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lualib.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Has no handle, unlike Tank: the scripts below create their points themselves, and C++ never
// pushes one by pointer.
struct Point {
    int x = 0;
    int y = 0;
};

struct Tank {
    int health = 100;
    kvlua::ScriptHandle scriptHandle;
};

lua_State* newState()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    return L;
}

// Registers the same C++ types in two states under different names and with different members. A
// record shared between states would let one registration overwrite or block the other.
TEST(LuaStates, EachStateHasItsOwnRecordOfAClass)
{
    lua_State* a = newState();
    lua_State* b = newState();
    kvlua::Class<Point>(a, "Point").constructor<>().property("x", &Point::x);
    kvlua::Class<Point>(b, "Vector").constructor<>().property("x", &Point::x).property("y", &Point::y);
    kvlua::Class<Tank>(a, "Tank").property("health", &Tank::health);
    kvlua::Class<Tank>(b, "Tank").readonly("health", &Tank::health);

    EXPECT_EQ(runLua(a, "p = Point() p.x = 2"), "");
    // Without scriptFields an unknown name is an error on assignment, and the message uses the
    // name registered in this state.
    EXPECT_NE(runLua(a, "p.y = 3").find("Point has no property 'y'"), std::string::npos);
    EXPECT_EQ(runLua(b, "v = Vector() v.y = 3"), "");
    EXPECT_NE(luaText(b, "v").find("Vector"), std::string::npos) << "each state shows its own name";

    auto tank = std::make_unique<Tank>();
    // Both states now refer to one C++ object, so a write made through a is seen through b, where
    // the same member is read-only.
    for (lua_State* L : {a, b}) {
        kvlua::Stack<Tank*>::Push(L, tank.get());
        lua_setglobal(L, "tank");
    }
    EXPECT_EQ(runLua(a, "tank.health = 50"), "");
    EXPECT_NE(runLua(b, "tank.health = 10").find("read-only"), std::string::npos);
    EXPECT_EQ(luaText(b, "tank.health"), "50");

    lua_close(a);
    EXPECT_EQ(luaText(b, "Vector().x"), "0") << "closing one state leaves the other's classes alone";
    tank.reset();
    // The handle reports the tank's end to b even though the other state that knew it has already
    // been closed.
    EXPECT_NE(runLua(b, "return tank.health").find("no longer exists"), std::string::npos);
    lua_close(b);
}

TEST(LuaStates, AReferenceOutlivingItsStateIsACleanError)
{
    lua_State* L = newState();
    ASSERT_EQ(luaL_dostring(L, "return function() end"), LUA_OK);
    // The reference keeps the function alive on its own, so the stack can be cleared right after.
    kvlua::LuaRef callback(L, -1);
    lua_settop(L, 0);
    ASSERT_TRUE(callback.IsSet());
    lua_close(L);

    // Closing the state has to reach references still held in C++. Otherwise this one would keep a
    // pointer to a freed state.
    EXPECT_FALSE(callback.IsSet());
    EXPECT_EQ(callback.State(), nullptr);
    lua_State* fresh = newState();
    EXPECT_THROW(callback.Push(fresh), kvlua::Error);
    // The failed push must leave nothing behind, since a caller that catches the error goes on
    // using the stack.
    EXPECT_EQ(lua_gettop(fresh), 0);
    callback.Reset(); // never reaches the closed state
    lua_close(fresh);
}

TEST(LuaStates, AReferencePushedIntoAnotherStateIsAnError)
{
    lua_State* a = newState();
    lua_State* b = newState();
    lua_pushinteger(a, 5);
    kvlua::LuaRef five(a, -1);
    EXPECT_THROW(five.Push(b), kvlua::Error);
    EXPECT_EQ(lua_gettop(b), 0);
    // A coroutine has its own stack but shares the registry of its state, so the check must
    // compare main states, not lua_State pointers. The thread stays on the stack of a, which keeps
    // it from being collected.
    lua_State* thread = lua_newthread(a);
    five.Push(thread);
    EXPECT_EQ(lua_tointeger(thread, -1), 5) << "a coroutine of the same state may push it";
    five.Reset();
    lua_close(a);
    lua_close(b);
}

// Counts destructor runs. A Lua error raised as a longjmp across a C++ frame would skip the
// destructor, and the count would fall short.
struct CountingGuard {
    explicit CountingGuard(int& count) : count(count) {}
    ~CountingGuard() { ++count; }
    int& count;
};

class ProtectedCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = newState();
        // The handler collects messages, so a test can check how many errors were reported as well
        // as their text.
        kvlua::setErrorHandler(L, [this](const char* message) { errors.push_back(message); });
        // A bound function that calls back into Lua with C++ objects alive on its frame.
        kvlua::def(L, "notify", [this](kvlua::LuaRef callback, int value) {
            CountingGuard guard(destroyed);
            lua_pushinteger(L, value);
            // Returns the outcome as a boolean, so the script that called notify sees false and
            // carries on after its callback fails.
            return kvlua::protectedCall(L, callback, 1, 0);
        });
    }
    void TearDown() override { lua_close(L); }

    lua_State* L = nullptr;
    std::vector<std::string> errors;
    int destroyed = 0;
};

TEST_F(ProtectedCallTest, ACallbackThatErrorsReachesTheHostWithATraceback)
{
    ASSERT_EQ(runLua(L, "function onHit(v) if v > 1 then error('hit too hard') end end"), "");
    EXPECT_EQ(luaText(L, "notify(onHit, 1)"), "true");
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(luaText(L, "notify(onHit, 7)"), "false") << "the script goes on after the callback failed";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("hit too hard"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("onHit"), std::string::npos) << errors[0];
    // One guard for each of the two notify calls, the failing one included.
    EXPECT_EQ(destroyed, 2) << "no error jumped over the bound function's frame";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ProtectedCallTest, ResultsAndNonStringErrorsAreHandled)
{
    // Stands below the call as a marker: whatever protectedCall adds for its own use, this value
    // must stay at index 1.
    lua_pushliteral(L, "caller's value");
    ASSERT_EQ(luaL_loadstring(L, "return ..."), LUA_OK);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    ASSERT_TRUE(kvlua::protectedCall(L, 2, LUA_MULTRET));
    // The function and its two arguments are replaced by two results, which with the marker makes
    // three. A message handler left on the stack would make it four.
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_EQ(lua_tointeger(L, 2), 1);
    EXPECT_EQ(lua_tointeger(L, 3), 2);
    lua_settop(L, 1);

    ASSERT_EQ(luaL_loadstring(L, "error({})"), LUA_OK);
    // One result is asked for, but a failed call leaves none, not even a nil or the error object,
    // so the caller has to check the return value before reading the stack.
    EXPECT_FALSE(kvlua::protectedCall(L, 0, 1));
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "caller's value");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("error object is a table value"), std::string::npos) << errors[0];
}

TEST_F(ProtectedCallTest, ACallbackHeldAcrossAStateResetFailsCleanly)
{
    lua_State* old = newState();
    ASSERT_EQ(luaL_dostring(old, "return function() end"), LUA_OK);
    kvlua::LuaRef stale(old, -1);
    lua_close(old);

    lua_pushinteger(L, 1);
    // The function cannot be pushed, yet the argument is already on the stack. The call has to
    // drop it and report through the handler, not throw as LuaRef::Push does.
    EXPECT_FALSE(kvlua::protectedCall(L, stale, 1, 0));
    EXPECT_EQ(lua_gettop(L), 0) << "the arguments are dropped";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("after its state was closed"), std::string::npos) << errors[0];
}

TEST(ScriptHandles, AStaleHandleNeverFindsALaterObject)
{
    auto first = std::make_unique<Tank>();
    uint32_t slot = first->scriptHandle.Slot();
    uint32_t generation = first->scriptHandle.Generation();
    ASSERT_EQ(kvlua::ScriptHandle::Find(slot, generation), &first->scriptHandle);
    first.reset();
    EXPECT_EQ(kvlua::ScriptHandle::Find(slot, generation), nullptr);
    Tank second;
    // The test relies on the slot being reused at once. With equal slots, only the generation can
    // keep the old pair from finding the new object.
    EXPECT_EQ(second.scriptHandle.Slot(), slot) << "the freed slot is used again";
    EXPECT_EQ(kvlua::ScriptHandle::Find(slot, generation), nullptr);
    second.scriptHandle.Renew();
    EXPECT_EQ(kvlua::ScriptHandle::Find(second.scriptHandle.Slot(), second.scriptHandle.Generation()),
              &second.scriptHandle);
    // A slot number far beyond those in use must give null instead of reading past the table.
    EXPECT_EQ(kvlua::ScriptHandle::Find(0xFFFFFFFFu, 1), nullptr);
}

TEST(ScriptHandles, ThreadsMakeAndDropHandlesTogether)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // One list for each thread, made before the threads start, so each writes only to its own
    // element and needs no lock.
    std::vector<std::vector<uint64_t>> keys(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&keys, t] {
            std::vector<std::unique_ptr<kvlua::ScriptHandle>> kept;
            for (int i = 0; i < kRounds; ++i) {
                auto handle = std::make_unique<kvlua::ScriptHandle>();
                // Leaves the list empty when a lookup fails, so the failure shows up in the size
                // check on the main thread.
                if (kvlua::ScriptHandle::Find(handle->Slot(), handle->Generation()) != handle.get())
                    return;
                // Handles of even rounds are dropped at once and those of odd rounds are kept, so
                // slots are freed and taken again while other threads do the same. Each thread
                // ends up with 1000.
                if (i % 2)
                    kept.push_back(std::move(handle));
            }
            for (const auto& handle : kept)
                keys[t].push_back(handle->Key());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uint64_t> all;
    for (const auto& list : keys) {
        EXPECT_EQ(list.size(), size_t(kRounds / 2));
        all.insert(list.begin(), list.end());
    }
    // Four threads with 1000 keys each give 4000, and a set drops duplicates, so any shared key
    // lowers the count.
    EXPECT_EQ(all.size(), size_t(kThreads * kRounds / 2)) << "no two live handles share a key";
}

} // namespace

// Everything the binding layer keeps for one Lua state: the records of the classes
// registered in it, found by C++ type; the token that tells references whether the state is
// still open; the userdata of handled objects; the fields scripts keep on handled objects;
// and where errors of protected calls go. Made on first use and destroyed when the state
// closes. Included only by binding code (it pulls in the Lua headers).
#pragma once

#include "ClassInfo.h"
#include "StateLife.h"

#include <lua.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kvlua {

using ErrorHandler = std::function<void(const char* message)>;

class StateBindings {
public:
    // The bindings of L's state (L may be any of its threads), made when it has none yet.
    static StateBindings& Of(lua_State* L);

    template <class Visit>
    void ForEachClass(Visit visit) const
    {
        for (const auto& cls : classes)
            visit(*cls);
    }
    ClassInfo* Find(uint32_t typeIndex) const { return typeIndex < byIndex.size() ? byIndex[typeIndex] : nullptr; }
    ClassInfo* Find(const std::type_info& type) const;
    // A new class record; throws Error when the C++ type or the Lua name is already
    // registered in this state.
    ClassInfo& Add(lua_State* L, uint32_t typeIndex, const std::type_info& type, const char* name);

    const std::shared_ptr<StateLife>& Life() const { return life; }

    // Where the errors of protected calls go; by default the log.
    void SetErrorHandler(ErrorHandler handler);
    void ReportError(const char* message) const;

    // Pushes the weak-valued table of the userdata of handled objects, by handle key.
    void PushHandledCache(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, handledCache); }
    // Pushes the table of script fields of the handled object with this key; nil when it has
    // none and create is false.
    void PushFields(lua_State* L, uint64_t key, bool create);

private:
    explicit StateBindings(lua_State* L);
    ~StateBindings();
    StateBindings(const StateBindings&) = delete;
    StateBindings& operator=(const StateBindings&) = delete;
    static int Collect(lua_State* L);
    void SweepFields(lua_State* L);

    std::shared_ptr<StateLife> life;
    std::vector<std::unique_ptr<ClassInfo>> classes; // by ordinal
    std::vector<ClassInfo*> byIndex;                 // by typeIndex
    std::unordered_map<std::type_index, ClassInfo*> byType;
    ErrorHandler errorHandler;
    int handledCache = 0;
    int fields = 0;
    size_t fieldTables = 0;
    size_t nextSweep = 64;
};

} // namespace kvlua

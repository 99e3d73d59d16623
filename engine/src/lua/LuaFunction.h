// Bound C++ functions: each Lua-visible name is one closure over a set of overloads; a call
// takes the first overload whose parameter count and types fit the arguments, and fails with
// the list of candidates when none does. A class's set holds its own overloads first and
// then those it inherits, so a subclass's own form of a method is the one called. A function
// that returns a std::tuple gives scripts its elements as that many results; one whose first
// parameter is a lua_State* gets the calling state there, and scripts pass the others.
#pragma once

#include "LuaStack.h"

#include <lua.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kvlua {

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Pushes the elements of a tuple, a function's several results, in order.
template <class Tuple, size_t... I>
int pushResults(lua_State* L, const Tuple& results, std::index_sequence<I...>)
{
    (StackOf<std::tuple_element_t<I, Tuple>>::Push(L, std::get<I>(results)), ...);
    return static_cast<int>(sizeof...(I));
}

class Callable {
public:
    virtual ~Callable() = default;
    // Whether the arguments from index first to the top fit the parameters.
    virtual bool Matches(lua_State* L, int first) const = 0;
    // Calls with those arguments and pushes the results; returns their count. Throws Error.
    virtual int Call(lua_State* L, int first) const = 0;
    // "(number, string)", with the class names of L's state.
    virtual std::string Parameters(lua_State* L) const = 0;
};

// Args are the parameters that scripts pass; with WithState the function also takes the
// calling Lua state first, supplied by the binding rather than by the script.
template <class Fn, bool WithState, class R, class... Args>
class BoundFunction final : public Callable {
public:
    explicit BoundFunction(Fn fn) : fn(std::move(fn)) {}

    bool Matches(lua_State* L, int first) const override
    {
        int given = lua_gettop(L) - first + 1;
        if (given < Required() || given > static_cast<int>(sizeof...(Args)))
            return false;
        return Check(L, first, std::index_sequence_for<Args...>{});
    }

    int Call(lua_State* L, int first) const override { return Invoke(L, first, std::index_sequence_for<Args...>{}); }

    std::string Parameters([[maybe_unused]] lua_State* L) const override
    {
        std::string text = "(";
        const char* names[] = {StackOf<Args>::Name(L)..., nullptr};
        for (size_t i = 0; i < sizeof...(Args); ++i) {
            if (i)
                text += ", ";
            text += names[i] ? names[i] : "?";
        }
        return text + ")";
    }

private:
    // Parameters up to the last one that may not be left out.
    static constexpr int Required()
    {
        constexpr std::array<bool, sizeof...(Args) + 1> optional = {Optional<std::remove_cvref_t<Args>>..., false};
        int required = 0;
        for (size_t i = 0; i < sizeof...(Args); ++i)
            if (!optional[i])
                required = static_cast<int>(i) + 1;
        return required;
    }

    template <size_t... I>
    static bool Check([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>)
    {
        return (StackOf<Args>::Is(L, first + static_cast<int>(I)) && ...);
    }

    template <size_t... I>
    int Invoke([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) const
    {
        auto call = [&]() -> decltype(auto) {
            if constexpr (WithState)
                return fn(L, StackOf<Args>::Get(L, first + static_cast<int>(I))...);
            else
                return fn(StackOf<Args>::Get(L, first + static_cast<int>(I))...);
        };
        if constexpr (std::is_void_v<R>) {
            call();
            return 0;
        } else if constexpr (IsTuple<R>::value) {
            return pushResults(L, call(), std::make_index_sequence<std::tuple_size_v<R>>{});
        } else {
            StackOf<R>::Push(L, call());
            return 1;
        }
    }

    Fn fn;
};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Type = R(A...);
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {
    using Type = R(A...);
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
    using Type = R(A...);
};

template <class F, class R, class... A>
std::unique_ptr<Callable> bindAs(F f, std::type_identity<R(A...)>)
{
    return std::make_unique<BoundFunction<F, false, R, A...>>(std::move(f));
}
template <class F, class R, class... A>
std::unique_ptr<Callable> bindAs(F f, std::type_identity<R(lua_State*, A...)>)
{
    return std::make_unique<BoundFunction<F, true, R, A...>>(std::move(f));
}

// A function pointer or a lambda.
template <class F>
std::unique_ptr<Callable> bindFunction(F f)
{
    return bindAs(std::move(f), std::type_identity<typename Signature<F>::Type>{});
}

// A member function of C, called on the object given first.
template <class C, class R, class... A>
std::unique_ptr<Callable> bindMethod(R (C::*method)(A...))
{
    return bindFunction([method](C& self, A... a) -> R { return (self.*method)(std::forward<A>(a)...); });
}
template <class C, class R, class... A>
std::unique_ptr<Callable> bindMethod(R (C::*method)(A...) const)
{
    return bindFunction([method](C& self, A... a) -> R { return (self.*method)(std::forward<A>(a)...); });
}

// Adds an overload to the bound function at table[name]. The field's set is extended when it
// belongs to owner (a class, or null for global functions); otherwise a new set of owner's
// takes its place, with the new overload ahead of those of the set it replaces (a subclass
// overriding an inherited method). shownName names it in errors; first is the index of its
// first argument.
void addOverload(lua_State* L, int table, const char* name, const char* shownName, std::unique_ptr<Callable> overload,
                 int first = 1, const ClassInfo* owner = nullptr);

template <class F>
void def(lua_State* L, const char* name, F f)
{
    lua_pushglobaltable(L);
    addOverload(L, -1, name, name, bindFunction(std::move(f)));
    lua_pop(L, 1);
}

// A C function that reads its own arguments (variadic helpers such as print).
void defRaw(lua_State* L, const char* name, lua_CFunction f);

// Every form of every bound function of L's state, with what it takes: global functions as
// "name(string, number)", constructors as "Class(...)", methods as "Class:name(...)", and the
// properties scripts may set as "Class.name = string". A class lists only what it declares
// itself. Functions that read their own arguments (defRaw) are not among them.
std::vector<std::string> boundForms(lua_State* L);

} // namespace kvlua

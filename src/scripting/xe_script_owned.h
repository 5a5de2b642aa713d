#pragma once
// Objects a script makes with a class's constructor belong to the Lua state,
// which deletes them when it collects them. The engine keeps pointers to its
// own objects only: a field or a call that stores the pointer it is given
// (a slot's object, a game object's level, the held object, a widget's
// object) must not get one of these, or it would hold it past the collection.
// The policy XeEngineOwned(_N) refuses them for the N-th argument with a
// script error; engine objects and nil pass as before.
//
// Telling the two apart: the binding layer holds an object a script made in
// a unique_ptr of the class whose constructor ran, and an engine object it
// was handed as a plain pointer. XeScriptClasses<T> lists the constructible
// script classes whose objects pass as a T*; the game's registration names
// the derived ones before it registers the fields and calls that use it.

#include "scripting/xe_lua_include.h"

#include <memory>
#include <stdexcept>
#include <string>

template <class... T> struct XeTypeList
{
};

template <class T> struct XeScriptClasses
{
    using type = XeTypeList<T>;
};

namespace xe_script_detail
{

template <class C> bool MadeAs(luabind::detail::object_rep* rep)
{
    const std::pair<void*, int> held =
        rep->get_instance(luabind::detail::registered_class<std::unique_ptr<C>>::id);
    return held.first && static_cast<std::unique_ptr<C>*>(held.first)->get();
}

template <class... C> bool MadeByScript(luabind::detail::object_rep* rep, XeTypeList<C...>)
{
    return (MadeAs<C>(rep) || ...);
}

// The binding layer's pointer conversion, refusing an object the state owns.
struct EngineOwnedPointer : luabind::detail::pointer_converter
{
    typedef EngineOwnedPointer type;

    template <class T> T* apply(lua_State* L, luabind::detail::by_pointer<T>, int index)
    {
        luabind::detail::object_rep* rep = luabind::detail::get_instance(L, index);
        if (rep && MadeByScript(rep, typename XeScriptClasses<T>::type()))
            throw std::runtime_error(std::string("a ") + rep->crep()->name() +
                                     " made by a script cannot be kept by the engine (its "
                                     "collector would delete it): pass one of the level's own");
        return pointer_converter::apply(L, LUABIND_DECORATE_TYPE(T*), index);
    }

    template <class T> int match(lua_State* L, luabind::detail::by_pointer<T>, int index)
    {
        return pointer_converter::match(L, LUABIND_DECORATE_TYPE(T*), index);
    }

    template <class T> void converter_postcall(lua_State*, T, int) {}
};

struct OnlyPointersAreKept
{
};

template <int N> struct EngineOwnedPolicy : luabind::conversion_policy<N>
{
    static void precall(lua_State*, const luabind::index_map&) {}
    static void postcall(lua_State*, const luabind::index_map&) {}

    template <class T, class Direction> struct apply
    {
        typedef typename boost::mpl::if_<luabind::detail::is_nonconst_pointer<T>,
                                         EngineOwnedPointer, OnlyPointersAreKept>::type type;
    };
};

} // namespace xe_script_detail

// The N-th argument (for methods and setters _1 is the object itself) must
// not be an object a script made.
template <int N>
luabind::detail::policy_cons<xe_script_detail::EngineOwnedPolicy<N>, luabind::detail::null_type>
XeEngineOwned(LUABIND_PLACEHOLDER_ARG(N))
{
    return {};
}

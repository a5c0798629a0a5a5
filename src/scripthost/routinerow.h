/*
 * Turns a free function into a script binding row at compile time. RoutineProcRow and
 * RoutineFuncRow store routineCallback for the function; on a call it checks the argument count,
 * then invokeRoutine converts the Variants to the parameter types, runs the function and puts the
 * result and var arguments back.
 */
#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// Rows for plain routines of the root class: a free function whose callback ignores the instance.
// Arguments, results and var arguments go as for ProcRow and FuncRow.

namespace binding {

// Left undefined, so a row for anything but a plain function pointer fails to compile.
template<class F> struct Routine;
template<class R, class... A> struct Routine<R (*)(A...)>
{
    using Result = R;
    using Args = std::tuple<A...>;
};

template<auto F, std::size_t... I>
void invokeRoutine(Variant &result, Variant *args, std::index_sequence<I...>)
{
    using C = Routine<decltype(F)>;
    using Args = typename C::Args;
    // The slots must outlive the call, since writeBack reads them after F has run. When F throws,
    // writeBack is not reached.
    std::tuple<ArgSlot<std::tuple_element_t<I, Args>>...> values {
        ArgSlot<std::tuple_element_t<I, Args>>(args[I])...};
    if constexpr (std::is_void_v<typename C::Result>)
        F(std::get<I>(values).get()...);
    else
        result = ToVariant(F(std::get<I>(values).get()...));
    (writeBack<std::tuple_element_t<I, Args>>(args[I], std::get<I>(values).get()), ...);
}

template<auto F> void routineCallback(Variant &result, TObject *, Variant *args, int high)
{
    using Args = typename Routine<decltype(F)>::Args;
    constexpr std::size_t count = std::tuple_size_v<Args>;
    // Must come before invokeRoutine, which indexes args with no check of its own.
    checkArgCount(high, int(count));
    invokeRoutine<F>(result, args, std::make_index_sequence<count>());
}

} // namespace binding

template<auto F> TBindingRow RoutineProcRow(const QString &name)
{
    using Args = typename binding::Routine<decltype(F)>::Args;
    TBindingRow row;
    row.kind = TBindingKind::Proc;
    row.name = name;
    row.proc = &binding::routineCallback<F>;
    row.modes = binding::modesOf<Args>(std::make_index_sequence<std::tuple_size_v<Args>>());
    return row;
}

template<auto F> TBindingRow RoutineFuncRow(const QString &name)
{
    // The callback already stores a result when F returns one, so only the kind differs.
    TBindingRow row = RoutineProcRow<F>(name);
    row.kind = TBindingKind::Func;
    return row;
}

} // namespace kiv

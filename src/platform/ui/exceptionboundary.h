#pragma once

#include "platform/core/exceptions.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace kiv {

// Exceptions stop at every place where Qt calls the system (slots, event adapters, timers,
// message handlers): each wraps its body in guardEntryPoint, so nothing unwinds through Qt's
// event loop. What the application does with them is its exception handler (the logged attention
// box); EAbort ends the action silently and reaches no handler.

using ApplicationExceptionHandler = std::function<void(const Exception &)>;

// An empty handler restores the default: an error box with the message.
void setApplicationExceptionHandler(ApplicationExceptionHandler handler);
// The handler installed now (empty: the default).
const ApplicationExceptionHandler &applicationExceptionHandler();

// Called inside a catch block: hands the exception in flight to the application's handler. A
// standard exception arrives as an Exception with its text; anything else as "Неизвестная
// ошибка". An exception of the handler itself is dropped.
void HandleException() noexcept;

// Answers whether the body ran to its end (false: it raised, and the handler had the exception).
template<class Body> bool guardEntryPoint(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

namespace detail {
// Calls the callable with the arguments when it takes them, else without. A function template of
// its own, so that the call left out is never checked (clang checks it in a nested lambda).
template<class Callable, class... Args> void callWithOrWithout(Callable &callable, Args &&...args)
{
    if constexpr (std::is_invocable_v<Callable &, Args...>)
        callable(std::forward<Args>(args)...);
    else
        callable();
}
} // namespace detail

// A slot for connect() that runs the callable under guardEntryPoint, with the signal's arguments
// when it takes them.
template<class Callable> auto guarded(Callable callable)
{
    return [callable = std::move(callable)](auto &&...args) mutable {
        guardEntryPoint(
            [&] { detail::callWithOrWithout(callable, std::forward<decltype(args)>(args)...); });
    };
}

} // namespace kiv

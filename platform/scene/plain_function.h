// PlainFunction<R(A...)>: a callable made from a lambda whose captures are a
// few trivially copyable values (member pointers, plain pointers, function
// pointers). It is one function pointer and the captured bytes, copied as
// they are.
//
// The field and method tables hold thousands of such lambdas. As
// std::function each one would bring its own copy, destroy and type-query
// functions and a type record named after the lambda; in the browser build
// those were nearly a fifth of the compressed engine.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace lk {

template <class Signature>
class PlainFunction;

template <class R, class... A>
class PlainFunction<R(A...)> {
public:
    // Room for a member function pointer and one more pointer.
    static constexpr std::size_t capacity = 3 * sizeof(void*);

    PlainFunction() = default;
    PlainFunction(std::nullptr_t) {}  // NOLINT: as std::function, null converts

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PlainFunction> &&
                                                std::is_invocable_r_v<R, const std::decay_t<F>&, A...>>>
    PlainFunction(F&& f) {  // NOLINT: a lambda converts, as to std::function
        using Fn = std::decay_t<F>;
        static_assert(std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>,
                      "a PlainFunction's lambda captures only plain values (pointers, numbers)");
        static_assert(sizeof(Fn) <= capacity && alignof(Fn) <= alignof(std::max_align_t),
                      "a PlainFunction's lambda captures too much");
        ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
        call_ = [](const void* s, A... args) -> R {
            return (*std::launder(static_cast<const Fn*>(s)))(std::forward<A>(args)...);
        };
    }

    R operator()(A... args) const { return call_(storage_, std::forward<A>(args)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    using Call = R (*)(const void*, A...);
    Call call_ = nullptr;
    alignas(std::max_align_t) unsigned char storage_[capacity] = {};
};

}  // namespace lk

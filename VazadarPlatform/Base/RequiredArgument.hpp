#pragma once
// A member of an argument struct that designated initialisers cannot leave out: it has no
// default constructor, so omitting it fails to compile.
#include <concepts>
#include <utility>

namespace vazadar {

template <class T>
struct RequiredArgument {
    T value;

    template <class U>
        requires std::constructible_from<T, U&&>
    RequiredArgument(U&& v) : value(std::forward<U>(v)) {}  // NOLINT: implicit by design
};

}  // namespace vazadar

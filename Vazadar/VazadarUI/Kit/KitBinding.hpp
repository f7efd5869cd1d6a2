#pragma once
// A two-way binding: how a control reads the value it shows and writes the value chosen.
#include <functional>
#include <memory>
#include <utility>

namespace vazadar {

template <class T>
struct KitBinding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding over a value of its own, for controls that own their state.
    static KitBinding constant(T value) {
        auto box = std::make_shared<T>(std::move(value));
        return {[box] { return *box; }, [box](T v) { *box = std::move(v); }};
    }
};

}  // namespace vazadar

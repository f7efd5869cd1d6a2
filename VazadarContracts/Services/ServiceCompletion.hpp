#pragma once
// Completions of asynchronous service operations: called once, on any thread.
#include <functional>

namespace vazadar {

using ServiceCompletion = std::function<void()>;

template <class T>
using ServiceResultCompletion = std::function<void(T)>;

// Calls `completion` when one was given.
template <class Completion, class... Args>
void callCompletion(const Completion& completion, Args&&... args) {
    if (completion) completion(std::forward<Args>(args)...);
}

}  // namespace vazadar

#pragma once
// Wraps a completion so that it runs exactly once: with the first outcome given, or with
// unknownRequest when every copy is dropped unused (a stopped queue, a released holder).
#include <atomic>
#include <functional>
#include <memory>

namespace vazadar {

template <class Outcome>
std::function<void(Outcome)> onceCompletion(std::function<void(Outcome)> completion) {
    struct Once {
        std::function<void(Outcome)> completion;
        std::atomic<bool> called{false};
        void operator()(Outcome outcome) {
            if (called.exchange(true)) return;
            if (completion) completion(outcome);
        }
        ~Once() { (*this)(Outcome::unknownRequest); }
    };
    auto shared = std::make_shared<Once>();
    shared->completion = std::move(completion);
    return [shared](Outcome outcome) { (*shared)(outcome); };
}

}  // namespace vazadar

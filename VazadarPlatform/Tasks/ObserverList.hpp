#pragma once
// Observers of one kind of change, added and removed from any thread. `notify` calls each
// observer outside the list's lock, so an observer may add or remove observers itself.
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vazadar {

using ObserverID = uint64_t;

template <class... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;

    ObserverID add(Observer observer) {
        std::lock_guard lock(mutex_);
        ObserverID id = ++lastID_;
        observers_.emplace_back(id, std::move(observer));
        return id;
    }
    // A call already under way on another thread may still finish after this returns.
    void remove(ObserverID id) {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return observers_.empty();
    }
    // Calls every observer present when the call starts, in the order they were added.
    void notify(Args... args) const {
        std::vector<std::pair<ObserverID, Observer>> current;
        {
            std::lock_guard lock(mutex_);
            current = observers_;
        }
        for (const auto& [_, observer] : current) observer(args...);
    }

private:
    mutable std::mutex mutex_;
    ObserverID lastID_ = 0;
    std::vector<std::pair<ObserverID, Observer>> observers_;
};

}  // namespace vazadar

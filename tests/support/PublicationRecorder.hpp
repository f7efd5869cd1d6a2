#pragma once
// Records every session list a tracker publishes, with waits on what the last one shows.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar::testing {

class PublicationRecorder {
public:
    using List = std::vector<SessionSnapshot>;

    void record(const List& list) {
        {
            std::lock_guard lock(mutex_);
            lists_.push_back(list);
        }
        changed_.notify_all();
    }
    // An observer to hand the tracker; the recorder must outlive it.
    std::function<void(const List&)> observer() {
        return [this](const List& list) { record(list); };
    }
    // Waits until a list was published and the last one satisfies `predicate`.
    template <class Predicate>
    bool waitFor(Predicate predicate, double limitSeconds = 20) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                                 [&] { return !lists_.empty() && predicate(lists_.back()); });
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return lists_.size();
    }
    std::vector<List> all() const {
        std::lock_guard lock(mutex_);
        return lists_;
    }
    List last() const {
        std::lock_guard lock(mutex_);
        return lists_.empty() ? List() : lists_.back();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<List> lists_;
};

inline const SessionSnapshot* findSession(const std::vector<SessionSnapshot>& list, const std::string& id) {
    for (const auto& snapshot : list)
        if (snapshot.id == id) return &snapshot;
    return nullptr;
}

}  // namespace vazadar::testing

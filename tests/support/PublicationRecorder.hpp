#pragma once
// Records every session list a tracker publishes, with waits on what the last one shows.
#include <functional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "tests/support/ValueRecorder.hpp"

namespace vazadar::testing {

class PublicationRecorder {
public:
    using List = std::vector<SessionSnapshot>;

    void record(const List& list) { lists_.record(list); }
    // An observer to hand the tracker; the recorder must outlive it.
    std::function<void(const List&)> observer() {
        return [this](const List& list) { record(list); };
    }
    // Waits until a list was published and the last one satisfies `predicate`.
    template <class Predicate>
    bool waitFor(Predicate predicate, double limitSeconds = defaultWaitLimit) {
        return lists_.waitForLast(predicate, limitSeconds);
    }
    size_t count() const { return lists_.count(); }
    std::vector<List> all() const { return lists_.all(); }
    List last() const { return lists_.last().value_or(List()); }

private:
    ValueRecorder<List> lists_;
};

inline const SessionSnapshot* findSession(const std::vector<SessionSnapshot>& list, const std::string& id) {
    for (const auto& snapshot : list)
        if (snapshot.id == id) return &snapshot;
    return nullptr;
}

}  // namespace vazadar::testing

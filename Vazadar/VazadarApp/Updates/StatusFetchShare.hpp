#pragma once
// Lets release status checks that start close together share one network fetch: a caller
// asking for the same request within a minute waits (at most `joinWait`) for the running
// fetch's bytes instead of starting its own, and fetches alone when that fetch fails or is late.
// Main thread only.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarUpdates/State/UpdateFailure.hpp"
#include "VazadarUpdates/Status/BetaStatusFetcher.hpp"

namespace vazadar {

class MainQueue;

class StatusFetchShare {
public:
    using Result = std::expected<std::string, UpdateFailure>;
    using Completion = std::function<void(Result)>;
    // One network fetch; calls back once, on the main thread.
    using Load = std::function<void(const BetaStatusFetcher&, Completion)>;
    // Runs the action on the main thread after the seconds.
    using After = std::function<void(double, std::function<void()>)>;

    static constexpr double joinWindow = 60;

    // The default load runs the fetcher's own fetch off the main thread; the default wait
    // is the main queue's timer.
    explicit StatusFetchShare(MainQueue& main, std::function<Date()> now = Date::now, Load load = {}, After after = {});

    // The body of one fetch for this request, shared or alone. Main thread.
    void fetch(const BetaStatusFetcher& fetcher, Completion done);

    // A check that must never reuse a recent fetch calls `load` itself and counts it.
    Load load;
    int64_t loads = 0;
    double joinWait = 25;

    // URL, user agent, then "name: value" per header in name order, joined by line feeds.
    static std::string requestKey(const BetaStatusFetcher& fetcher);

private:
    struct Task {
        std::optional<Result> result;
        std::vector<Completion> waiters;
    };
    struct Entry {
        std::string request;
        Date startedAt;
        std::shared_ptr<Task> task;
    };

    void fetchAlone(const BetaStatusFetcher& fetcher, Completion done);
    // Bytes of the shared task within the join wait, or nothing.
    void joinWaiting(const std::shared_ptr<Task>& task, std::function<void(std::optional<std::string>)> resume);

    MainQueue& main_;
    std::function<Date()> now_;
    After after_;
    std::optional<Entry> entry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar

#include "Vazadar/VazadarApp/Updates/StatusFetchShare.hpp"

#include <cmath>
#include <thread>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

namespace {

StatusFetchShare::Result fetchNow(const BetaStatusFetcher& fetcher) {
    auto body = fetcher.fetch();
    if (body) return std::move(*body);
    return std::visit([](auto failure) -> StatusFetchShare::Result { return std::unexpected(UpdateFailure(failure)); }, body.error());
}

}  // namespace

StatusFetchShare::StatusFetchShare(MainQueue& main, std::function<Date()> now, Load load, After after)
    : load(std::move(load)), main_(main), now_(std::move(now)), after_(std::move(after)) {
    if (!this->load)
        this->load = [&main](const BetaStatusFetcher& fetcher, Completion done) {
            std::thread([&main, fetcher, done = std::move(done)]() mutable {
                auto result = fetchNow(fetcher);
                main.post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
            }).detach();
        };
    if (!after_) after_ = [&main](double seconds, std::function<void()> action) { main.postAfter(seconds, std::move(action)); };
}

std::string StatusFetchShare::requestKey(const BetaStatusFetcher& fetcher) {
    std::string key = fetcher.url().absoluteString + "\n" + fetcher.userAgent();
    for (const auto& [name, value] : fetcher.headers()) key += "\n" + name + ": " + value;
    return key;
}

void StatusFetchShare::fetchAlone(const BetaStatusFetcher& fetcher, Completion done) {
    loads += 1;
    load(fetcher, std::move(done));
}

void StatusFetchShare::fetch(const BetaStatusFetcher& fetcher, Completion done) {
    const std::string key = requestKey(fetcher);
    const Date now = now_();
    if (entry_ && entry_->request == key && entry_->startedAt <= now && now.timeIntervalSince(entry_->startedAt) < joinWindow) {
        const double age = now.timeIntervalSince(entry_->startedAt);
        joinWaiting(entry_->task, [this, alive = std::weak_ptr<bool>(alive_), fetcher, age, done = std::move(done)](
                                      std::optional<std::string> bytes) mutable {
            if (bytes) {
                AppLog::info("status: shared the fetch started " + std::to_string(static_cast<int64_t>(std::trunc(age))) + " s ago");
                return done(std::move(*bytes));
            }
            if (alive.expired()) return done(std::unexpected(UpdateFailure(SystemFailure{"status", 0})));
            AppLog::info("status: the shared fetch failed or is late; fetching alone");
            fetchAlone(fetcher, std::move(done));
        });
        return;
    }
    auto task = std::make_shared<Task>();
    entry_ = Entry{key, now, task};
    task->waiters.push_back(std::move(done));
    fetchAlone(fetcher, [task](Result result) {
        task->result = result;
        auto waiters = std::move(task->waiters);
        task->waiters.clear();
        for (auto& waiter : waiters) waiter(result);
    });
}

void StatusFetchShare::joinWaiting(const std::shared_ptr<Task>& task, std::function<void(std::optional<std::string>)> resume) {
    auto claimed = std::make_shared<bool>(false);
    auto once = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(resume));
    auto settle = [claimed, once](std::optional<std::string> bytes) {
        if (*claimed) return;
        *claimed = true;
        (*once)(std::move(bytes));
    };
    if (task->result) {
        // Finished already: its bytes, or at once nothing when it failed.
        main_.post([settle, result = *task->result] { settle(result ? std::optional<std::string>(*result) : std::nullopt); });
        return;
    }
    task->waiters.push_back([settle](const Result& result) { settle(result ? std::optional<std::string>(*result) : std::nullopt); });
    after_(std::max(0.0, joinWait), [settle] { settle(std::nullopt); });
}

}  // namespace vazadar

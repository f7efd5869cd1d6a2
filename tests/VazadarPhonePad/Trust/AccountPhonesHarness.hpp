#pragma once
// A temp phone pad folder, a scripted account fetch, a manual wall clock, uptime and sleep,
// and a record of the list's callbacks, for tests of AccountPhones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPhonePad/Trust/AccountPhones.hpp"
#include "VazadarPhonePad/Trust/AccountPhonesSaved.hpp"
#include "VazadarPhonePad/Trust/ConfirmedPhonesFile.hpp"
#include "VazadarPhonePad/Trust/ConfirmedSaved.hpp"
#include "VazadarPhonePad/Trust/PrivateDocument.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

struct AccountPhonesTestAccess {
    static void setRename(AccountPhones& phones,
                          std::function<bool(const std::filesystem::path&, const std::filesystem::path&)> rename) {
        std::lock_guard guard(phones.lock_);
        phones.confirmedFile_->renameFile = std::move(rename);
    }
    // A barrier: everything queued for the list's background work has run.
    static void syncTasks(AccountPhones& phones) {
        std::shared_ptr<SerialQueue> tasks;
        {
            std::lock_guard guard(phones.lock_);
            tasks = phones.tasksLocked();
        }
        tasks->sync([] {});
    }
    static bool unsavedDecisions(AccountPhones& phones) {
        std::lock_guard guard(phones.lock_);
        return phones.unsavedDecisionsWhileUnreadable_;
    }
};

namespace testing {

inline constexpr double day = 86400;

// The account service's stand-in: answers each call with the next scripted result, or holds
// it until the test answers.
class ScriptedFetch {
public:
    AccountPhones::Fetch fetch() {
        return [this](AccountPhones::FetchCompletion completion) {
            std::optional<AccountPhonesFetch> scripted;
            {
                std::lock_guard guard(mutex_);
                ++calls_;
                if (!scripts_.empty()) {
                    scripted = std::move(scripts_.front());
                    scripts_.pop_front();
                } else {
                    held_.push_back(std::move(completion));
                }
            }
            changed_.notify_all();
            if (scripted) completion(std::move(*scripted));
        };
    }
    void script(AccountPhonesFetch result) {
        std::lock_guard guard(mutex_);
        scripts_.push_back(std::move(result));
    }
    // Answers the oldest held call; false when none is held.
    bool answer(AccountPhonesFetch result) {
        AccountPhones::FetchCompletion completion;
        {
            std::lock_guard guard(mutex_);
            if (held_.empty()) return false;
            completion = std::move(held_.front());
            held_.pop_front();
        }
        completion(std::move(result));
        return true;
    }
    int calls() const {
        std::lock_guard guard(mutex_);
        return calls_;
    }
    bool waitForCalls(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(defaultWaitLimit), [&] { return calls_ >= count; });
    }
    bool waitForHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(defaultWaitLimit), [&] { return !held_.empty(); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    std::deque<AccountPhonesFetch> scripts_;
    std::deque<AccountPhones::FetchCompletion> held_;
};

// Waits the scheduler asked for, woken or cancelled by the test.
class ManualSleep {
public:
    struct Wait {
        double seconds = 0;
        std::function<void()> wake;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    AccountPhones::Sleep sleep() {
        return [this](double seconds, std::function<void()> wake) {
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            {
                std::lock_guard guard(mutex_);
                waits_.push_back(Wait{seconds, std::move(wake), cancelled});
            }
            changed_.notify_all();
            return std::function<void()>([cancelled] { cancelled->store(true); });
        };
    }
    bool waitForWaits(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(defaultWaitLimit),
                                 [&] { return waits_.size() >= count; });
    }
    Wait wait(size_t index) const {
        std::lock_guard guard(mutex_);
        return waits_.at(index);
    }
    size_t count() const {
        std::lock_guard guard(mutex_);
        return waits_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Wait> waits_;
};

class Uptime {
public:
    explicit Uptime(double start = 5000) : value_(start) {}
    double now() const { return value_.load(); }
    void advance(double seconds) { value_.store(value_.load() + seconds); }
    void set(double seconds) { value_.store(seconds); }

private:
    std::atomic<double> value_;
};

// The callbacks in the order they ran.
class CallbackLog {
public:
    void attach(AccountPhones& phones) {
        phones.setOnChange([this] { add("change"); });
        phones.setOnSignedOut([this] { add("signedOut"); });
    }
    std::vector<std::string> take() {
        std::lock_guard guard(mutex_);
        return std::exchange(events_, {});
    }

private:
    void add(std::string event) {
        std::lock_guard guard(mutex_);
        events_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// Names in a folder, sorted.
inline std::vector<std::string> directoryEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string keyOf(char fill) { return std::string(32, fill); }

inline AccountPhone accountPhone(const std::string& id, char keyFill, const std::string& label = "Phone") {
    return AccountPhone{id, label, "ios", keyOf(keyFill), "2.1", "2026-01-02T03:04:05Z", std::nullopt};
}

class AccountPhonesHarness {
public:
    TempFolder temp{"vz-trust"};
    std::filesystem::path folder = temp / "PhonePad";
    std::filesystem::path file = folder / "account-phones.json";
    // 2026-01-01 00:00:00 UTC.
    ManualClock wall{Date::fromUnix(1767225600)};
    Uptime uptime;
    ScriptedFetch fetch;
    ManualSleep sleep;
    CallbackLog log;

    std::shared_ptr<AccountPhones> make(bool readOnly = false) { return makeAt(file, readOnly); }
    std::shared_ptr<AccountPhones> makeAt(std::optional<std::filesystem::path> at, bool readOnly = false) {
        AccountPhones::Environment environment;
        environment.fetch = fetch.fetch();
        environment.wallClock = wall.reader();
        environment.uptime = [this] { return uptime.now(); };
        environment.sleep = sleep.sleep();
        auto phones = AccountPhones::create(std::move(at), std::move(environment), readOnly);
        log.attach(*phones);
        return phones;
    }

    // Fetches `list` now (the service's clock equals the wall clock unless given).
    AccountPhonesFetch fetchList(AccountPhones& phones, std::vector<AccountPhone> list,
                                 std::optional<Date> serverTime = std::nullopt,
                                 std::optional<double> refreshAfter = std::nullopt) {
        fetch.script(AccountPhonesFetch::phones(std::move(list), serverTime.value_or(wall.now()), refreshAfter));
        return refreshNow(phones);
    }
    // A refresh whose fetch answers at once (scripted before).
    AccountPhonesFetch refreshNow(AccountPhones& phones) {
        std::optional<AccountPhonesFetch> result;
        phones.refresh([&](AccountPhonesFetch answer) { result = std::move(answer); });
        EXPECT_TRUE(result.has_value()) << "the refresh did not complete at once";
        return result.value_or(AccountPhonesFetch::unavailable());
    }

    std::optional<AccountPhonesSaved> savedList() const { return readPrivateDocument<AccountPhonesSaved>(file); }
    std::optional<ConfirmedSaved> savedDecisions() const { return ConfirmedPhonesFile(folder).read(); }
    void writeList(const AccountPhonesSaved& saved) const { ASSERT_TRUE(writePrivateDocument(saved, file)); }
    void writeDecisions(const ConfirmedSaved& saved) const { ASSERT_TRUE(ConfirmedPhonesFile(folder).save(saved)); }
};

}  // namespace testing
}  // namespace vazadar

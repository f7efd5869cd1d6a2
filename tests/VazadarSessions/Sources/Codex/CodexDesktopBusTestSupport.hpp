#pragma once
// A desktop bus source driven by hand (no timer, a manual uptime) against a fake bus in a temp
// Codex home.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"
#include "tests/VazadarSessions/Sources/Codex/FakeDesktopBus.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {

struct CodexDesktopBusSourceTestAccess {
    static int64_t attempts(CodexDesktopBusSource& s) { return s.attempts_; }
    static bool disabled(CodexDesktopBusSource& s) { return s.disabled_; }
    static bool isExpired(CodexDesktopBusSource& s, const std::string& thread) { return s.expired_.contains(thread); }
    static bool isAwaiting(CodexDesktopBusSource& s, const std::string& thread) { return s.awaiting_.contains(thread); }
    static std::string generation(CodexDesktopBusSource& s) { return s.connectionGeneration_; }
};

namespace testing {

using Access = CodexDesktopBusSourceTestAccess;
using Outcome = CodexDesktopAnswerOutcome;

class DesktopBusTest : public ::testing::Test {
protected:
    TempFolder home{"cdb"};
    std::unique_ptr<FakeDesktopBus> bus = std::make_unique<FakeDesktopBus>(home.path());
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(1000);
    std::shared_ptr<CodexDesktopBusSource> source;
    std::mutex mutex;
    std::vector<CodexDesktopBusSource::Output> outputs;
    std::vector<std::string> incompatible;

    void make(std::function<void(CodexDesktopBusSource::Options&)> adjust = {}) {
        CodexDesktopBusSource::Options options;
        options.socket = bus->socketPath();
        options.automaticallyPoll = false;
        options.uptime = [clock = clock] { return clock->load(); };
        if (adjust) adjust(options);
        source = CodexDesktopBusSource::create(
            options,
            [this](std::string text) {
                std::lock_guard lock(mutex);
                incompatible.push_back(std::move(text));
            },
            [this](const CodexDesktopBusSource::Output& output) {
                std::lock_guard lock(mutex);
                outputs.push_back(output);
            });
        source->start();
    }
    void TearDown() override {
        if (source) source->queue()->sync([&] { source->stop(); });
    }
    void advance(double seconds) { clock->store(clock->load() + seconds); }
    void tick() {
        source->queue()->sync([&] { source->tick(); });
    }
    template <class F>
    auto onQueue(F&& work) {
        return source->queue()->sync(std::forward<F>(work));
    }
    CodexDesktopBusSource::Output last() {
        source->queue()->sync([] {});
        std::lock_guard lock(mutex);
        return outputs.empty() ? CodexDesktopBusSource::Output{} : outputs.back();
    }
    size_t outputCount() {
        source->queue()->sync([] {});
        std::lock_guard lock(mutex);
        return outputs.size();
    }
    bool waitOutput(const std::function<bool(const CodexDesktopBusSource::Output&)>& test) {
        return waitFor([&] {
            std::lock_guard lock(mutex);
            return !outputs.empty() && test(outputs.back());
        });
    }
    // Connects, answers initialize and reads the following broadcast of every target.
    void connect(const std::vector<std::string>& threads = {"T1"}) {
        std::vector<CodexDesktopBusSource::ThreadTarget> targets;
        for (const auto& id : threads) targets.push_back({id, "local", std::nullopt});
        source->updateTargets(targets);
        tick();
        ASSERT_TRUE(bus->accept());
        ASSERT_TRUE(bus->initialize("me"));
        ASSERT_TRUE(waitOutput([](const auto& o) { return o.connected; }));
        for (size_t i = 0; i < threads.size(); ++i) ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
    }
    // Sends a snapshot and waits until the thread is covered.
    void cover(const std::string& thread, int64_t revision, JSONValue::Array requests, const std::string& owner = "owner") {
        bus->send(snapshotMessage(thread, owner, revision, std::move(requests)));
        ASSERT_TRUE(bus->barrier());
        ASSERT_TRUE(last().coveredIDs.contains(thread));
    }
    const CodexDesktopBusSource::Request* request(const std::string& thread) {
        static CodexDesktopBusSource::Output held;
        held = last();
        auto found = held.states.find(thread);
        return found == held.states.end() ? nullptr : found->second.request();
    }
};

// Collects an outcome reported on the source's queue.
struct OutcomeBox {
    std::shared_ptr<std::vector<Outcome>> values = std::make_shared<std::vector<Outcome>>();
    std::function<void(Outcome)> completion() {
        return [values = values](Outcome o) { values->push_back(o); };
    }
};

}  // namespace testing
}  // namespace vazadar

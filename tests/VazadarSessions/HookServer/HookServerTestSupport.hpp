#pragma once
// Options that record what a real hook server reports.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "tests/VazadarSessions/HookServer/LongHookServerLimits.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

inline constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline constexpr const char* kControlToken = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Runs a shell command and returns its standard output.
inline std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Records what the server reports, with waits on conditions.
struct Recorder {
    struct Hook {
        std::string agent, event, body;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Hook> hooks;
    std::vector<ApprovalServerEvent> approvals;
    std::vector<HookServerState> states;
    int rejections = 0;

    template <class Pred>
    bool waitUntil(Pred pred, double seconds = defaultWaitLimit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(); });
    }
    // A copy taken under the lock: the server appends from its own queue.
    std::vector<Hook> hookList() {
        std::lock_guard lock(mutex);
        return hooks;
    }
    int rejected() {
        std::lock_guard lock(mutex);
        return rejections;
    }
    std::vector<ApprovalServerEvent> approvalEvents() {
        std::lock_guard lock(mutex);
        return approvals;
    }
};

// Long holds and time-outs: a test of a limit sets that one short.
inline HookServer::Options recordingOptions(Recorder& recorder) {
    HookServer::Options options;
    lengthenHookServerLimits(options);
    options.labelPrefix = "test.vazadar";
    options.token = kToken;
    options.controlToken = kControlToken;
    options.onHook = [&recorder](const AgentKind& agent, const std::string& event, const ParsedHookBody& body, Date) {
        // The body as compact, key-sorted JSON; "null" when it is not a JSON object.
        std::string text = body.value().sortedJSONData().value_or("");
        std::lock_guard lock(recorder.mutex);
        recorder.hooks.push_back({agent.rawValue, event, std::move(text)});
        recorder.changed.notify_all();
    };
    options.onRejected = [&recorder] {
        std::lock_guard lock(recorder.mutex);
        ++recorder.rejections;
        recorder.changed.notify_all();
    };
    options.onStateChange = [&recorder](const HookServerState& state) {
        std::lock_guard lock(recorder.mutex);
        recorder.states.push_back(state);
        recorder.changed.notify_all();
    };
    options.onApproval = [&recorder](const ApprovalServerEvent& event) {
        std::lock_guard lock(recorder.mutex);
        recorder.approvals.push_back(event);
        recorder.changed.notify_all();
    };
    options.approvalPolicy = [](const AgentKind&) { return true; };
    return options;
}

}  // namespace vazadar::testing

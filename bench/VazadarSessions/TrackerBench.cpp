// Session tracker: a publication pass over many sessions with subagents, hook body to
// published snapshot latency, and the publish rate under a burst of hook posts.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/VazadarSessions/Tracker/SessionTrackerTestAccess.hpp"

namespace {

using namespace vazadar;

const std::string kToken = "0123456789abcdef0123456789abcdef";

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/vzb-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

HookEvent makeEvent(const std::string& name, const std::string& session, std::optional<std::string> agentID, Date at,
                    const std::string& payload = "{}") {
    HookEvent e;
    e.name = HookEventName(name);
    e.sessionID = session;
    e.agentID = std::move(agentID);
    e.host = "local";
    e.agent = AgentKind::claudeCode;
    e.receivedAt = at;
    e.payload = *JSONValue::decode(payload);
    return e;
}

SessionTrackerEnvironment quietEnvironment() {
    SessionTrackerEnvironment env;
    env.now = [] { return Date::now(); };
    env.serverNow = [] { return Date::now(); };
    env.uptime = [] { return monotonicSeconds(); };
    env.timings = SessionTrackerEnvironment::defaultTimings();
    env.labelPrefix = "bench.vazadar";
    return env;
}

void BM_PublicationPass(benchmark::State& state) {
    auto env = quietEnvironment();
    env.tickInterval = 3600;
    auto tracker = SessionTracker::create(env);
    SessionTrackingConfiguration config;
    config.enabledAgents = {AgentKind::claudeCode};
    (void)tracker->start(config);  // no token: no server, the state queue still runs
    Date now = Date::now();
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            std::string id = "session-" + std::to_string(i);
            SessionTrackerTestAccess::applyHookEvent(t, makeEvent("UserPromptSubmit", id, std::nullopt, now));
            for (int a = 0; a < 5; ++a) {
                std::string agent = "agent-" + std::to_string(a);
                SessionTrackerTestAccess::applyHookEvent(t, makeEvent("SubagentStart", id, agent, now, R"({"agent_type":"Explore"})"));
                SessionTrackerTestAccess::applyHookEvent(t, makeEvent("PreToolUse", id, agent, now, R"({"tool_name":"Grep","tool_use_id":"g)" + std::to_string(a) + "\"}"));
            }
        }
        // The first pass fills the order and activity caches; the loop measures later passes.
        int64_t tick = 0;
        SessionTrackerTestAccess::publish(t, now);
        for (auto _ : state) {
            SessionTrackerTestAccess::publish(t, now.addingTimeInterval(0.25 * static_cast<double>(++tick)));
        }
    });
    tracker->stop();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PublicationPass)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool postHook(const std::string& socket, const std::string& event, const std::string& body) {
    int fd = connectTo(socket);
    if (fd < 0) return false;
    std::string request = "POST /h/" + kToken + "/" + event + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return sent == static_cast<ssize_t>(request.size());
}

struct LiveTracker {
    TempFolder folder;
    std::shared_ptr<SessionTracker> tracker;
    std::string socket;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int64_t> publications{0};
    std::string lastTool;

    LiveTracker() {
        socket = folder.path + "/hooks.sock";
        tracker = SessionTracker::create(quietEnvironment());
        tracker->addObserver([this](const std::vector<SessionSnapshot>& list) {
            ++publications;
            std::lock_guard lock(mutex);
            lastTool = list.empty() ? "" : list.front().toolLabel.value_or("");
            changed.notify_all();
        });
        SessionTrackingConfiguration config;
        config.enabledAgents = {AgentKind::claudeCode};
        config.hookToken = kToken;
        config.hookSocketPath = socket;
        if (!tracker->start(config)) std::abort();
    }
    ~LiveTracker() { tracker->stop(); }
};

void BM_HookToPublishedSnapshot(benchmark::State& state) {
    LiveTracker live;
    postHook(live.socket, "UserPromptSubmit", R"({"session_id":"s1","hook_event_name":"UserPromptSubmit"})");
    int64_t n = 0;
    for (auto _ : state) {
        std::string command = "cmd" + std::to_string(++n);
        std::string body = R"({"session_id":"s1","hook_event_name":"PreToolUse","tool_name":"Bash","tool_use_id":"t)" +
                           std::to_string(n) + R"(","tool_input":{"command":")" + command + "\"}}";
        postHook(live.socket, "PreToolUse", body);
        std::unique_lock lock(live.mutex);
        live.changed.wait_for(lock, std::chrono::seconds(5), [&] { return live.lastTool.find(command) != std::string::npos; });
    }
}
BENCHMARK(BM_HookToPublishedSnapshot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 hook posts spread over one second: the ticks share the publish spacing, so the rate
// stays at or under 30 a second.
void BM_HookBurstPublishRate(benchmark::State& state) {
    LiveTracker live;
    double rate = 0;
    for (auto _ : state) {
        int64_t before = live.publications.load();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            auto due = start + std::chrono::microseconds(1000 * i);
            std::this_thread::sleep_until(due);
            std::string body = R"({"session_id":"s)" + std::to_string(i % 20) + R"(","hook_event_name":"PreToolUse","tool_name":"Read","tool_use_id":"r)" +
                               std::to_string(i) + "\"}";
            postHook(live.socket, "PreToolUse", body);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rate = static_cast<double>(live.publications.load() - before) / seconds;
    }
    state.counters["publishes_per_second"] = rate;
}
BENCHMARK(BM_HookBurstPublishRate)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

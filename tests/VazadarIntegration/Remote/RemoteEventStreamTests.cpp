#include <gtest/gtest.h>

#include <mutex>

#include "VazadarIntegration/Remote/RemoteEventStream.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// A stream whose "ssh" is a shell command line run by /bin/sh, with short waits.
class RemoteEventStreamTest : public ::testing::Test {
protected:
    std::unique_ptr<RemoteEventStream> make(const std::string& command, std::optional<std::string> input = std::nullopt,
                                            double connectedAfter = 30) {
        RemoteStreamTiming timing;
        timing.connectedAfter = connectedAfter;
        timing.backoff = {0.01, 0.04, 30, 0.01};
        auto stream = std::make_unique<RemoteEventStream>("devbox", "/bin/sh", std::vector<std::string>{"-c", command},
                                                          std::move(input), timing);
        stream->setOnEvent([this](HookEvent event) {
            std::lock_guard lock(mutex);
            events.push_back(event.sessionID);
        });
        stream->setOnStateChange([this](RemoteStreamState state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
        });
        return stream;
    }
    std::vector<std::string> eventList() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::vector<RemoteStreamState> stateList() {
        std::lock_guard lock(mutex);
        return states;
    }
    size_t countOf(RemoteStreamState::Kind kind) {
        size_t n = 0;
        for (const auto& state : stateList()) n += state.kind == kind;
        return n;
    }

    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<RemoteStreamState> states;
    TempFolder folder{"vzr"};
};

std::string spool(const std::string& session) { return R"({"event":"Stop","payload":{"session_id":")" + session + R"("}})"; }

TEST_F(RemoteEventStreamTest, LinesBecomeEventsAndAnExitIsADisconnection) {
    auto stream = make("printf '%s\\r\\n%s\\n\\r\\n%s\\n' '" + spool("s1") + "' 'not json' '" + spool("s2") +
                       "'; exec sleep 30");
    stream->start();
    ASSERT_TRUE(waitFor([&] { return eventList().size() == 2; }));
    EXPECT_EQ(eventList(), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(stream->dropped(), 1);
    EXPECT_EQ(stateList(), (std::vector<RemoteStreamState>{RemoteStreamState::connecting(), RemoteStreamState::connected()}));
    stream->stop();
    EXPECT_EQ(stream->state(), RemoteStreamState::stopped());
    EXPECT_EQ(stateList().back(), RemoteStreamState::stopped());
}

TEST_F(RemoteEventStreamTest, RefusalsBackOffWithSshsLastWords) {
    auto stream = make("echo 'devbox: Permission denied (publickey).  ' >&2; exit 255");
    stream->start();
    ASSERT_TRUE(waitFor([&] { return countOf(RemoteStreamState::Kind::disconnected) >= 4; }));
    stream->stop();
    std::vector<double> delays;
    for (const auto& state : stateList()) {
        if (state.kind != RemoteStreamState::Kind::disconnected) continue;
        EXPECT_EQ(state.reason, "devbox: Permission denied (publickey).");
        delays.push_back(state.retryIn);
    }
    EXPECT_EQ(std::vector<double>(delays.begin(), delays.begin() + 4), (std::vector<double>{0.01, 0.02, 0.04, 0.04}));
    EXPECT_EQ(stream->state(), RemoteStreamState::stopped());
}

TEST_F(RemoteEventStreamTest, SilentExitNamesTheStatus) {
    auto stream = make("exit 3");
    stream->start();
    ASSERT_TRUE(waitFor([&] { return countOf(RemoteStreamState::Kind::disconnected) >= 1; }));
    stream->stop();
    for (const auto& state : stateList())
        if (state.kind == RemoteStreamState::Kind::disconnected) {
            EXPECT_EQ(state.reason, "ssh exited with status 3");
        }
}

TEST_F(RemoteEventStreamTest, TheInputScriptReachesTheProcessAndASilentOneConnects) {
    auto stream = make("cat", spool("from-input") + "\n", 0.05);
    stream->start();
    ASSERT_TRUE(waitFor([&] { return eventList() == std::vector<std::string>{"from-input"}; }));
    stream->stop();

    states.clear();
    auto silent = make("exec sleep 30", std::nullopt, 0.05);
    silent->start();
    ASSERT_TRUE(waitFor([&] { return silent->state() == RemoteStreamState::connected(); }));
    EXPECT_EQ(stateList().front(), RemoteStreamState::connecting());
}

TEST_F(RemoteEventStreamTest, StoppingFromTheEventCallbackEndsTheRead) {
    auto stream = make("printf '%s\\n%s\\n' '" + spool("first") + "' '" + spool("second") + "'; exec sleep 30");
    RemoteEventStream* raw = stream.get();
    stream->setOnEvent([this, raw](HookEvent event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(event.sessionID);
        }
        raw->stop();
    });
    stream->start();
    ASSERT_TRUE(waitFor([&] { return stream->state() == RemoteStreamState::stopped() && !eventList().empty(); }));
    EXPECT_EQ(eventList(), std::vector<std::string>{"first"});
}

TEST_F(RemoteEventStreamTest, AMissingExecutableRetries) {
    RemoteStreamTiming timing;
    timing.backoff = {0.01, 0.04, 30, 0.01};
    RemoteEventStream stream("devbox", folder / "no-ssh", {}, std::nullopt, timing);
    std::vector<RemoteStreamState> seen;
    std::mutex seenMutex;
    stream.setOnStateChange([&](RemoteStreamState state) {
        std::lock_guard lock(seenMutex);
        seen.push_back(state);
    });
    stream.start();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(seenMutex);
        return seen.size() >= 4;
    }));
    stream.stop();
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seen[1].kind, RemoteStreamState::Kind::disconnected);
    EXPECT_EQ(seen[1].reason, "could not start " + (folder / "no-ssh").string() + ": No such file or directory");
    EXPECT_EQ(seen[2], RemoteStreamState::connecting());
}

}  // namespace

// The adapter source's upkeep over the real socket: the bound on the adapter table, the sweep
// timer taking sessions offline, then away, and ending quiet registrations, the settling of
// finished sessions, and peers of another user kept away from the API.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "tests/VazadarSessions/Sources/Adapter/AdapterAPITestSupport.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using namespace vazadar::testing;

std::optional<AdapterSessionRow> sessionIn(const ExternalAdapterSource::Output& output, const std::string& id,
                                           const std::string& host = "local") {
    for (const auto& s : output.sessions)
        if (s.id == id && s.host == host) return s;
    return std::nullopt;
}

const ExternalAdapterInfo* adapterIn(const ExternalAdapterSource::Output& output, const std::string& id) {
    for (const auto& a : output.adapters)
        if (a.descriptor.id.rawValue == id) return &a;
    return nullptr;
}

TEST_F(AdapterAPI, TrimDropsTheOldestUnregisteredAdapterPastThirtyTwo) {
    // The keeper is the oldest entry but stays registered, so the trim passes it over.
    ASSERT_EQ(registerBot("dev.example.keeper").status, 201);
    auto cycle = [&](const std::string& id, int expected) {
        clock.advance(1);
        EXPECT_EQ(registerBot(id).status, expected) << id;
        EXPECT_EQ(call("DELETE", "/a/v1/adapters/" + id).status, 204) << id;
    };
    for (int i = 0; i < 31; ++i) cycle("dev.example.b" + std::to_string(i), 201);
    auto output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 32u) << "32 entries are kept";
    EXPECT_TRUE(adapterIn(output, "dev.example.b0"));

    cycle("dev.example.b31", 201);
    output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 32u);
    EXPECT_FALSE(adapterIn(output, "dev.example.b0")) << "the oldest unregistered entry goes";
    ASSERT_TRUE(adapterIn(output, "dev.example.keeper"));
    EXPECT_TRUE(adapterIn(output, "dev.example.keeper")->isRegistered);
    EXPECT_TRUE(adapterIn(output, "dev.example.b31"));

    // A trimmed adapter comes back as a new entry, and the next oldest makes room.
    cycle("dev.example.b0", 201);
    output = lastOutput();
    EXPECT_EQ(output.adapters.size(), 32u);
    EXPECT_FALSE(adapterIn(output, "dev.example.b1"));
    EXPECT_TRUE(adapterIn(output, "dev.example.b0"));
}

class AdapterSweep : public AdapterAPI {
protected:
    void SetUp() override {
        sweepInterval = 0.005;
        AdapterAPI::SetUp();
        ASSERT_EQ(registerBot().status, 201);
        source->setAccess({AgentKind("dev.example.bot")}, {}, {});
    }
    // Waits for a publication the sweep makes; no request is sent meanwhile.
    bool waitForOutput(const std::function<bool(const ExternalAdapterSource::Output&)>& predicate) {
        return waitFor([&] {
            std::lock_guard lock(mutex);
            return !outputs.empty() && predicate(outputs.back());
        });
    }
};

TEST_F(AdapterSweep, SessionsGoOfflineThenAwayAndQuietRegistrationsEnd) {
    const Date start = clock.now();
    ASSERT_EQ(call("PUT", "/a/v1/adapters/dev.example.bot/sessions",
                   R"({"sessions":[{"id":"s0","title":"A","activity":"thinking","ttlSeconds":10},)"
                   R"({"id":"s1","title":"B","activity":"thinking","ttlSeconds":11},)"
                   R"({"id":"keeper","title":"K","activity":"thinking","ttlSeconds":3600}]})")
                  .status,
              200);
    ASSERT_EQ(lastOutput().sessions.size(), 3u);

    clock.set(start.addingTimeInterval(10.5));
    ASSERT_TRUE(waitForOutput([](const auto& output) {
        auto s0 = sessionIn(output, "s0");
        return s0 && s0->activity == SessionActivity::offline;
    })) << "the sweep shows an unrenewed session offline";
    auto output = lastOutput();
    EXPECT_EQ(sessionIn(output, "s0")->activitySince, start.addingTimeInterval(10));
    EXPECT_EQ(sessionIn(output, "s1")->activity, SessionActivity::thinking);

    // The keeper's updates keep the registration alive without renewing s0 or s1.
    for (int at = 50; at <= 600; at += 50) {
        clock.set(start.addingTimeInterval(at));
        ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/sessions/keeper", "{}").status, 200) << at;
    }
    // At ttl + 600 s s1 is kept (the bound is inclusive); in the same sweep s0, past its own, goes.
    clock.set(start.addingTimeInterval(611));
    ASSERT_TRUE(waitForOutput([](const auto& output) { return !sessionIn(output, "s0"); }));
    output = lastOutput();
    ASSERT_TRUE(sessionIn(output, "s1"));
    EXPECT_EQ(sessionIn(output, "s1")->activity, SessionActivity::offline);
    clock.set(start.addingTimeInterval(611.5));
    ASSERT_TRUE(waitForOutput([](const auto& output) { return !sessionIn(output, "s1"); }));
    EXPECT_TRUE(sessionIn(lastOutput(), "keeper"));

    // 60 s after the adapter's last request the sweep ends its registration and takes its sessions.
    clock.set(start.addingTimeInterval(660));
    ASSERT_TRUE(waitForOutput([](const auto& output) { return output.sessions.empty(); }));
    output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 1u);
    EXPECT_FALSE(output.adapters[0].isRegistered) << "the adapter stays listed";
}

TEST_F(AdapterAPI, SettleFinishedSessionTurnsOnlyThatDoneSessionIdle) {
    ASSERT_EQ(registerBot().status, 201);
    source->setAccess({AgentKind("dev.example.bot")}, {}, {});
    const std::string sessions = R"({"sessions":[{"id":"a","title":"A","activity":"done"},)"
                                 R"({"id":"a","host":"box","title":"A","activity":"done"},)"
                                 R"({"id":"b","title":"B","activity":"thinking"}]})";
    struct Case {
        std::string uid;
        SessionActivity localA, boxA, b;
    };
    const std::vector<Case> cases = {
        {"dev.example.bot/local/a", SessionActivity::idle, SessionActivity::done, SessionActivity::thinking},
        {"dev.example.bot/box/a", SessionActivity::done, SessionActivity::idle, SessionActivity::thinking},
        {"dev.example.bot/local/b", SessionActivity::done, SessionActivity::done, SessionActivity::thinking},
        {"a", SessionActivity::done, SessionActivity::done, SessionActivity::thinking},
        {"dev.example.other/local/a", SessionActivity::done, SessionActivity::done, SessionActivity::thinking},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call("PUT", "/a/v1/adapters/dev.example.bot/sessions", R"({"sessions":[]})").status, 200);
        ASSERT_EQ(call("PUT", "/a/v1/adapters/dev.example.bot/sessions", sessions).status, 200);
        const Date pushed = clock.now();
        clock.advance(5);
        source->settleFinishedSession(c.uid);
        auto output = lastOutput();
        auto expect = [&](const std::string& id, const std::string& host, SessionActivity activity) {
            auto s = sessionIn(output, id, host);
            ASSERT_TRUE(s) << c.uid << " " << host << "/" << id;
            EXPECT_EQ(s->activity, activity) << c.uid << " " << host << "/" << id;
            EXPECT_EQ(s->activitySince, activity == SessionActivity::idle ? clock.now() : pushed) << c.uid << " " << id;
        };
        expect("a", "local", c.localA);
        expect("a", "box", c.boxA);
        expect("b", "local", c.b);
    }
}

TEST_F(AdapterAPI, PeersOfAnotherUserNeverReachTheAPI) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    // Open the way for the other user; the listener checked its folder when it started.
    ::chmod(folder.string().c_str(), 0711);
    ::chmod(socketPath.c_str(), 0666);
    const std::string request = wire("PUT", "/a/v1/adapters/dev.example.bot", minimalBody, standardHeaders());
    auto address = unixSocketAddress(socketPath);
    ASSERT_TRUE(address);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) ::_exit(3);
        ssize_t sent = ::write(fd, request.data(), request.size());
        (void)sent;
        char byte;
        // The server closes the connection without a reply (an end, or a reset for the unread request).
        ::_exit(::read(fd, &byte, 1) <= 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(recorder.waitUntil([&] { return recorder.rejections == 1; }));
    EXPECT_TRUE(lastOutput().adapters.empty()) << "the registration never reached the source";
    EXPECT_EQ(registerBot().status, 201) << "our own user is served";
}

}  // namespace
}  // namespace vazadar

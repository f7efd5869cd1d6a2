// Spawn end to end: the real vazadar-services with the shipped core launches fake providers
// (shell scripts installed where Claude Code lives) inside bubblewrap on real git repositories.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"
#include "tests/VazadarServiceHost/ServicesProgramFixture.hpp"
#include "tests/VazadarServiceHost/SpawnWorkspaceFixture.hpp"
#include "tests/support/HookSocketClient.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

// What the fake provider does is chosen by words in its objective (its arguments).
constexpr const char* fakeProvider = R"(#!/bin/sh
case "$*" in
*ignore-term*) trap '' TERM; while :; do sleep 1; done ;;
*sleep*) while :; do sleep 1; done ;;
*limit*) echo "You have hit your usage limit"; exit 1 ;;
*) printf 'changed\n' > README.md; printf 'new\n' > added.txt; rm -f old.txt; echo done; exit 0 ;;
esac
)";

class SpawnProgramTest : public testing::ServicesProgramFixture {
protected:
    std::string core() const override { return testing::readFile(testing::coreScript()); }

    void SetUp() override {
        if (!SpawnLauncher::probeSandbox()) GTEST_SKIP() << "bubblewrap cannot make a user namespace here";
        ServicesProgramFixture::SetUp();
        const fs::path versions = home() / ".local" / "share" / "claude" / "versions";
        fs::create_directories(versions);
        fs::create_directories(home() / ".local" / "bin");
        testing::writeFile(versions / "2.1.3", fakeProvider);
        fs::permissions(versions / "2.1.3", fs::perms::owner_all);
        fs::create_symlink(versions / "2.1.3", home() / ".local" / "bin" / "claude");
        fs::create_directories(temp / "git-home");
        testing::makeRepository(temp / "git-home", repository(), {{"README.md", "hello\n"}, {"old.txt", "old\n"}});
    }
    fs::path repository() const { return temp / "repo"; }

    // One request as the application: a connection of its own from the install's bin.
    JSONValue native(const std::string& method, const std::string& params = "{}") {
        ProcessRunRequest client;
        client.executable = prefix() / "bin" / "vazadar";
        client.arguments = {socketPath(), hello(ServicesProgramFixture::native()),
                            R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":)" + params + "}"};
        client.timeout = 20;
        auto output = ProcessRunner::runBlocking(client);
        EXPECT_TRUE(output);
        const std::string text = output ? output->stdout : "";
        const size_t newline = text.find('\n');
        auto reply = newline == std::string::npos ? std::nullopt : jsonObject(text.substr(newline + 1));
        EXPECT_TRUE(reply) << method << ": " << text;
        return reply ? *reply : JSONValue();
    }
    JSONValue result(const std::string& method, const std::string& params = "{}") {
        JSONValue reply = native(method, params);
        EXPECT_TRUE(reply.member("result")) << method << " " << *reply.sortedJSONData();
        return reply.member("result") ? *reply.member("result") : JSONValue();
    }
    static std::string text(const JSONValue& value, const char* name) {
        auto found = value.member(name) ? value.member(name)->stringValue() : std::nullopt;
        return found ? std::string(*found) : std::string("<missing ") + name + ">";
    }
    static std::string json(const JSONValue& value) { return *value.sortedJSONData(); }

    // The run as ui.spawn shows it.
    JSONValue run(const std::string& runId) {
        JSONValue spawn = result("ui.spawn");
        const JSONValue::Array* runs = spawn.member("runs") ? spawn.member("runs")->arrayValue() : nullptr;
        if (runs)
            for (const auto& entry : *runs)
                if (text(entry, "run_id") == runId) return entry;
        return JSONValue();
    }
    bool waitForState(const std::string& runId, const std::string& state) {
        return testing::waitFor([&] { return text(run(runId), "state") == state; });
    }
    // Prepares a run of the implement template and approves it.
    JSONValue prepareAndApprove(const std::string& objective, const std::string& extra = "") {
        JSONValue made = result("spawn.prepare", R"({"project":")" + repository().string() +
                                                     R"(","template":"implement","provider":"claude-code","profile":"isolated","objective":")" +
                                                     objective + R"(","deliverables":[],"files":[])" + extra + "}");
        approve(made);
        return made;
    }
    void approve(const JSONValue& made) {
        JSONValue decided = result("spawn.decide", decision(made, *made.member("decision_epoch")->intValue()));
        EXPECT_EQ(text(decided, "state"), "queued");
    }
    static std::string decision(const JSONValue& made, int64_t epoch) {
        return R"({"run_id":")" + text(made, "run_id") + R"(","attempt_id":")" + text(made, "attempt_id") + R"(","manifest_hash":")" +
               text(made, "manifest_hash") + R"(","decision_epoch":)" + std::to_string(epoch) + R"(,"decision":"approve"})";
    }
    fs::path runDirectory(const JSONValue& made) const {
        // The services folder lies outside the home: the runs live beside it.
        return temp / "runs" / text(made, "attempt_id");
    }
};

TEST_F(SpawnProgramTest, PreparedRunIsApprovedLaunchedReviewedAppliedAndDiscarded) {
    start();
    JSONValue spawn = result("ui.spawn");
    EXPECT_EQ(spawn.member("templates")->arrayValue()->size(), 2u);
    ASSERT_TRUE(testing::waitFor([&] { return result("ui.spawn").member("launch_available")->boolValue() == true; }))
        << json(result("ui.spawn"));

    JSONValue made = result("spawn.prepare", R"({"project":")" + repository().string() +
                                                 R"(","template":"implement","provider":"claude-code","profile":"isolated","objective":"edit the readme","deliverables":["a readme"],"files":[]})");
    EXPECT_EQ(text(made, "state"), "awaiting_authorization");
    EXPECT_EQ(text(run(text(made, "run_id")), "state"), "awaiting_authorization");
    // A stale epoch is refused; the run still waits.
    JSONValue stale = native("spawn.decide", decision(made, *made.member("decision_epoch")->intValue() + 1));
    ASSERT_TRUE(stale.member("error") && stale.member("error")->member("data")) << json(stale);
    EXPECT_EQ(text(*stale.member("error")->member("data"), "code"), "CONFLICT") << json(stale);
    approve(made);

    ASSERT_TRUE(waitForState(text(made, "run_id"), "succeeded")) << json(run(text(made, "run_id"))) << log();
    EXPECT_EQ(run(text(made, "run_id")).member("has_result")->boolValue(), true);
    // The user's repository is untouched until the apply.
    EXPECT_EQ(testing::readFile(repository() / "README.md"), "hello\n");

    const std::string target = R"({"run_id":")" + text(made, "run_id") + R"(","attempt_id":")" + text(made, "attempt_id") + R"("})";
    JSONValue review = result("spawn.review", target);
    std::vector<std::string> changes;
    for (const auto& file : *review.member("files")->arrayValue()) changes.push_back(text(file, "path") + " " + text(file, "change"));
    EXPECT_EQ(changes, (std::vector<std::string>{"README.md modified", "added.txt added", "old.txt deleted"}));
    EXPECT_NE(text(review.member("files")->arrayValue()->front(), "diff").find("+changed"), std::string::npos);

    // A wrong hash is refused; the reviewed ones apply every change to the project.
    EXPECT_TRUE(native("spawn.apply", R"({"run_id":")" + text(made, "run_id") + R"(","attempt_id":")" + text(made, "attempt_id") +
                                          R"(","base_hash":"x","content_hash":")" + text(review, "content_hash") + R"("})")
                    .member("error"));
    JSONValue applied = result("spawn.apply", R"({"run_id":")" + text(made, "run_id") + R"(","attempt_id":")" + text(made, "attempt_id") +
                                                  R"(","base_hash":")" + text(review, "base_hash") + R"(","content_hash":")" +
                                                  text(review, "content_hash") + R"("})");
    EXPECT_EQ(text(*applied.member("next"), "kind"), "replace");
    ASSERT_TRUE(testing::waitFor([&] { return text(*result("spawn.review", target).member("apply"), "phase") == "completed"; })) << log();
    EXPECT_EQ(testing::readFile(repository() / "README.md"), "changed\n");
    EXPECT_EQ(testing::readFile(repository() / "added.txt"), "new\n");
    EXPECT_FALSE(fs::exists(repository() / "old.txt"));

    // Discard: a preview first, then only the run's own folder goes.
    const fs::path directory = runDirectory(made);
    ASSERT_TRUE(fs::exists(directory / "workspace" / "README.md"));
    JSONValue preview = result("spawn.discard", target);
    EXPECT_TRUE(fs::exists(directory));
    result("spawn.discard", R"({"run_id":")" + text(made, "run_id") + R"(","attempt_id":")" + text(made, "attempt_id") +
                                R"(","confirmation_token":")" + text(preview, "confirmation_token") + R"("})");
    EXPECT_FALSE(fs::exists(directory));
    EXPECT_TRUE(fs::exists(directory.parent_path()));
    EXPECT_EQ(testing::readFile(repository() / "README.md"), "changed\n");
    EXPECT_NE(log().find("spawn: " + text(made, "attempt_id") + " exited code=0 state=succeeded"), std::string::npos) << log();
    EXPECT_EQ(stop()->status, 0);
}

TEST_F(SpawnProgramTest, FailuresAndTimeLimitsAreReported) {
    start();
    ASSERT_TRUE(testing::waitFor([&] { return result("ui.spawn").member("launch_available")->boolValue() == true; }));
    JSONValue limited = prepareAndApprove("hit the limit");
    ASSERT_TRUE(waitForState(text(limited, "run_id"), "failed")) << log();
    EXPECT_EQ(text(run(text(limited, "run_id")), "terminal_reason"), "provider_usage_limit");

    // A sleeper past its time limit is stopped and reported failed.
    JSONValue late = prepareAndApprove("sleep", R"(,"time_limit_sec":1)");
    ASSERT_TRUE(waitForState(text(late, "run_id"), "failed")) << log();
    EXPECT_EQ(text(run(text(late, "run_id")), "terminal_reason"), "time_limit_exceeded");
    EXPECT_NE(log().find("spawn: " + text(late, "attempt_id") + " reached its time limit; terminating"), std::string::npos) << log();

    // A run stopped by the user: cancelled, reported once, its folder kept for review.
    JSONValue sleeper = prepareAndApprove("sleep");
    ASSERT_TRUE(waitForState(text(sleeper, "run_id"), "running")) << log();
    JSONValue cancel = result("spawn.cancel", R"({"run_id":")" + text(sleeper, "run_id") + R"("})");
    EXPECT_EQ(text(*cancel.member("dispatch_action"), "operation"), "abort");
    ASSERT_TRUE(waitForState(text(sleeper, "run_id"), "cancelled")) << log();
    EXPECT_EQ(run(text(sleeper, "run_id")).member("has_result")->boolValue(), true);
    EXPECT_EQ(stop()->status, 0);
}

TEST_F(SpawnProgramTest, AgentSpawnsAndAbortsWhileOtherRequestsAreAnswered) {
    start();
    JSONValue created = result("registrations.create", R"({"modules":["spawn"]})");
    auto store = RegistrationStore::open(services() / "registrations");
    auto registration = store->lookup(text(*created.member("registration"), "registrationId"));
    ASSERT_TRUE(registration);
    auto mcp = testing::HookSocketClient::unixSocket(socketPath());
    mcp.writeLine(hello(*registration).insert(1, R"("module":"spawn",)"));
    ASSERT_TRUE(mcp.readLine());
    auto tool = [&](int id, const std::string& name, const std::string& arguments) {
        mcp.writeLine(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name +
                      R"(","arguments":)" + arguments + "}}");
        auto line = mcp.readLine();
        auto reply = line ? jsonObject(*line) : std::nullopt;
        const JSONValue* content = reply && reply->member("result") ? reply->member("result")->member("content") : nullptr;
        auto inner = content ? jsonObject(*content->arrayValue()->front().member("text")->stringValue()) : std::nullopt;
        EXPECT_TRUE(inner) << (line ? *line : "no reply");
        return inner ? *inner : JSONValue();
    };
    const std::string manifest = R"({"project":")" + repository().string() +
                                 R"(","template":"implement","provider":"claude-code","objective":"ignore-term please"})";
    JSONValue made = tool(1, "bot_spawn", R"({"manifest":)" + manifest + R"(,"idempotency_key":"k1"})");
    EXPECT_EQ(text(made, "state"), "awaiting_authorization") << json(made);
    // The same key gives the same run.
    EXPECT_EQ(text(tool(2, "bot_spawn", R"({"manifest":)" + manifest + R"(,"idempotency_key":"k1"})"), "run_id"), text(made, "run_id"));
    approve(made);
    ASSERT_TRUE(waitForState(text(made, "run_id"), "running")) << log();
    EXPECT_EQ(text(tool(3, "bot_status", R"({"run":")" + text(made, "run_id") + R"("})"), "state"), "running");

    // The provider ignores TERM: the abort waits out its grace outside the core, so the
    // application is answered meanwhile.
    JSONValue aborted = tool(4, "bot_abort", R"({"run":")" + text(made, "run_id") + R"("})");
    EXPECT_EQ(text(*aborted.member("dispatch_action"), "operation"), "abort") << json(aborted);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(native("ping").member("result"));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    ASSERT_TRUE(waitForState(text(made, "run_id"), "cancelled")) << log();
    JSONValue read = tool(5, "bot_read", R"({"run":")" + text(made, "run_id") + R"("})");
    EXPECT_EQ(text(read, "state"), "cancelled");
    EXPECT_EQ(stop()->status, 0);
}

TEST_F(SpawnProgramTest, KilledHelperReconcilesItsRunAtTheNextStart) {
    start();
    JSONValue made = prepareAndApprove("sleep");
    ASSERT_TRUE(waitForState(text(made, "run_id"), "running")) << log();
    // SIGKILL the helper: the provider outlives it.
    int32_t helperPid = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == program()) helperPid = std::atoi(entry.path().filename().c_str());
    }
    ASSERT_GT(helperPid, 0);
    ASSERT_EQ(::kill(helperPid, SIGKILL), 0);
    helper_.get();
    ASSERT_EQ(text(made, "run_id").empty(), false);
    const fs::path ledger = services() / "spawn-process-ledger";
    ASSERT_FALSE(fs::is_empty(ledger));

    start();
    ASSERT_TRUE(waitForState(text(made, "run_id"), "interrupted")) << log();
    EXPECT_NE(log().find("spawn: " + text(made, "attempt_id") + " helper_restarted termination confirmed"), std::string::npos) << log();
    EXPECT_TRUE(fs::is_empty(ledger));
    EXPECT_EQ(stop()->status, 0);
}

}  // namespace
}  // namespace vazadar

// The spawn driver's exchanges with a scripted core: the launch pass's limits and failure
// reports, a blocked start, a quarantined ledger entry, and the apply relay.
#include <gtest/gtest.h>

#include <mutex>

#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "VazadarServiceHost/Spawn/SpawnRecovery.hpp"
#include "VazadarServiceHost/Spawn/SpawnSupervisorDriver.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

class SpawnSupervisorDriverTest : public ::testing::Test {
protected:
    // Answers each operation with `answer` and records "<operation> <payload>".
    std::shared_ptr<SpawnSupervisorDriver> driver(std::function<std::string(const std::string&, const JSONValue&)> answer) {
        SpawnSupervisorDriver::Settings settings;
        settings.supervisorCall = [this, answer](const std::string& operation, const std::string& payload) -> std::optional<JSONValue> {
            auto decoded = jsonObject(payload);
            std::lock_guard lock(mutex);
            sent.push_back(operation + " " + payload);
            return jsonObject(answer(operation, decoded ? *decoded : JSONValue()));
        };
        settings.servicesDirectory = temp / "services";
        settings.runRoot = temp / "runs";
        settings.realHome = (temp / "home").string();
        settings.user = "tester";
        settings.discover = [] { return std::vector<ProviderInstall>{}; };
        settings.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logged.push_back(line);
        };
        settings.tickSeconds = 3600;
        return SpawnSupervisorDriver::create(std::move(settings));
    }
    std::vector<std::string> operations() {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const auto& line : sent) names.push_back(line.substr(0, line.find(' ')));
        return names;
    }

    testing::TempFolder temp{"vzd"};
    std::mutex mutex;
    std::vector<std::string> sent;
    std::vector<std::string> logged;
};

TEST_F(SpawnSupervisorDriverTest, LaunchPassAsksAtMostFourTimesAndReportsUnreadableLaunches) {
    int offered = 0;
    auto spawn = driver([&](const std::string& operation, const JSONValue&) -> std::string {
        if (operation != "next_launch") return R"({"state":"failed"})";
        // Undecodable launches, every other one without an id.
        return ++offered % 2 ? R"({"launch":{"attempt_id":"att_x"}})" : R"({"launch":{}})";
    });
    spawn->recoverAndRequestLaunch();
    EXPECT_EQ(operations(), (std::vector<std::string>{"next_launch", "launch_failed", "next_launch", "next_launch", "launch_failed",
                                                      "next_launch"}));
    EXPECT_EQ(sent[1], R"(launch_failed {"attempt_id":"att_x","reason":"launch_unreadable"})");
    EXPECT_EQ(sent[0], R"(next_launch {"provider_versions":{},"run_root":")" + (temp / "runs").string() + R"(","user":"tester"})");
    EXPECT_EQ(fs::status(temp / "runs").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(spawn->liveAttemptIds().empty());
}

TEST_F(SpawnSupervisorDriverTest, PreparationFailuresAndBlockedRunsAreReported) {
    bool once = false;
    auto spawn = driver([&](const std::string& operation, const JSONValue&) -> std::string {
        if (operation == "next_launch" && !once) {
            once = true;
            return R"({"launch":{"run_id":"run_1","attempt_id":"att_1","provider":"codex","template":"implement","tier":"certified",
              "workspace_base":"/nowhere","objective":"o","run_home":"/r/att_1/home","config_dir":"/r/att_1/home/.codex","credential":"c","env":[]}})";
        }
        if (operation == "next_launch") return R"({"blocked":{"reason":"capacity"}})";
        return R"({"state":"failed"})";
    });
    spawn->recoverAndRequestLaunch();
    EXPECT_EQ(operations(), (std::vector<std::string>{"next_launch", "launch_failed", "next_launch"}));
    EXPECT_EQ(sent[1], R"(launch_failed {"attempt_id":"att_1","reason":"provider_not_installed"})");
    EXPECT_EQ(logged, (std::vector<std::string>{"spawn: att_1 launch_failed provider_not_installed state=failed",
                                                "spawn: next run blocked: capacity"}));
}

TEST_F(SpawnSupervisorDriverTest, UnreadableLedgerBlocksLaunchesAndACorruptEntryDegradesHealth) {
    // The ledger folder is a file: the reconciliation fails, nothing ever launches.
    fs::create_directories(temp / "services");
    testing::writeFile(temp / "services" / "spawn-process-ledger", "");
    auto blocked = driver([](const std::string&, const JSONValue&) { return std::string(R"({})"); });
    blocked->recoverAndRequestLaunch();
    blocked->requestLaunch();
    EXPECT_TRUE(blocked->liveAttemptIds().empty());
    EXPECT_TRUE(operations().empty());
    EXPECT_EQ(logged.front(), "spawn: recovery ledger unavailable; launches blocked");

    // A corrupt entry is set aside and reported; launches go on.
    fs::remove(temp / "services" / "spawn-process-ledger");
    SpawnRecovery ledger(temp / "services" / "spawn-process-ledger");
    ASSERT_TRUE(ledger.record("att_1", SpawnRecord{4242, 4242, 1, true, true, "/bin/true"}));
    testing::writeFile(ledger.entryPath("att_1"), "{not json");
    logged.clear();
    auto degraded = driver([](const std::string&, const JSONValue&) { return std::string(R"({"ok":true})"); });
    degraded->recoverAndRequestLaunch();
    EXPECT_EQ(operations(), (std::vector<std::string>{"health", "next_launch"}));
    EXPECT_EQ(sent[0], R"(health {"state":"degraded"})");
    EXPECT_TRUE(fs::exists(ledger.entryPath("att_1").string() + ".corrupt"));
}

TEST_F(SpawnSupervisorDriverTest, ApplyRelayStopsAtTheEndMarkersAndAtTheFirstFailedStep) {
    fs::create_directories(temp / "ws");
    fs::create_directories(temp / "target");
    testing::writeFile(temp / "ws" / "a.txt", "new\n");
    const std::string roots = R"({"ok":true,"workspace_root":")" + (temp / "ws").string() + R"(","target_root":")" +
                              (temp / "target").string() + R"(","staging_root":")" + (temp / "staging").string() + R"("})";
    auto spawn = driver([&](const std::string& operation, const JSONValue& payload) -> std::string {
        if (operation == "apply_roots") return roots;
        const JSONValue* action = payload.member("action");
        const std::string to = action && action->member("to") ? std::string(*action->member("to")->stringValue()) : "";
        // The second step lands where a file already stands: it fails locally.
        if (to.ends_with("a.txt")) return R"({"ok":true,"next":{"kind":"replace","from":")" + (temp / "ws" / "a.txt").string() + R"(","to":")" + (temp / "target" / "b.txt").string() + R"("}})";
        return R"({"ok":true,"next":{"kind":"complete"}})";
    });
    testing::writeFile(temp / "target" / "b.txt", "mine\n");
    spawn->applySteps("apl_1", *JSONValue::decode(R"({"kind":"complete"})"));
    spawn->applySteps("apl_2", *JSONValue::decode(R"({"kind":"replace","index":0,"from":")" + (temp / "ws" / "a.txt").string() +
                                                  R"(","to":")" + (temp / "target" / "a.txt").string() + R"("})"));
    (void)spawn->liveAttemptIds();
    EXPECT_EQ(operations(), (std::vector<std::string>{"apply_roots", "apply_roots", "apply_step", "apply_step"}));
    EXPECT_NE(sent[2].find(R"("executed":true)"), std::string::npos) << sent[2];
    EXPECT_NE(sent[3].find(R"("executed":false)"), std::string::npos) << sent[3];
    EXPECT_EQ(testing::readFile(temp / "target" / "a.txt"), "new\n");
    EXPECT_EQ(testing::readFile(temp / "target" / "b.txt"), "mine\n");
    EXPECT_EQ(logged, (std::vector<std::string>{"spawn: apply apl_1 ended at complete", "spawn: apply apl_2 replace could not be executed; stopped",
                                                "spawn: apply apl_2 ended at complete"}));
}

}  // namespace
}  // namespace vazadar

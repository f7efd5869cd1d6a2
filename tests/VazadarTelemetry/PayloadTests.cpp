#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Upload/Payload.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

std::string fixture(const std::string& name) {
    std::string text = readFile(vazadar::testing::fixturesDir() / "VazadarTelemetry" / name);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

Payload payloadOf(DayAggregate day) {
    Payload p;
    p.day = std::move(day);
    p.mid = "q1w2e3r4t5y6u7i8o9p0aS";
    p.idSrc = MachineIDSource::hw;
    p.partial = true;
    return p;
}

JSON bodyOf(const Payload& payload) { return *parseJSON(*payload.encoded()); }

Payload smallPayload() {
    DayAggregate day("2025-03-14", telemetryEnvironment());
    day.starts = 2;
    day.minRunning = 95;
    day.minBusy = 30;
    day.unclean = 1;
    AgentDay& claude = day.agents["claude-code"];
    claude.enabled = true;
    claude.sessions = {"00000000000000a1", "00000000000000a2"};
    claude.maxConcurrent = 2;
    claude.busyMin = 30;
    claude.subagents = {"00000000000000b1"};
    day.agents["com.example.tool"] = AgentDay{true, {"00000000000000d1"}, 1, 1, {}};
    day.external = {1, {"00000000000000c1"}, 0};
    day.models[ModelKey{"claude-code", "claude-opus-4-1"}] = ModelDay{{"00000000000000a1", "00000000000000a2"}, 30};
    day.models[ModelKey{"claude-code", "other"}] = ModelDay{{"00000000000000a2"}, 0};
    day.ui = {{"popover", 3}, {"foreign", 5}};
    day.approvals = {{"allow", 2}};
    day.errors = {{"keypadOpen", 1}};
    Payload p = payloadOf(std::move(day));
    ExitRecord exit;
    exit.id = "00000000000000ff";
    exit.day = "2025-03-13";
    exit.reason = "crash";
    exit.signal = "SIGABRT";
    exit.kind = "EXC_CRASH/SIGABRT";
    exit.app = {"1.4.1", "1206", "standard"};
    exit.os = "12.5";
    exit.dbg = 0;
    exit.src = "mk";
    exit.frames = std::vector<ExitRecord::Frame>{{std::nullopt, std::nullopt, "other"}};
    p.exits = {exit};
    return p;
}

Payload worstCasePayload() {
    Payload p = payloadOf(worstCaseDay());
    p.dev = true;
    for (int i = 0; i < 16; ++i) p.exits.push_back(crashRecord(i, 32));
    return p;
}

}  // namespace

TEST(Payload, ASmallDayMatchesItsGoldenBody) {
    const auto body = Payload::bounded(smallPayload());
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->bytes, fixture("upload-small.json"));
    EXPECT_EQ(body->exitIDs, std::vector<std::string>{"00000000000000ff"});
}

TEST(Payload, TheWorstCaseDayTrimsExitRecordsInOrderUnderTheLimit) {
    const Payload payload = worstCasePayload();
    ASSERT_GT(payload.encoded()->size(), Payload::maxBodyBytes);
    const auto body = Payload::bounded(payload);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->bytes, fixture("upload-worst-case.json"));
    EXPECT_LE(body->bytes.size(), Payload::maxBodyBytes);

    // Every record still travels; the oldest lost their frames and images, the rest kept them,
    // and the body would be too long had one fewer been trimmed.
    ASSERT_EQ(body->exitIDs.size(), 16u);
    const JSON json = *parseJSON(body->bytes);
    size_t trimmed = 0;
    while (trimmed < 16 && !json["exits"][trimmed].contains("frames")) ++trimmed;
    ASSERT_GT(trimmed, 0u);
    ASSERT_LT(trimmed, 16u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(json["exits"][i]["id"], payload.exits[i].id);
        EXPECT_EQ(json["exits"][i].contains("images"), i >= trimmed) << i;
        EXPECT_EQ(json["exits"][i].contains("frames"), i >= trimmed) << i;
    }
    Payload lessTrimmed = payload;
    for (size_t i = 0; i + 1 < trimmed; ++i) lessTrimmed.exits[i].frames.reset(), lessTrimmed.exits[i].images.reset();
    EXPECT_GT(lessTrimmed.encoded()->size(), Payload::maxBodyBytes);

    // Counts are capped, minutes are not; 16 model rows; the dev mark.
    EXPECT_EQ(json["use"], JSON::parse(R"({"minBusy":1440,"minRunning":1440,"starts":100000,"unclean":100000})"));
    EXPECT_EQ(json["models"].size(), 16u);
    EXPECT_EQ(json["agents"]["codex"]["subagents"], 800);
    EXPECT_EQ(json["dev"], 1);
    for (const auto& [name, value] : json["ui"].items()) EXPECT_EQ(value, 100000) << name;
}

TEST(Payload, WholeRecordsGoOldestFirstOnceNoneHasFramesLeft) {
    Payload payload = payloadOf(DayAggregate("2025-03-14", telemetryEnvironment()));
    for (int i = 0; i < 60; ++i) payload.exits.push_back(crashRecord(i, i % 3 == 0 ? 2 : 0));
    const auto body = Payload::bounded(payload);
    ASSERT_TRUE(body.has_value());
    ASSERT_LT(body->exitIDs.size(), 60u);
    ASSERT_FALSE(body->exitIDs.empty());
    // The newest records remain, in order, all without frames.
    const size_t dropped = 60 - body->exitIDs.size();
    for (size_t i = 0; i < body->exitIDs.size(); ++i) EXPECT_EQ(body->exitIDs[i], payload.exits[dropped + i].id);
    EXPECT_EQ(body->bytes.find("\"frames\""), std::string::npos);
    EXPECT_LE(body->bytes.size(), Payload::maxBodyBytes);

    // A day that is too long even without exit records has no body.
    Payload huge = payload;
    huge.day.environment.appVersion = std::string(9000, '1');
    EXPECT_EQ(Payload::bounded(huge), std::nullopt);
    huge.exits.clear();
    EXPECT_EQ(Payload::bounded(huge), std::nullopt);
}

TEST(Payload, BuildNumberAndDeveloperMark) {
    struct Case {
        std::string build;
        std::optional<bool> developerBuild;
        bool developerMode;
        bool buildSent;
        bool dev;
    };
    const Case cases[] = {
        {"1207", false, false, true, false},
        {"1207", std::nullopt, false, true, false},
        {"1207", true, false, true, true},
        {"1207", false, true, true, true},
        {"123456789", false, false, false, true},
        {"12.07", false, false, false, true},
        {"dev", std::nullopt, false, false, true},
    };
    for (const auto& c : cases) {
        Payload p = payloadOf(DayAggregate("2025-03-14", telemetryEnvironment()));
        p.day.environment.build = c.build;
        p.day.environment.developerBuild = c.developerBuild;
        p.dev = c.developerMode;
        const JSON json = bodyOf(p);
        EXPECT_EQ(json["app"].contains("build"), c.buildSent) << c.build;
        EXPECT_EQ(json["app"].value("build", ""), c.buildSent ? c.build : "");
        EXPECT_EQ(json.contains("dev"), c.dev) << c.build;
        EXPECT_EQ(json.value("dev", 0), c.dev ? 1 : 0);
    }
}

TEST(Payload, FixedKeySetsAndTheFirstSixteenModels) {
    DayAggregate day("2025-03-14", telemetryEnvironment());
    day.agents.clear();
    day.agents["com.example.tool"] = AgentDay{true, {"a"}, 1, 1, {}};
    // Twenty models read back from a file: the aggregate itself never grows past 16.
    for (int i = 0; i < 10; ++i) day.models[ModelKey{"zcode", fmt::format("glm-{}", i)}].sessions = {"a"};
    for (int i = 0; i < 10; ++i) day.models[ModelKey{"claude-code", fmt::format("claude-opus-{}", i)}].sessions = {"a"};
    day.keypadModel = "046d:c354";
    const JSON json = bodyOf(payloadOf(day));

    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"agents", "app", "approvals", "day", "errors", "idSrc", "keypad", "mid", "models", "os",
                                              "partial", "settings", "ui", "use", "v"}));
    for (const auto& kind : AgentKind::builtIns())
        EXPECT_EQ(json["agents"][kind.rawValue], JSON::parse(R"({"busyMin":0,"enabled":false,"maxConcurrent":0,"sessions":0,"subagents":0})"));
    EXPECT_EQ(json["agents"].size(), 6u);
    EXPECT_EQ(json["keypad"]["model"], "046d:c354");
    ASSERT_EQ(json["models"].size(), 16u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(json["models"][i]["agent"], "claude-code");
    for (int i = 10; i < 16; ++i) EXPECT_EQ(json["models"][i]["model"], fmt::format("glm-{}", i - 10));
    // The aggregate's stored settings are sent sanitized.
    day.settings = TelemetrySettings::defaults();
    day.settings->targetFPS = 90;
    day.settings->approveFromKeypad = {"zcode", "codex", "zcode", "com.example.tool"};
    const JSON sanitized = bodyOf(payloadOf(day));
    EXPECT_EQ(sanitized["settings"]["targetFPS"], 60);
    EXPECT_EQ(sanitized["settings"]["approveFromKeypad"], JSON::parse(R"(["codex","zcode"])"));
    day.settings->menuBarWaitingDot.reset();
    EXPECT_FALSE(bodyOf(payloadOf(day))["settings"].contains("menuBarWaitingDot"));
}

TEST(Payload, CappedCountsHaveExactlyTheNamedEntries) {
    const std::array<std::string_view, 3> names{"a", "b", "c"};
    EXPECT_EQ(cappedCounts({{"a", 250000}, {"c", -3}, {"x", 1}}, names), (std::map<std::string, int64_t>{{"a", 100000}, {"b", 0}, {"c", -3}}));
}

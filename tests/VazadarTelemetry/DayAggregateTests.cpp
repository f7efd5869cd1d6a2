#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarTelemetry/Aggregates/AnonymousID.hpp"
#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"
#include "VazadarTelemetry/Aggregates/TelemetryDay.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

DayAggregate newDay() { return DayAggregate("2025-03-14", telemetryEnvironment()); }

TelemetrySample sampleOf(std::vector<SessionSnapshot> sessions) {
    TelemetrySample sample = TelemetrySample::empty(TelemetrySettings::defaults());
    sample.sessions = std::move(sessions);
    return sample;
}

}  // namespace

TEST(TelemetryDay, KeysAreUTCDatesWhateverTheTimeZone) {
    ScopedEnvironment env;
    struct Case {
        double unix;
        std::string day;
    };
    const Case cases[] = {
        {1735705800, "2025-01-01"},  // 23:30 on 31 December at UTC-5
        {1735689599, "2024-12-31"},  // one second before midnight UTC
        {1735689600, "2025-01-01"},
        {1709164800, "2024-02-29"},
        {0, "1970-01-01"},
        {253402300799, "9999-12-31"},
    };
    for (const char* zone : {"UTC", "America/New_York", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        env.set("TZ", zone);
        for (const auto& c : cases) EXPECT_EQ(telemetryDay(Date::fromUnix(c.unix)), c.day) << zone << " " << c.unix;
    }
}

TEST(AnonymousID, IsTheFirstEightBytesOfTheSHA256DigestInHex) {
    EXPECT_EQ(anonymousID("claude-code/local/abc"), "ed0bd7fd10e5a79d");
    EXPECT_EQ(anonymousID("codex/devbox/s-1/sub-7"), "060330e5571a21c5");
    EXPECT_EQ(anonymousID(""), "e3b0c44298fc1c14");
}

TEST(DayAggregate, ANewDayListsEveryBuiltInAgentAndNothingElse) {
    const DayAggregate day = newDay();
    EXPECT_EQ(day.day, "2025-03-14");
    EXPECT_EQ(day.environment, telemetryEnvironment());
    ASSERT_EQ(day.agents.size(), 5u);
    for (const auto& kind : AgentKind::builtIns()) EXPECT_EQ(day.agents.at(kind.rawValue), AgentDay{});
    EXPECT_EQ(day.keypadModel, std::nullopt);
    EXPECT_EQ(day.settings, std::nullopt);
    EXPECT_TRUE(day.models.empty() && day.ui.empty() && day.approvals.empty() && day.errors.empty());
    EXPECT_EQ(DayAggregate::keypadModelID(), "046d:c354");
}

TEST(DayAggregate, ASampleWithoutSessionsCountsAMinuteAndRefreshesTheLatestValues) {
    DayAggregate day = newDay();
    day.agents["codex"].maxConcurrent = 3;
    TelemetrySample sample = sampleOf({});
    sample.enabledAgents = {"codex", "zcode"};
    sample.keypadDriven = true;
    sample.allowedExternal = -4;
    sample.settings.targetFPS = 15;
    day.record(sample);
    EXPECT_EQ(day.minRunning, 1);
    EXPECT_EQ(day.minBusy, 0);
    EXPECT_EQ(day.minDriven, 1);
    EXPECT_EQ(day.minConnected, 0);
    EXPECT_EQ(day.keypadModel, std::nullopt);  // driven without connected sets no model
    EXPECT_EQ(day.external.allowed, 0);
    EXPECT_EQ(day.agents["codex"].maxConcurrent, 3);
    EXPECT_TRUE(day.agents["codex"].enabled);
    EXPECT_TRUE(day.agents["zcode"].enabled);
    EXPECT_FALSE(day.agents["claude-code"].enabled);
    ASSERT_TRUE(day.settings.has_value());
    EXPECT_EQ(day.settings->targetFPS, 15);

    sample.keypadConnected = true;
    sample.allowedExternal = 250000;
    day.record(sample);
    EXPECT_EQ(day.minConnected, 1);
    EXPECT_EQ(day.keypadModel, "046d:c354");
    EXPECT_EQ(day.external.allowed, DayAggregate::maxCount);
}

TEST(DayAggregate, MinutesStopAtADayAndCountsAtTheirCap) {
    DayAggregate day = newDay();
    TelemetrySample sample = sampleOf({telemetrySession("a", "codex", SessionActivity::tool, "gpt-5")});
    sample.keypadConnected = true;
    for (int minute = 0; minute < 1441; ++minute) day.record(sample);
    EXPECT_EQ(day.minRunning, 1440);
    EXPECT_EQ(day.minBusy, 1440);
    EXPECT_EQ(day.minConnected, 1440);
    EXPECT_EQ(day.agents["codex"].busyMin, 1440);
    EXPECT_EQ((day.models[ModelKey{"codex", "gpt-5"}].busyMin), 1440);

    for (int i = 0; i < 100001; ++i) day.countUI(UICounter::popover);
    EXPECT_EQ(day.ui["popover"], 100000);
    day.approvals["allow"] = 100000;
    day.countApproval(true);
    day.countApproval(false);
    day.countError(ErrorCounter::betaFetch);
    EXPECT_EQ(day.approvals, (std::map<std::string, int64_t>{{"allow", 100000}, {"deny", 1}}));
    EXPECT_EQ(day.errors, (std::map<std::string, int64_t>{{"betaFetch", 1}}));
}

TEST(DayAggregate, LiveBusyAndKindsCountWhereTheyBelong) {
    DayAggregate day = newDay();
    const auto claudeA = telemetrySession("a", "claude-code", SessionActivity::thinking, "Claude-Opus-4-1", 2);
    const auto claudeB = telemetrySession("b", "claude-code", SessionActivity::streaming, "claude-opus-4-1");
    const auto waiting = telemetrySession("c", "claude-code", SessionActivity::waitingPermission, "claude-sonnet-4-5");
    const auto offline = telemetrySession("d", "claude-code", SessionActivity::offline);
    const auto outside = telemetrySession("e", "com.example.tool", SessionActivity::tool, "gpt-5");
    const auto unknown = telemetrySession("f", "mystery", SessionActivity::thinking, "gpt-5");
    day.record(sampleOf({claudeA, claudeB, waiting, offline, outside, unknown}));

    const AgentDay& claude = day.agents["claude-code"];
    EXPECT_EQ(claude.sessions, (IdentifierSet{anonymousID("claude-code/local/a"), anonymousID("claude-code/local/b"),
                                                       anonymousID("claude-code/local/c"), anonymousID("claude-code/local/d")}));
    EXPECT_EQ(claude.subagents, (IdentifierSet{anonymousID("claude-code/local/a/sub-0"), anonymousID("claude-code/local/a/sub-1")}));
    EXPECT_EQ(claude.maxConcurrent, 3);  // waiting is live, offline is not
    EXPECT_EQ(claude.busyMin, 1);
    // Two busy sessions of one model add one minute; the waiting session's model is noted, not busy.
    const ModelKey opus{"claude-code", "claude-opus-4-1"};
    const ModelKey sonnet{"claude-code", "claude-sonnet-4-5"};
    ASSERT_EQ(day.models.size(), 2u);
    EXPECT_EQ(day.models[opus].busyMin, 1);
    EXPECT_EQ(day.models[opus].sessions.size(), 2u);
    EXPECT_EQ(day.models[sonnet].busyMin, 0);
    EXPECT_EQ(day.models[sonnet].sessions, (IdentifierSet{anonymousID("claude-code/local/c")}));
    // Outside kinds pool in external; a kind neither built in nor outside only makes the day busy.
    EXPECT_EQ(day.external.sessions, (IdentifierSet{anonymousID("com.example.tool/local/e")}));
    EXPECT_EQ(day.external.busyMin, 1);
    EXPECT_EQ(day.minBusy, 1);
    EXPECT_FALSE(day.agents.contains("mystery"));
    EXPECT_FALSE(day.agents.contains("com.example.tool"));

    DayAggregate onlyUnknown = newDay();
    onlyUnknown.record(sampleOf({unknown}));
    EXPECT_EQ(onlyUnknown.minBusy, 1);
    EXPECT_EQ(onlyUnknown.external.busyMin, 0);
    EXPECT_TRUE(onlyUnknown.external.sessions.empty());

    // The same sessions on the next sample are already counted.
    const auto before = day.agents["claude-code"].sessions;
    day.record(sampleOf({claudeA, claudeB}));
    EXPECT_EQ(day.agents["claude-code"].sessions, before);
    EXPECT_EQ(day.agents["claude-code"].busyMin, 2);
    EXPECT_EQ(day.agents["claude-code"].maxConcurrent, 3);
}

TEST(DayAggregate, ModelsFoldIntoOtherOnceTheDayHoldsSixteen) {
    // 15 codex models and one claude-code model, with codex model i used by i + 1 sessions.
    DayAggregate day = newDay();
    std::vector<SessionSnapshot> sessions;
    for (int i = 0; i < 15; ++i)
        for (int s = 0; s <= i; ++s) sessions.push_back(telemetrySession(fmt::format("x{}-{}", i, s), "codex", SessionActivity::idle, fmt::format("gpt-{}", i)));
    sessions.push_back(telemetrySession("c0", "claude-code", SessionActivity::idle, "claude-opus-4"));
    day.noteSessions(sessions);
    ASSERT_EQ(day.models.size(), 16u);

    // A new codex model: codex's entry with the fewest sessions (gpt-0, one session) becomes
    // "other", keeping its session and minutes, and the new model lands there.
    day.models[ModelKey{"codex", "gpt-0"}].busyMin = 7;
    day.noteSessions(std::vector{telemetrySession("n1", "codex", SessionActivity::idle, "gpt-99")});
    ASSERT_EQ(day.models.size(), 16u);
    EXPECT_FALSE((day.models.contains(ModelKey{"codex", "gpt-0"})));
    EXPECT_FALSE((day.models.contains(ModelKey{"codex", "gpt-99"})));
    const ModelDay& other = day.models[ModelKey{"codex", "other"}];
    EXPECT_EQ(other.busyMin, 7);
    EXPECT_EQ(other.sessions, (IdentifierSet{anonymousID("codex/local/x0-0"), anonymousID("codex/local/n1")}));

    // With an "other" entry present, further new codex models go there; a known one keeps its key.
    day.noteSessions(std::vector{telemetrySession("n2", "codex", SessionActivity::idle, "gpt-98"),
                                 telemetrySession("n3", "codex", SessionActivity::idle, "gpt-5")});
    EXPECT_EQ((day.models[ModelKey{"codex", "other"}].sessions.size()), 3u);
    EXPECT_EQ((day.models[ModelKey{"codex", "gpt-5"}].sessions.size()), 7u);

    // A claude-code model: its only entry is folded.
    day.noteSessions(std::vector{telemetrySession("c1", "claude-code", SessionActivity::idle, "claude-haiku-4")});
    EXPECT_FALSE((day.models.contains(ModelKey{"claude-code", "claude-opus-4"})));
    EXPECT_EQ((day.models[ModelKey{"claude-code", "other"}].sessions.size()), 2u);

    // An agent without any entry: the model is not counted, the session still is.
    day.record(sampleOf({telemetrySession("z1", "zcode", SessionActivity::tool, "glm-4.6")}));
    EXPECT_EQ(day.models.size(), 16u);
    EXPECT_FALSE((day.models.contains(ModelKey{"zcode", "glm-4.6"})));
    EXPECT_EQ(day.agents["zcode"].sessions.size(), 1u);
    EXPECT_EQ(day.agents["zcode"].busyMin, 1);
}

TEST(DayAggregate, FoldTiesGoToTheSmallestModelName) {
    DayAggregate day = newDay();
    for (int i = 0; i < 16; ++i) day.models[ModelKey{i < 3 ? "codex" : "claude-code", fmt::format("m{:02}", 20 - i)}].sessions.insert("s");
    // codex holds m20, m19, m18 with one session each: m18 is folded.
    const auto key = day.modelKey("codex", "gpt-5");
    EXPECT_EQ(key, (ModelKey{"codex", "other"}));
    EXPECT_TRUE((day.models.contains(ModelKey{"codex", "m19"})));
    EXPECT_TRUE((day.models.contains(ModelKey{"codex", "m20"})));
    EXPECT_FALSE((day.models.contains(ModelKey{"codex", "m18"})));
    // A name that is already a key never folds anything.
    EXPECT_EQ(day.modelKey("codex", "m19"), (ModelKey{"codex", "m19"}));
}

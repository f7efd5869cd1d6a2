#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"

namespace vazadar {
namespace {

using State = HookDiagnosticState;
using Result = HookDiagnosticsPing::Result;

HookDiagnostics::Sources healthy() {
    HookDiagnostics::Sources sources;
    sources.hookState = HookServerState::listening(0);
    sources.endpoint = HookEndpoint::unixSocket("/run/vazadar/hooks.sock");
    sources.token = "abc";
    sources.ping = Result::status(200);
    return sources;
}

const HookDiagnosticRow& row(const HookDiagnosticsReport& report, const std::string& id) {
    for (const auto& r : report.rows)
        if (r.id == id) return r;
    throw std::runtime_error("no row " + id);
}

TEST(HookDiagnosticsReport, HasItsFixedRowsInOrder) {
    const auto report = HookDiagnosticsReport::make(HookDiagnostics::Sources{});
    std::vector<std::string> ids, names;
    for (const auto& r : report.rows) {
        ids.push_back(r.id);
        names.push_back(r.name);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"transport", "credential", "integration.claude-code", "integration.codex",
                                             "integration.zcode", "integration.antigravity", "integration.kimi-code",
                                             "delivery.claude-code", "delivery.codex", "delivery.zcode",
                                             "delivery.antigravity", "delivery.kimi-code", "lastDeliveryError"}));
    EXPECT_EQ(names[0], "Local connection");
    EXPECT_EQ(names[1], "Hook access");
    EXPECT_EQ(names[2], "Claude Code Agent hooks");
    EXPECT_EQ(names[11], "Kimi Code Hook events");
    EXPECT_EQ(names[12], "Last failed event");
}

TEST(HookDiagnosticsReport, TransportAndCredential) {
    struct Case {
        const char* name;
        void (*change)(HookDiagnostics::Sources&);
        State transport, credential;
    };
    const Case cases[] = {
        {"healthy", [](HookDiagnostics::Sources&) {}, State::pass, State::pass},
        {"server failed", [](HookDiagnostics::Sources& s) { s.hookState = HookServerState::failed("port in use"); },
         State::fail, State::pass},
        {"server stopped", [](HookDiagnostics::Sources& s) { s.hookState = HookServerState::stopped(); }, State::fail,
         State::pass},
        {"TCP endpoint", [](HookDiagnostics::Sources& s) { s.endpoint = HookEndpoint::tcp(47800); }, State::fail,
         State::pass},
        {"no endpoint", [](HookDiagnostics::Sources& s) { s.endpoint.reset(); }, State::fail, State::pass},
        {"unreachable", [](HookDiagnostics::Sources& s) { s.ping = Result::unreachable(); }, State::fail, State::fail},
        {"token refused", [](HookDiagnostics::Sources& s) { s.ping = Result::status(401); }, State::pass, State::fail},
        {"299", [](HookDiagnostics::Sources& s) { s.ping = Result::status(299); }, State::pass, State::pass},
        {"300", [](HookDiagnostics::Sources& s) { s.ping = Result::status(300); }, State::fail, State::fail},
        {"199", [](HookDiagnostics::Sources& s) { s.ping = Result::status(199); }, State::fail, State::fail},
        {"invalid token", [](HookDiagnostics::Sources& s) { s.token = "a.b"; }, State::pass, State::fail},
        {"empty token", [](HookDiagnostics::Sources& s) { s.token.clear(); }, State::pass, State::fail},
    };
    for (const auto& c : cases) {
        auto sources = healthy();
        c.change(sources);
        const auto report = HookDiagnosticsReport::make(sources);
        EXPECT_EQ(report.rows[0].state, c.transport) << c.name;
        EXPECT_EQ(report.rows[1].state, c.credential) << c.name;
        EXPECT_FALSE(report.rows[0].detail || report.rows[1].detail) << c.name;
    }
}

TEST(HookDiagnosticsReport, IntegrationStates) {
    struct Case {
        std::optional<IntegrationStatus> status;
        State claude, other;
    };
    const Case cases[] = {
        {IntegrationStatus::installed("1.0"), State::pass, State::pass},
        {IntegrationStatus::needsReview("x"), State::warning, State::warning},
        {IntegrationStatus::outdated("x"), State::warning, State::warning},
        {IntegrationStatus::needsRestartOfSessions(), State::warning, State::warning},
        {IntegrationStatus::error("x"), State::fail, State::warning},
        {IntegrationStatus::notInstalled(), State::fail, State::unknown},
        {IntegrationStatus::cliNotFound(), State::fail, State::unknown},
        {std::nullopt, State::fail, State::unknown},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto sources = healthy();
        for (const auto& kind : AgentKind::builtIns())
            if (cases[i].status) sources.integrations.emplace(kind.rawValue, *cases[i].status);
        const auto report = HookDiagnosticsReport::make(sources);
        EXPECT_EQ(row(report, "integration.claude-code").state, cases[i].claude) << i;
        for (const char* other : {"codex", "zcode", "antigravity", "kimi-code"})
            EXPECT_EQ(row(report, std::string("integration.") + other).state, cases[i].other) << i << other;
    }
}

TEST(HookDiagnosticsReport, DeliveryRowsAndLastFailure) {
    auto sources = healthy();
    const Date at = Date::fromUnix(1'700'000'000 + 7 * 3600 + 5 * 60);  // 2023-11-15 05:18:20 UTC
    sources.lastHookAt.emplace("codex", at);
    auto report = HookDiagnosticsReport::make(sources, TimeZone::utc());
    EXPECT_EQ(row(report, "delivery.codex").state, State::pass);
    EXPECT_EQ(row(report, "delivery.codex").detail, "05:18");
    EXPECT_EQ(row(report, "delivery.claude-code").state, State::unknown);
    EXPECT_EQ(row(report, "delivery.claude-code").detail, "No hook events yet. They arrive once an agent session runs.");
    EXPECT_EQ(row(report, "lastDeliveryError"), (HookDiagnosticRow{"lastDeliveryError", "Last failed event", State::pass, {}}));

    sources.lastDeliveryError = HookDeliveryLog::Entry{7, at};
    report = HookDiagnosticsReport::make(sources, TimeZone::fixed(3600));
    EXPECT_EQ(row(report, "lastDeliveryError").state, State::warning);
    EXPECT_EQ(row(report, "lastDeliveryError").detail, "06:18");
}

}  // namespace
}  // namespace vazadar

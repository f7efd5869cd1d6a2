#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Onboarding/OnboardingModel.hpp"

namespace vazadar {
namespace {

using Notice = ClaudeOnboardingNotice;

OnboardingAgent agent(const AgentDescriptor& descriptor, std::optional<IntegrationStatus> status, bool enabled = true,
                      std::optional<Notice> notice = std::nullopt) {
    OnboardingAgent a;
    a.descriptor = descriptor;
    a.found = true;
    a.detail = "~/.local/bin/claude";
    a.status = std::move(status);
    a.enabled = enabled;
    a.notice = notice;
    return a;
}

TEST(OnboardingAgent, DerivedFacts) {
    struct Case {
        const char* name;
        OnboardingAgent agent;
        bool needsInstall;
        std::string label;
        bool showsRemove;
        std::string line;
    };
    const auto& claude = AgentDescriptor::claudeCode();
    const auto& zcode = AgentDescriptor::zcode();
    const Case cases[] = {
        {"claude, no status", agent(claude, std::nullopt), true, "Install", false, "~/.local/bin/claude"},
        {"claude not installed", agent(claude, IntegrationStatus::notInstalled()), true, "Install", false,
         "~/.local/bin/claude"},
        {"claude installed", agent(claude, IntegrationStatus::installed("1")), false, "Installed", false,
         "live text after a session restart"},
        {"claude needs restart", agent(claude, IntegrationStatus::needsRestartOfSessions()), false, "Installed", false,
         "live text after a session restart"},
        {"claude needs review", agent(claude, IntegrationStatus::needsReview("x")), false, "Installed", false,
         "review the integration in Settings"},
        {"claude error", agent(claude, IntegrationStatus::error("The plugin could not be written.")), true, "Install",
         false, "The plugin could not be written."},
        {"claude outdated", agent(claude, IntegrationStatus::outdated("old hooks")), true, "Install", false, "old hooks"},
        {"claude switched off", agent(claude, std::nullopt, false), false, "Install", false, "~/.local/bin/claude"},
        {"automatic install", agent(claude, IntegrationStatus::installed("1"), true, Notice::automaticInstall), false,
         "Installed", true, "Vazadar added its hooks to Claude Code for you. New sessions show up on the pad."},
        {"automatic install, restart",
         agent(claude, IntegrationStatus::needsRestartOfSessions(), true, Notice::automaticInstallRestart), false,
         "Installed", true,
         "Vazadar added its hooks to Claude Code for you. Restart open Claude Code sessions so they show up on the pad."},
        {"automatic install failed", agent(claude, IntegrationStatus::error("x"), true, Notice::automaticInstallError),
         true, "Install", false, "Vazadar couldn't add its hooks to Claude Code. Click Install to add them."},
        {"removed", agent(claude, IntegrationStatus::notInstalled(), true, Notice::removeDone), true, "Install", false,
         "Hooks removed from Claude Code. Click Install to add them again."},
        {"removed, whatever the status", agent(claude, IntegrationStatus::installed("1"), true, Notice::removeDone),
         false, "Installed", false, "Hooks removed from Claude Code. Click Install to add them again."},
        {"removal failed", agent(claude, IntegrationStatus::installed("1"), true, Notice::removeError), false,
         "Installed", false, "Vazadar couldn't remove its hooks from Claude Code. Try again."},
        {"codex", agent(AgentDescriptor::codex(), std::nullopt), false, "Ready", false, "Nothing to install"},
        {"antigravity", agent(AgentDescriptor::antigravity(), IntegrationStatus::notInstalled()), false, "Ready", false,
         "Nothing to install"},
        {"kimi code", agent(AgentDescriptor::kimiCode(), std::nullopt), false, "Ready", false, "Nothing to install"},
        {"zcode", agent(zcode, IntegrationStatus::cliNotFound()), true, "Install", false, "~/.local/bin/claude"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.agent.needsInstall(), c.needsInstall) << c.name;
        EXPECT_EQ(c.agent.statusLabel(), c.label) << c.name;
        EXPECT_EQ(c.agent.showsRemove(), c.showsRemove) << c.name;
        EXPECT_EQ(c.agent.detailLine(), c.line) << c.name;
    }
}

TEST(OnboardingAgent, DetailOfALocatedOrMissingAgent) {
    struct Case {
        const AgentDescriptor& descriptor;
        std::optional<std::string> path, version;
        std::string detail;
    };
    const Case cases[] = {
        {AgentDescriptor::claudeCode(), std::nullopt, std::nullopt,
         "not found  \xC2\xB7  install it, then reopen this window"},
        {AgentDescriptor::claudeCode(), "~/.local/bin/claude", "2.1.284", "2.1.284  \xC2\xB7  ~/.local/bin/claude"},
        {AgentDescriptor::claudeCode(), "~/.local/bin/claude", std::nullopt, "~/.local/bin/claude"},
        {AgentDescriptor::zcode(), std::nullopt, std::nullopt, "ZCode app not found  \xC2\xB7  sessions still show once it runs"},
        {AgentDescriptor::codex(), "/usr/bin/codex", "9", "/usr/bin/codex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnboardingAgent::detailFor(c.descriptor, c.path, c.version), c.detail) << c.detail;
}

TEST(OnboardingModel, TheLastEnabledAgentCannotBeSwitchedOff) {
    OnboardingModel model;
    model.agents = {agent(AgentDescriptor::claudeCode(), std::nullopt, true),
                    agent(AgentDescriptor::codex(), std::nullopt, false)};
    EXPECT_FALSE(model.canToggle(AgentKind::claudeCode));
    EXPECT_TRUE(model.canToggle(AgentKind::codex));
    EXPECT_FALSE(model.canToggle(AgentKind::zcode));
    EXPECT_FALSE(model.canToggle(AgentKind("com.example.tool")));
    model.agents[1].enabled = true;
    EXPECT_TRUE(model.canToggle(AgentKind::claudeCode));
    EXPECT_TRUE(model.canToggle(AgentKind::codex));
}

}  // namespace
}  // namespace vazadar

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <map>

#include "Vazadar/VazadarUI/Kit/AgentEnabledSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Onboarding/AgentInstallRow.hpp"
#include "Vazadar/VazadarUI/Onboarding/AgentsVisual.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingFrame.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingStepView.hpp"
#include "VazadarContracts/Session/HookEventName.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

// Actions that count their calls by name.
struct ActionLog {
    std::map<std::string, int> calls;
    std::vector<std::pair<std::string, std::string>> agentCalls;
    OnboardingActions actions() {
        OnboardingActions a;
        a.next = [this] { ++calls["next"]; };
        a.setEnabled = [this](const AgentKind& k, bool on) { agentCalls.emplace_back(on ? "on" : "off", k.rawValue); };
        a.install = [this](const AgentKind& k) { agentCalls.emplace_back("install", k.rawValue); };
        a.remove = [this](const AgentKind& k) { agentCalls.emplace_back("remove", k.rawValue); };
        a.takeOver = [this] { ++calls["takeOver"]; };
        a.notNow = [this] { ++calls["notNow"]; };
        a.openPanel = [this] { ++calls["openPanel"]; };
        a.pairPhone = [this] { ++calls["pairPhone"]; };
        return a;
    }
    std::string only() const {
        std::string names;
        for (const auto& [name, count] : calls)
            if (count) names += name + "x" + std::to_string(count);
        return names;
    }
};

OnboardingModel keypadModel(KeypadLink link) {
    OnboardingModel model;
    model.device = DeviceIdentity{0x046D, 0xC354, "MX Creative Keypad"};
    model.link = link;
    return model;
}

void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

TEST(OnboardingPages, PageChoiceButtonsAndKeys) {
    testing::qtTestApplication();
    struct Case {
        const char* name;
        int step;
        OnboardingModel model;
        QString primary;
        std::optional<QString> secondary;
        bool primaryEnabled;
        std::string onReturn, onEscape;
    };
    const std::vector<Case> cases = {
        {"page 1", 1, OnboardingModel{}, "Continue", std::nullopt, true, "nextx1", ""},
        {"page 2", 2, OnboardingModel{}, "Continue", std::nullopt, true, "nextx1", ""},
        {"step 0", 0, OnboardingModel{}, "Open Panel", "Pair a Phone", true, "openPanelx1", ""},
        {"step 4, keypad", 4, keypadModel(KeypadLink::released()), "Take Over Keypad", "Not Now", true, "takeOverx1",
         "notNowx1"},
        {"not connected", 3, keypadModel(KeypadLink::notConnected()), "Take Over Keypad", "Not Now", false, "", "notNowx1"},
        {"in control", 3, keypadModel(KeypadLink::inControl()), "Take Over Keypad", "Not Now", true, "takeOverx1",
         "notNowx1"},
        {"seizing", 3, keypadModel(KeypadLink::seizing()), "Take Over Keypad", "Not Now", true, "takeOverx1", "notNowx1"},
        {"failed", 3, keypadModel(KeypadLink::failed("busy")), "Take Over Keypad", "Not Now", true, "takeOverx1",
         "notNowx1"},
    };
    for (const auto& c : cases) {
        ActionLog returnLog, escapeLog;
        OnboardingStepView forReturn(c.step, c.model, returnLog.actions(), nullptr);
        OnboardingStepView forEscape(c.step, c.model, escapeLog.actions(), nullptr);
        auto* frame = forReturn.frame();
        EXPECT_EQ(frame->primaryButton()->text(), c.primary) << c.name;
        EXPECT_EQ(frame->secondaryButton() != nullptr, c.secondary.has_value()) << c.name;
        if (c.secondary && frame->secondaryButton()) {
            EXPECT_EQ(frame->secondaryButton()->text(), *c.secondary) << c.name;
        }
        EXPECT_EQ(frame->primaryButton()->isEnabled(), c.primaryEnabled) << c.name;
        press(frame, Qt::Key_Return);
        press(forEscape.frame(), Qt::Key_Escape);
        EXPECT_EQ(returnLog.only(), c.onReturn) << c.name;
        EXPECT_EQ(escapeLog.only(), c.onEscape) << c.name;
    }
}

TEST(OnboardingPages, StatusLineAndFrameHeight) {
    EXPECT_EQ(OnboardingStepView::statusLine(DeviceIdentity{0x1234, 0x00AB, "k"}),
              QStringLiteral("1234:00AB  \u00B7  USB  \u00B7  Not driven by Vazadar"));
    EXPECT_EQ(OnboardingStepView::statusLine(std::nullopt),
              QStringLiteral("No keypad  \u00B7  you can use the screen panel"));
    struct Case {
        std::optional<double> maxHeight;
        int page1, page2, page3;
    };
    for (const auto& c : {Case{900.0, 440, 600, 440}, Case{300.0, 320, 320, 320}, Case{std::nullopt, 440, 600, 440},
                          Case{500.0, 440, 500, 440}}) {
        EXPECT_EQ(OnboardingFrame::frameHeight(1, c.maxHeight), c.page1);
        EXPECT_EQ(OnboardingFrame::frameHeight(2, c.maxHeight), c.page2);
        EXPECT_EQ(OnboardingFrame::frameHeight(3, c.maxHeight), c.page3);
    }
    testing::qtTestApplication();
    ActionLog log;
    OnboardingStepView page2(2, OnboardingModel{}, log.actions(), nullptr, 300.0);
    EXPECT_EQ(page2.size(), QSize(OnboardingFrame::width, 320));
}

OnboardingAgent agent(const AgentDescriptor& descriptor, std::optional<IntegrationStatus> status, bool enabled,
                      bool found = true, bool busy = false, std::optional<ClaudeOnboardingNotice> notice = std::nullopt) {
    OnboardingAgent a;
    a.descriptor = descriptor;
    a.found = found;
    a.detail = found ? "~/.local/bin/claude" : OnboardingAgent::detailFor(descriptor, std::nullopt, std::nullopt);
    a.status = std::move(status);
    a.enabled = enabled;
    a.busy = busy;
    a.notice = notice;
    return a;
}

TEST(OnboardingPages, AgentRows) {
    testing::qtTestApplication();
    const auto& claude = AgentDescriptor::claudeCode();
    struct Case {
        const char* name;
        OnboardingAgent agent;
        bool canToggle;
        std::optional<QString> install;  // title, when there is an install button
        bool installEnabled;
        std::optional<QString> status;
        bool remove;
        SessionActivity orb;
    };
    const std::vector<Case> cases = {
        {"switched off", agent(AgentDescriptor::zcode(), std::nullopt, false), true, std::nullopt, false, std::nullopt,
         false, SessionActivity::offline},
        {"claude not found", agent(claude, IntegrationStatus::notInstalled(), true, false), false, "Install", false,
         std::nullopt, false, SessionActivity::idle},
        {"claude installing", agent(claude, IntegrationStatus::notInstalled(), true, true, true), true,
         QStringLiteral("Installing\u2026"), false, std::nullopt, false, SessionActivity::idle},
        {"claude can install", agent(claude, std::nullopt, true), true, "Install", true, std::nullopt, false,
         SessionActivity::idle},
        {"codex", agent(AgentDescriptor::codex(), std::nullopt, true), true, std::nullopt, false, QStringLiteral("\u2713 Ready"),
         false, SessionActivity::done},
        {"automatic install", agent(claude, IntegrationStatus::installed("1"), true, true, false, ClaudeOnboardingNotice::automaticInstall),
         true, std::nullopt, false, QStringLiteral("\u2713 Installed"), true, SessionActivity::done},
        {"removed", agent(claude, IntegrationStatus::notInstalled(), true, true, false, ClaudeOnboardingNotice::removeDone),
         true, "Install", true, std::nullopt, false, SessionActivity::idle},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        AgentInstallRow::Calls hooks{[&] { calls.push_back("install"); }, [&] { calls.push_back("remove"); },
                                     [&](bool on) { calls.push_back(on ? "on" : "off"); }};
        AgentInstallRow row(c.agent, c.canToggle, hooks, nullptr);
        EXPECT_EQ(row.installButton() != nullptr, c.install.has_value()) << c.name;
        if (c.install && row.installButton()) {
            EXPECT_EQ(row.installButton()->text(), *c.install) << c.name;
            EXPECT_EQ(row.installButton()->isEnabled(), c.installEnabled) << c.name;
        }
        EXPECT_EQ(row.statusLabel() ? std::optional(row.statusLabel()->text()) : std::nullopt, c.status) << c.name;
        EXPECT_EQ(row.removeButton() != nullptr, c.remove) << c.name;
        EXPECT_EQ(row.enabledSwitch()->isEnabled(), c.canToggle) << c.name;
        EXPECT_EQ(row.enabledSwitch()->isChecked(), c.agent.enabled) << c.name;
        EXPECT_EQ(AgentInstallRow::orbActivity(c.agent), c.orb) << c.name;
        EXPECT_EQ(row.detailLabel()->text().toStdString(), c.agent.detailLine()) << c.name;

        // Clicks ask the page, and an enabled switch asks for the other value.
        if (row.installButton()) row.installButton()->click();
        if (row.removeButton()) row.removeButton()->click();
        row.enabledSwitch()->click();
        std::vector<std::string> expected;
        if (c.install && c.installEnabled) expected.push_back("install");
        if (c.remove) expected.push_back("remove");
        if (c.canToggle) expected.push_back(c.agent.enabled ? "off" : "on");
        EXPECT_EQ(calls, expected) << c.name;
        EXPECT_EQ(row.enabledSwitch()->isChecked(), c.agent.enabled) << c.name << ": the model sets the switch";
    }
}

TEST(OnboardingPages, AgentCards) {
    testing::qtTestApplication();
    std::vector<OnboardingAgent> agents;
    for (const auto& d : AgentDescriptor::builtIns()) agents.push_back(agent(d, std::nullopt, false));
    EXPECT_EQ(AgentsVisual::accessibilityLabel(agents), QString());
    agents[0].enabled = agents[1].enabled = true;
    EXPECT_EQ(AgentsVisual::accessibilityLabel(agents), QStringLiteral("Claude Code and Codex"));
    AgentsVisual visual(agents, "private socket on this computer", nullptr);
    EXPECT_EQ(visual.accessibleName(), QStringLiteral("Claude Code and Codex"));

    EXPECT_EQ(AgentsVisual::tag(AgentKind::claudeCode), QStringLiteral("vazadar@vazadar plugin"));
    EXPECT_EQ(AgentsVisual::tag(AgentKind::zcode), QStringLiteral("hooks.json"));
    EXPECT_EQ(AgentsVisual::tag(AgentKind::kimiCode), QStringLiteral("Zero-install"));
    EXPECT_EQ(AgentsVisual::readLine(AgentKind::codex, "x"), QStringLiteral("Thread files + Codex\u2019s own signals"));
    EXPECT_EQ(AgentsVisual::readLine(AgentKind::claudeCode, "127.0.0.1:47800"),
              QString::number(HookEventName::claudeCodeEvents().size()) + QStringLiteral(" hooks  \u2192  127.0.0.1:47800"));
    EXPECT_EQ(AgentsVisual::readLine(AgentKind::zcode, "not listening"),
              QString::number(HookEventName::codexEvents().size()) + QStringLiteral(" hooks  \u2192  not listening"));
}

}  // namespace
}  // namespace vazadar

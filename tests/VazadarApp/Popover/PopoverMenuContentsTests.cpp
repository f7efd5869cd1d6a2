#include "Vazadar/VazadarApp/Popover/PopoverMenuContents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {
namespace {

// One line per item: "-" for a separator, "text: …", else the button's title ("(off)" when disabled).
std::vector<std::string> describe(const std::vector<PopoverMenuItem>& items) {
    std::vector<std::string> lines;
    for (const auto& item : items) {
        switch (item.kind) {
            case PopoverMenuItem::Kind::separator: lines.push_back("-"); break;
            case PopoverMenuItem::Kind::text: lines.push_back("text: " + item.title); break;
            case PopoverMenuItem::Kind::button: lines.push_back(item.title + (item.enabled ? "" : " (off)")); break;
        }
    }
    return lines;
}

LivePermissionIssue issue(LivePermissionKind kind) {
    return {kind, "Allow input", "Open help", URL::literal("https://example.com/help")};
}

PopoverUpdate update(bool ready, bool whatsNew, bool progress) {
    PopoverUpdate u;
    u.installedVersion = "1.2";
    u.ready = ready;
    if (whatsNew) u.whatsNew = WhatsNewOffer{"1.3", "notes"};
    if (progress) u.progressTitle = "Downloading…";
    return u;
}

TEST(PopoverMenuContentsTest, ItemsFollowTheModelInOrder) {
    const std::string tail[] = {"Send Feedback…", "Settings…", "-", "Quit Vazadar"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), std::begin(tail), std::end(tail));
        return head;
    };
    const std::string codex = AgentDescriptor::lookup(AgentKind::codex).displayName;
    const std::string claude = AgentDescriptor::lookup(AgentKind::claudeCode).displayName;
    const std::string summary = update(false, false, false).summaryLine();
    struct Case {
        const char* name;
        std::function<void(PopoverMenuContents&)> setUp;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing to say", [](auto&) {}, with({})},
        {"in control", [](auto& c) { c.model.link = KeypadLink::inControl(); }, with({"Release keypad", "-"})},
        {"seizing", [](auto& c) { c.model.link = KeypadLink::seizing(); }, with({"Release keypad", "-"})},
        {"released", [](auto& c) { c.model.link = KeypadLink::released(); }, with({"Take Over Keypad", "-"})},
        {"failed", [](auto& c) { c.model.link = KeypadLink::failed("busy"); }, with({"Take Over Keypad", "-"})},
        {"input monitoring hides the problem",
         [](auto& c) {
             c.model.permissionIssue = issue(LivePermissionKind::inputMonitoring);
             c.model.problem = "Keypad busy";
         },
         with({"text: Allow input", "Open help", "-"})},
        {"accessibility keeps the problem",
         [](auto& c) {
             c.model.permissionIssue = issue(LivePermissionKind::accessibility);
             c.model.problem = "Keypad busy";
         },
         with({"text: Allow input", "Open help", "-", "text: Keypad busy", "Dismiss problem", "-"})},
        {"notices before hints",
         [](auto& c) {
             c.model.installHints = {AgentKind::claudeCode};
             c.model.agentNotices = {{AgentKind::codex, "hooks changed"}};
         },
         with({codex + ": hooks changed — Review…", "Set up " + claude + "…", "-"})},
        {"summary alone", [](auto& c) { c.update = update(false, false, false); }, with({"text: " + summary, "-"})},
        {"whole update group",
         [](auto& c) { c.update = update(true, true, true); },
         with({"text: " + update(true, true, true).summaryLine(), "What's new in 1.3…", "Install Update and Relaunch",
               "Downloading… (off)", "-"})},
        {"available without update",
         [](auto& c) { c.model.updateAvailable = BetaUpdateNotice{"2.0", "https://example.com/v2", {}}; },
         with({"Vazadar 2.0 is available", "-"})},
    };
    for (const auto& c : cases) {
        PopoverMenuContents contents{.model = {}, .actions = PopoverActions::inert(), .update = {}};
        c.setUp(contents);
        EXPECT_EQ(describe(contents.items()), c.lines) << c.name;
    }
}

TEST(PopoverMenuContentsTest, ButtonsCallTheirClosures) {
    std::vector<std::string> calls;
    auto actions = PopoverActions::inert();
    actions.setTakeover = [&](bool on) { calls.push_back(on ? "take" : "release"); };
    actions.openSettingsURL = [&](const URL& url) { calls.push_back("url " + url.absoluteString); };
    actions.dismissProblem = [&] { calls.push_back("dismiss"); };
    actions.settings = [&](std::optional<std::string> tab, std::optional<AgentKind> agent) {
        calls.push_back("settings " + tab.value_or("-") + " " + (agent ? agent->rawValue : "-"));
    };
    actions.showUpdateWhatsNew = [&](const WhatsNewOffer& offer) { calls.push_back("whats new " + offer.version); };
    actions.download = [&](const URL& url) { calls.push_back("download " + url.absoluteString); };
    actions.feedback = [&] { calls.push_back("feedback"); };
    actions.quit = [&] { calls.push_back("quit"); };
    PopoverMenuContents contents{.model = {}, .actions = actions, .update = update(true, true, true)};
    contents.update->install = [&] { calls.push_back("install"); };
    contents.model.link = KeypadLink::released();
    contents.model.permissionIssue = issue(LivePermissionKind::accessibility);
    contents.model.problem = "Keypad busy";
    contents.model.agentNotices = {{AgentKind::codex, "n"}};
    contents.model.installHints = {AgentKind::claudeCode};
    contents.model.updateAvailable = BetaUpdateNotice{"2.0", "https://example.com/v2", {}};
    std::vector<std::string> shortcuts;
    for (const auto& item : contents.items()) {
        if (item.kind != PopoverMenuItem::Kind::button) continue;
        if (item.action) item.action();
        if (!item.shortcut.empty()) shortcuts.push_back(item.title + " " + item.shortcut);
    }
    const std::vector<std::string> expected = {
        "url https://example.com/help", "take",         "dismiss",  "settings agents codex", "settings agents claude-code",
        "whats new 1.3",                "install",      "download https://example.com/v2",   "feedback",
        "settings - -",                 "quit"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"Settings… Ctrl+,", "Quit Vazadar Ctrl+Q"}));
}

}  // namespace
}  // namespace vazadar

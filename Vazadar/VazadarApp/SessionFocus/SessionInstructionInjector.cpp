#include "Vazadar/VazadarApp/SessionFocus/SessionInstructionInjector.hpp"

#include <algorithm>

#include "Vazadar/VazadarApp/SessionFocus/KimiCodeSessionFocus.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeTaskRowSelection.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using ElementID = ZCodeAccessibilityTree::ElementID;
using Result = SessionInstructionInjector::Result;

constexpr size_t walkLimit = 4096;

std::unexpected<AwayInstructionRefusal> failed(std::string code) {
    return std::unexpected(AwayInstructionRefusal::injectionFailed(std::move(code)));
}
std::unexpected<AwayInstructionRefusal> moved() { return std::unexpected(AwayInstructionRefusal::sessionMoved()); }

std::optional<std::string> workspaceOf(const SessionSnapshot& session) {
    if (!session.cwd) return std::nullopt;
    std::string path = *session.cwd;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isSkippedSubtree(const ZCodeAXInfo& info) {
    return info.role == "AXMenuBar" || info.subrole == "AXSourceList" ||
           unicode::lowercased(info.identifier).find("sidebar") != std::string::npos || info.hasDOMClass("sessions") ||
           info.hasDOMClass("chat-scroll") || info.hasDOMClass("history-window");
}

std::shared_ptr<ZCodeFocusBudget> freshBudget(const ZCodeFocusBudget::Clock& clock) {
    return ZCodeFocusBudget::startingNow(SessionInstructionInjector::desktopBudget, clock);
}

}  // namespace

bool SessionInstructionInjector::containsForbiddenControlCharacter(std::string_view text) {
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (c <= 0x08 || (c >= 0x0B && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

Result SessionInstructionInjector::inject(const std::string& text, const SessionSnapshot& session) const {
    if (containsForbiddenControlCharacter(text) || unicode::trimWhitespaceAndNewlines(text).empty()) {
        return std::unexpected(AwayInstructionRefusal::invalidPayload(std::string(forbiddenCharacterMessage)));
    }
    if (!session.isLocal()) return moved();
    if (session.activity != SessionActivity::idle && session.activity != SessionActivity::done &&
        session.activity != SessionActivity::error) {
        return moved();
    }
    const auto& agent = session.agent;
    bool inCmux = session.cmuxWorkspaceID && session.cmuxPanelID;
    if (inCmux || agent == AgentKind::claudeCode || agent == AgentKind::codex) {
        switch (deps_.sendTerminal(text, session)) {
        case TerminalInstructionOutcome::delivered: return {};
        case TerminalInstructionOutcome::notFound: return moved();
        case TerminalInstructionOutcome::denied: return failed("automation_denied");
        case TerminalInstructionOutcome::failed: return failed("terminal_send_failed");
        case TerminalInstructionOutcome::unsupported:
            if (agent == AgentKind::claudeCode) return failed("terminal_unsupported");
            if (agent != AgentKind::zcode && agent != AgentKind::kimiCode && agent != AgentKind::antigravity) {
                return failed("unsupported_agent");
            }
            break;
        }
    }
    if (agent == AgentKind::zcode) {
        auto pid = deps_.runningAppPID("dev.zcode.app");
        if (!pid) return failed("zcode_not_running");
        return deps_.injectZCode(*pid, session, deps_.zcodeTaskTitle(session.id), text);
    }
    if (agent == AgentKind::kimiCode) {
        auto pid = deps_.runningAppPID("com.kimi.code.desktop");
        if (!pid) return failed("kimi_not_running");
        return deps_.injectKimi(*pid, session, deps_.kimiSessionTitle(session.id), text);
    }
    if (agent == AgentKind::antigravity) {
        auto pid = deps_.runningAppPID("com.google.antigravity");
        if (!pid) return failed("antigravity_not_running");
        return deps_.injectAntigravity(*pid, session, text);
    }
    return failed("unsupported_agent");
}

SessionInstructionInjector::Dependencies SessionInstructionInjector::standardDependencies(
    std::shared_ptr<AccessibilityAccess> access, std::shared_ptr<TerminalInstructionDelivering> terminal,
    RunningApplications applications, std::function<Title(const std::string&)> zcodeTaskTitle,
    std::function<Title(const std::string&)> kimiSessionTitle, ZCodeFocusBudget::Clock clock) {
    Dependencies deps;
    deps.runningAppPID = [applications = std::move(applications)](const std::string& bundle) -> std::optional<int32_t> {
        auto app = applications.first(bundle);
        if (!app) return std::nullopt;
        return app->pid;
    };
    auto titleOrNone = [](std::function<Title(const std::string&)> lookup) {
        return [lookup = std::move(lookup)](const std::string& id) -> Title { return lookup ? lookup(id) : Title{}; };
    };
    deps.zcodeTaskTitle = titleOrNone(std::move(zcodeTaskTitle));
    deps.kimiSessionTitle = titleOrNone(std::move(kimiSessionTitle));
    deps.sendTerminal = [terminal](const std::string& text, const SessionSnapshot& session) {
        std::optional<std::string> codexSessionID;
        if (session.agent == AgentKind::codex) codexSessionID = session.id;
        return terminal->send(text, session.pid, codexSessionID, session.cmuxWorkspaceID, session.cmuxPanelID);
    };
    deps.injectZCode = [access, clock](int32_t pid, const SessionSnapshot& session, const Title& title,
                                       const std::string& text) {
        return injectIntoZCode(*access, pid, session, title, text, clock);
    };
    deps.injectKimi = [access, clock](int32_t pid, const SessionSnapshot& session, const Title& title,
                                      const std::string& text) {
        return injectIntoKimi(*access, pid, session, title, text, clock);
    };
    deps.injectAntigravity = [access, clock](int32_t pid, const SessionSnapshot&, const std::string& text) {
        return injectIntoAntigravity(*access, pid, text, clock);
    };
    return deps;
}

namespace {
// A tree over an access the caller keeps alive for the call.
std::shared_ptr<AccessibilityAccess> borrowed(AccessibilityAccess& access) {
    return std::shared_ptr<AccessibilityAccess>(&access, [](AccessibilityAccess*) {});
}
}  // namespace

Result SessionInstructionInjector::injectIntoZCode(AccessibilityAccess& access, int32_t pid,
                                                   const SessionSnapshot& session, const Title& title,
                                                   const std::string& text, ZCodeFocusBudget::Clock clock) {
    Title rowTitle = title ? title : Title(session.title);
    ZCodeAccessibilityTree tree(borrowed(access), false);
    auto budget = freshBudget(clock);
    if (!tree.isTrusted()) return failed("accessibility_not_trusted");
    if (!selectZCodeTaskRow(pid, session.id, rowTitle, tree, *budget)) return moved();
    return typeIntoComposer(pid, text, tree, *budget, false);
}

Result SessionInstructionInjector::injectIntoKimi(AccessibilityAccess& access, int32_t pid,
                                                  const SessionSnapshot& session, const Title& title,
                                                  const std::string& text, ZCodeFocusBudget::Clock clock) {
    Title rowTitle = title ? title : Title(session.title);
    ZCodeAccessibilityTree tree(borrowed(access), true);
    auto budget = freshBudget(clock);
    if (!tree.isTrusted()) return failed("accessibility_not_trusted");
    using Outcome = KimiCodeSessionFocus::Outcome;
    auto outcome = KimiCodeSessionFocus::focus(pid, rowTitle, workspaceOf(session), tree, *budget);
    switch (outcome) {
    case Outcome::selected:
    case Outcome::alreadySelected: {
        if (!budget->isAlive()) return failed("ax_timeout");
        auto root = tree.root(pid, *budget);
        if (!root || KimiCodeSessionFocus::composerIsEmpty(*root, tree, *budget) != std::optional<bool>(true)) {
            return failed("composer_not_empty");
        }
        return typeIntoComposer(pid, text, tree, *budget, true);
    }
    case Outcome::notTrusted: return failed("accessibility_not_trusted");
    case Outcome::failed:
    case Outcome::timedOut: return failed("kimi_focus_" + std::string(KimiCodeSessionFocus::rawValue(outcome)));
    default: return moved();
    }
}

Result SessionInstructionInjector::injectIntoAntigravity(AccessibilityAccess& access, int32_t pid,
                                                         const std::string& text, ZCodeFocusBudget::Clock clock) {
    ZCodeAccessibilityTree tree(borrowed(access), true);
    auto budget = freshBudget(clock);
    return typeIntoComposer(pid, text, tree, *budget, false);
}

Result SessionInstructionInjector::typeIntoComposer(int32_t pid, const std::string& text,
                                                    ZCodeAccessibilityTree& tree, const ZCodeFocusBudget& budget,
                                                    bool preferProseMirror) {
    if (!tree.isTrusted()) return failed("accessibility_not_trusted");
    if (!budget.isAlive()) return failed("ax_root_unavailable");
    auto root = tree.root(pid, budget);
    if (!root) return failed("ax_root_unavailable");

    struct TextArea {
        ElementID id;
        std::optional<ElementID> parent;
        ZCodeAXInfo info;
    };
    std::vector<TextArea> textAreas;
    std::vector<Button> buttons;
    struct Entry {
        ElementID id;
        std::optional<ElementID> parent;
        size_t depth;
    };
    std::vector<Entry> stack{{*root, std::nullopt, 0}};
    size_t taken = 0;
    while (!stack.empty() && taken < walkLimit) {
        auto entry = stack.back();
        stack.pop_back();
        ++taken;
        if (!budget.isAlive()) break;
        auto info = tree.info(entry.id, budget);
        if (!info) break;
        if (isSkippedSubtree(*info)) continue;
        if (info->role == "AXTextArea") textAreas.push_back({entry.id, entry.parent, *info});
        else if (info->role == "AXButton" && info->pressable) {
            buttons.push_back({entry.id, entry.parent, info->identifier, info->labels});
        }
        if (entry.depth > 63) continue;
        auto children = tree.children(entry.id, budget);
        if (!children) continue;
        for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back({*it, entry.id, entry.depth + 1});
    }

    const TextArea* composer = nullptr;
    if (preferProseMirror) {
        for (const auto& area : textAreas) {
            if (area.info.hasDOMClass("ProseMirror")) {
                composer = &area;
                break;
            }
        }
    }
    if (!composer && !textAreas.empty()) composer = &textAreas.front();
    if (!composer) return failed("composer_not_found");
    if (composer->info.value && !unicode::trimWhitespaceAndNewlines(*composer->info.value).empty()) {
        return failed("composer_not_empty");
    }
    auto button = sendButton(buttons, composer->parent);
    if (!button) return failed("send_button_not_found");
    if (!tree.setValue(composer->id, text, budget)) return failed("ax_set_value_failed");
    if (!tree.press(button->id, budget)) return failed("ax_send_press_failed");
    return {};
}

std::optional<SessionInstructionInjector::Button> SessionInstructionInjector::sendButton(
    const std::vector<Button>& buttons, const std::optional<ElementID>& composerParent) {
    auto isSend = [](const Button& button) {
        std::string words = button.identifier;
        for (const auto& label : button.labels) words += " " + label;
        words = unicode::lowercased(words);
        return words.find("send") != std::string::npos || words.find("submit") != std::string::npos ||
               words.find("发送") != std::string::npos;
    };
    for (const auto& button : buttons) {
        if (isSend(button) && button.parent == composerParent) return button;
    }
    for (const auto& button : buttons) {
        if (isSend(button)) return button;
    }
    if (composerParent) {
        std::optional<Button> only;
        int count = 0;
        for (const auto& button : buttons) {
            if (button.parent == composerParent) {
                ++count;
                only = button;
            }
        }
        if (count == 1) return only;
    }
    return std::nullopt;
}

}  // namespace vazadar

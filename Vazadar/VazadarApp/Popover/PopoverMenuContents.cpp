#include "Vazadar/VazadarApp/Popover/PopoverMenuContents.hpp"

#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {

namespace {

constexpr const char* agentsTab = "agents";

PopoverMenuItem text(std::string title) {
    PopoverMenuItem item;
    item.kind = PopoverMenuItem::Kind::text;
    item.title = std::move(title);
    item.enabled = false;
    return item;
}

PopoverMenuItem button(std::string title, std::function<void()> action, std::string shortcut = {}) {
    PopoverMenuItem item;
    item.kind = PopoverMenuItem::Kind::button;
    item.title = std::move(title);
    item.shortcut = std::move(shortcut);
    item.action = std::move(action);
    return item;
}

PopoverMenuItem separator() { return {}; }

// Calls the closure when one was given.
template <class F, class... Args>
std::function<void()> call(const F& f, Args... args) {
    return [f, args...] {
        if (f) f(args...);
    };
}

}  // namespace

std::optional<std::string> PopoverMenuContents::dismissibleProblem() const {
    if (model.permissionIssue && model.permissionIssue->kind == LivePermissionKind::inputMonitoring) return std::nullopt;
    return model.problem;
}

std::vector<PopoverMenuItem> PopoverMenuContents::items() const {
    std::vector<PopoverMenuItem> out;
    if (const auto& issue = model.permissionIssue) {
        out.push_back(text(issue->message));
        out.push_back(button(issue->buttonTitle, call(actions.openSettingsURL, issue->settingsURL)));
        out.push_back(separator());
    }
    const auto& link = model.link;
    if (link.is<KeypadLink::InControl>() || link.is<KeypadLink::Seizing>()) {
        out.push_back(button("Release keypad", call(actions.setTakeover, false)));
    } else if (link.is<KeypadLink::Released>() || link.is<KeypadLink::Failed>()) {
        out.push_back(button("Take Over Keypad", call(actions.setTakeover, true)));
    }
    const auto problem = dismissibleProblem();
    if (problem) {
        out.push_back(text(*problem));
        out.push_back(button("Dismiss problem", call(actions.dismissProblem)));
    }
    const std::optional<std::string> tab = agentsTab;
    for (const auto& notice : model.agentNotices) {
        const std::string name = AgentDescriptor::lookup(notice.agent).displayName;
        out.push_back(button(name + ": " + notice.message + " \u2014 Review\u2026",
                             call(actions.settings, tab, std::optional<AgentKind>(notice.agent))));
    }
    for (const auto& agent : model.installHints) {
        out.push_back(button("Set up " + AgentDescriptor::lookup(agent).displayName + "\u2026",
                             call(actions.settings, tab, std::optional<AgentKind>(agent))));
    }
    if (!link.is<KeypadLink::NotConnected>() || problem || !model.agentNotices.empty() || !model.installHints.empty()) {
        out.push_back(separator());
    }
    if (update) {
        out.push_back(text(update->summaryLine()));
        if (const auto& offer = update->whatsNew) {
            out.push_back(button("What's new in " + offer->version + "\u2026", call(actions.showUpdateWhatsNew, *offer)));
        }
        if (update->ready) out.push_back(button("Install Update and Relaunch", call(update->install)));
        if (const auto& progress = update->progressTitle) {
            auto item = button(*progress, [] {});
            item.enabled = false;
            out.push_back(std::move(item));
        }
    }
    if (const auto& notice = model.updateAvailable) {
        std::function<void()> open = [] {};
        if (auto url = URL::fromString(notice->downloadURL)) open = call(actions.download, *url);
        out.push_back(button(notice->availabilityText(), std::move(open)));
    }
    if (update || model.updateAvailable) out.push_back(separator());
    out.push_back(button("Send Feedback\u2026", call(actions.feedback)));
    out.push_back(button("Settings\u2026",
                         call(actions.settings, std::optional<std::string>(), std::optional<AgentKind>()), "Ctrl+,"));
    out.push_back(separator());
    out.push_back(button("Quit Vazadar", call(actions.quit), "Ctrl+Q"));
    return out;
}

}  // namespace vazadar

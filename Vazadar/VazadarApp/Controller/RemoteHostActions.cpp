#include "Vazadar/VazadarApp/Controller/RemoteHostActions.hpp"

#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

using Action = RemoteHostActions::Action;
namespace fs = std::filesystem;

// The host's message: the success sentence or the failure's description.
std::string perform(Action action, const std::string& host, const fs::path& ssh, double timeout) {
    const auto outcome = [](const auto& result, std::string success) {
        return result ? std::move(success) : result.error().description();
    };
    switch (action) {
    case Action::installClaudePlugin: {
        auto result = RemoteHosts::installClaudePlugin(host, ssh, timeout);
        return result ? "Plugin " + result->version.value_or("") + " installed" : result.error().description();
    }
    case Action::removeClaudePlugin:
        return outcome(RemoteHosts::uninstallClaudePlugin(host, ssh, timeout), "Claude Code plugin removed");
    case Action::installCodexHooks:
        return outcome(RemoteHosts::installCodexHooks(host, ssh, timeout),
                       "Codex hooks installed; review/trust them with /hooks on the host, then start a new session");
    case Action::removeCodexHooks:
        return outcome(RemoteHosts::uninstallCodexHooks(host, ssh, timeout),
                       "Codex hooks removed; Claude Code tracking is unchanged");
    case Action::installZCodeHooks:
        return outcome(RemoteHosts::installZCodeHooks(host, ssh, timeout),
                       "ZCode display hooks installed; start a new CLI session on the host");
    case Action::removeZCodeHooks:
        return outcome(RemoteHosts::uninstallZCodeHooks(host, ssh, timeout),
                       "ZCode hooks removed; shared remote tracking remains available");
    }
    return {};
}

}  // namespace

RemoteHostActions::RemoteHostActions(std::shared_ptr<MainQueue> main, fs::path ssh, std::function<void()> changed)
    : main_(std::move(main)), ssh_(std::move(ssh)), changed_(std::move(changed)) {}

RemoteHostActions::~RemoteHostActions() {
    *alive_ = false;
}

double RemoteHostActions::timeout(Action action) {
    switch (action) {
    case Action::installClaudePlugin:
    case Action::installCodexHooks:
    case Action::installZCodeHooks: return RemoteHosts::installTimeout;
    default: return RemoteHosts::uninstallTimeout;
    }
}

std::shared_ptr<SerialQueue> RemoteHostActions::worker(const std::string& host) {
    auto& queue = workers_[host];
    if (!queue) queue = std::make_shared<SerialQueue>("com.vazadar.app.remote");
    return queue;
}

bool RemoteHostActions::run(Action action, const std::string& host, std::function<void()> completion,
                            std::optional<fs::path> ssh) {
    if (busy_.contains(host)) {
        if (completion) completion();
        return false;
    }
    busy_.insert(host);
    if (changed_) changed_();
    auto queue = worker(host);
    queue->async([this, queue, main = main_, alive = alive_, action, host, ssh = ssh.value_or(ssh_), completion] {
        auto message = perform(action, host, ssh, timeout(action));
        main->post([this, alive, host, message = std::move(message), completion] {
            if (!*alive) return;
            messages_[host] = message;
            busy_.erase(host);
            if (changed_) changed_();
            if (completion) completion();
        });
    });
    return true;
}

void RemoteHostActions::setMessage(const std::string& host, std::string message) {
    messages_[host] = std::move(message);
    if (changed_) changed_();
}

}  // namespace vazadar

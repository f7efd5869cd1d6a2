#include "Vazadar/VazadarApp/Controller/ControllerRemotePageHost.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

std::vector<std::string> ControllerRemotePageHost::hosts() const { return controller_->prefs().remoteHosts(); }

std::optional<RemoteStreamState> ControllerRemotePageHost::state(const std::string& alias) const {
    const auto& states = controller_->remoteStates();
    const auto found = states.find(alias);
    if (found == states.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> ControllerRemotePageHost::message(const std::string& alias) const {
    const auto& messages = controller_->remoteMessages();
    const auto found = messages.find(alias);
    if (found == messages.end()) return std::nullopt;
    return found->second;
}

bool ControllerRemotePageHost::busy(const std::string& alias) const { return controller_->remoteBusy().contains(alias); }

const std::vector<SessionSnapshot>& ControllerRemotePageHost::sessions() const { return controller_->sessions(); }

std::optional<std::string> ControllerRemotePageHost::add(const std::string& text) {
    auto added = controller_->addRemoteHost(text);
    if (added) return std::nullopt;
    return added.error();
}

void ControllerRemotePageHost::run(Action action, const std::string& alias) {
    auto& c = *controller_;
    switch (action) {
        case Action::installClaude: c.installRemoteClaudePlugin(alias); break;
        case Action::uninstallClaude: c.removeRemoteClaudePlugin(alias, c.remoteSSH()); break;
        case Action::installCodex: c.installRemoteCodexHooks(alias); break;
        case Action::uninstallCodex: c.removeRemoteCodexHooks(alias); break;
        case Action::installZCode: c.installRemoteZCodeHooks(alias); break;
        case Action::uninstallZCode: c.removeRemoteZCodeHooks(alias); break;
        case Action::reconnect: c.reconnectRemoteHost(alias); break;
        case Action::remove: c.removeRemoteHost(alias); break;
    }
}

ObserverID ControllerRemotePageHost::addChangeObserver(std::function<void()> observer) {
    return controller_->addChangeObserver(std::move(observer));
}

void ControllerRemotePageHost::removeChangeObserver(ObserverID id) { controller_->removeChangeObserver(id); }

}  // namespace vazadar

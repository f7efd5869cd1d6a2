#pragma once
// A Remote Hosts page host without an application controller (pictures): the hosts stored in
// the settings, no streams, no sessions; its operations do nothing.
#include <memory>

#include "Vazadar/VazadarApp/Settings/RemotePageHost.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

class FixedRemotePageHost final : public RemotePageHost {
public:
    explicit FixedRemotePageHost(std::shared_ptr<PreferencesStore> defaults) : prefs_(std::move(defaults)) {}

    std::vector<std::string> hosts() const override { return prefs_.remoteHosts(); }
    std::optional<RemoteStreamState> state(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> message(const std::string&) const override { return std::nullopt; }
    bool busy(const std::string&) const override { return false; }
    const std::vector<SessionSnapshot>& sessions() const override { return sessions_; }
    std::optional<std::string> add(const std::string&) override { return std::nullopt; }
    void run(Action, const std::string&) override {}
    ObserverID addChangeObserver(std::function<void()>) override { return 0; }
    void removeChangeObserver(ObserverID) override {}

private:
    AppPrefs prefs_;
    std::vector<SessionSnapshot> sessions_;
};

}  // namespace vazadar

#pragma once
// What the Remote Hosts settings page reads of the application and the operations it calls:
// the listed hosts with their stream states, messages and busy marks, the live sessions, and
// adding, removing, reconnecting and installing on a host. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/RemoteStreamState.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class RemotePageHost {
public:
    // The actions of a host's menu.
    enum class Action {
        installClaude,
        uninstallClaude,
        installCodex,
        uninstallCodex,
        installZCode,
        uninstallZCode,
        reconnect,
        remove
    };

    virtual ~RemotePageHost() = default;

    // The listed aliases, in stored order.
    virtual std::vector<std::string> hosts() const = 0;
    // None while the host has no stream.
    virtual std::optional<RemoteStreamState> state(const std::string& alias) const = 0;
    virtual std::optional<std::string> message(const std::string& alias) const = 0;
    virtual bool busy(const std::string& alias) const = 0;
    virtual const std::vector<SessionSnapshot>& sessions() const = 0;

    // Adds the alias as typed; the refusal to show when it is refused.
    virtual std::optional<std::string> add(const std::string& text) = 0;
    // Installs and removals run on their own and report through the message and busy mark.
    virtual void run(Action action, const std::string& alias) = 0;

    // Called after any value above may have changed.
    virtual ObserverID addChangeObserver(std::function<void()> observer) = 0;
    virtual void removeChangeObserver(ObserverID id) = 0;
};

}  // namespace vazadar

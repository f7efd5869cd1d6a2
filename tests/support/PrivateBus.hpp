#pragma once
// A D-Bus daemon of the test's own, listening on a socket in a temporary folder.
#include <optional>
#include <string>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

class PrivateBus {
public:
    // Where dbus-daemon is installed; nothing when it is not (tests then skip).
    static std::optional<std::string> daemonPath();

    // Starts the daemon and waits for its socket; check `running()`. Without service activation
    // a name nobody owns stays unowned (the session's .service files are not used).
    explicit PrivateBus(bool serviceActivation = true);

    bool running() const { return running_; }
    // "unix:path=..."
    const std::string& address() const { return address_; }
    // An address where no bus listens.
    std::string missingAddress() const;

private:
    TempFolder folder_{"vzbus"};
    std::string address_;
    std::optional<ChildProcess> daemon_;
    bool running_ = false;
};

}  // namespace vazadar::testing

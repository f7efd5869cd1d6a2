#include "tests/support/PrivateBus.hpp"

#include <filesystem>
#include <vector>

#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

std::optional<std::string> PrivateBus::daemonPath() {
    for (const char* candidate : {"/usr/bin/dbus-daemon", "/bin/dbus-daemon", "/usr/local/bin/dbus-daemon"})
        if (std::filesystem::exists(candidate)) return std::string(candidate);
    return std::nullopt;
}

PrivateBus::PrivateBus() {
    auto daemon = daemonPath();
    if (!daemon) return;
    const auto socket = folder_ / "bus";
    address_ = "unix:path=" + socket.string();
    daemon_.emplace(*daemon,
                    std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_},
                    std::vector<std::string>{});
    running_ = daemon_->pid() > 0 && waitFor([&] { return std::filesystem::exists(socket); });
}

std::string PrivateBus::missingAddress() const { return "unix:path=" + (folder_ / "missing").string(); }

}  // namespace vazadar::testing

#include "tests/support/PrivateBus.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

namespace {

// The socket file appears at bind(), before the daemon listens: ready means a connect succeeds.
bool accepts(const std::filesystem::path& socket) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

std::optional<std::string> PrivateBus::daemonPath() {
    for (const char* candidate : {"/usr/bin/dbus-daemon", "/bin/dbus-daemon", "/usr/local/bin/dbus-daemon"})
        if (std::filesystem::exists(candidate)) return std::string(candidate);
    return std::nullopt;
}

PrivateBus::PrivateBus(bool serviceActivation) {
    auto daemon = daemonPath();
    if (!daemon) return;
    const auto socket = folder_ / "bus";
    address_ = "unix:path=" + socket.string();
    std::vector<std::string> arguments{"dbus-daemon", "--nofork", "--nopidfile", "--address=" + address_};
    if (serviceActivation) {
        arguments.insert(arguments.begin() + 1, "--session");
    } else {
        const auto config = folder_ / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        arguments.insert(arguments.begin() + 1, "--config-file=" + config.string());
    }
    daemon_.emplace(*daemon, arguments, std::vector<std::string>{});
    running_ = daemon_->pid() > 0 && waitFor([&] { return accepts(socket); });
}

std::string PrivateBus::missingAddress() const { return "unix:path=" + (folder_ / "missing").string(); }

}  // namespace vazadar::testing

#pragma once
// Where the approval source may connect: loopback ws:// URLs, remote host names handed to ssh,
// ssh's exact arguments, the trust check of the app-server's control socket and the local
// `codex` executable.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct CodexApprovalEndpoint {
    // The control socket under a Codex home.
    static constexpr std::string_view controlSocketPath = "app-server-control/app-server-control.sock";

    // Scheme "ws", host (lower-cased) 127.0.0.1, localhost, [::1] or ::1, no user, password,
    // query or fragment.
    static bool isAllowedWebSocketURL(const URL& url);
    // Not "local" in any case, at most 128 bytes, ^[A-Za-z0-9][A-Za-z0-9._@-]*$.
    static bool isValidRemoteHost(std::string_view host);
    // The 18 arguments of /usr/bin/ssh that run the proxy on `host`; home "/" is the remote
    // user's default Codex home.
    static std::vector<std::string> sshArguments(const std::string& host, const std::string& home);
    // The socket (links resolved) is ours with no group or other bits; the folders holding it
    // before and after resolving are ours and writable by nobody else. Statuses never follow a
    // final link.
    static bool isTrustedSocket(const std::filesystem::path& socket);
    // The first executable of ~/.local/bin/codex, /usr/local/bin/codex, /usr/bin/codex.
    static std::optional<std::filesystem::path> locateCodexExecutable();
    static std::optional<std::filesystem::path> locateCodexExecutable(const std::filesystem::path& home);
};

}  // namespace vazadar

#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"

#include <array>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace {

bool isHostStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isHostChar(char c) { return isHostStart(c) || c == '.' || c == '_' || c == '@' || c == '-'; }

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ownedFolderNobodyElseWrites(const std::filesystem::path& folder) {
    auto status = PathStatus::of(folder, false);
    return status && status->kind == PathStatus::Kind::directory && status->owner == effectiveUserID() &&
           (status->permissions & 022) == 0;
}

}  // namespace

bool CodexApprovalEndpoint::isAllowedWebSocketURL(const URL& url) {
    auto parts = URLParts::parse(url.absoluteString);
    if (!parts || parts->scheme != std::optional<std::string>("ws") || !parts->host) return false;
    if (parts->user || parts->password || parts->query || parts->fragment) return false;
    const std::string host = asciiLower(*parts->host);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

bool CodexApprovalEndpoint::isValidRemoteHost(std::string_view host) {
    if (host.empty() || host.size() > 128 || asciiLower(host) == localHost) return false;
    if (!isHostStart(host.front())) return false;
    for (char c : host)
        if (!isHostChar(c)) return false;
    return true;
}

std::vector<std::string> CodexApprovalEndpoint::sshArguments(const std::string& host, const std::string& home) {
    std::string socket;
    if (home == "/") {
        socket = "\"${CODEX_HOME:-$HOME/.codex}/app-server-control/app-server-control.sock\"";
    } else {
        std::string path = home + "/" + std::string(controlSocketPath);
        socket = "'";
        for (char c : path) socket += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
        socket += "'";
    }
    return {"-T", "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=yes", "-o", "ForwardAgent=no", "-o",
            "ClearAllForwardings=yes", "-o", "ConnectTimeout=5", "-o", "ServerAliveInterval=5", "-o",
            "ServerAliveCountMax=2", "--", host,
            "export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"; exec codex app-server proxy --sock " +
                socket};
}

bool CodexApprovalEndpoint::isTrustedSocket(const std::filesystem::path& socket) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(socket, error);
    if (error) return false;
    auto status = PathStatus::of(resolved, false);
    if (!status || status->kind != PathStatus::Kind::socket || status->owner != effectiveUserID() ||
        (status->permissions & 077) != 0)
        return false;
    const auto given = std::filesystem::absolute(socket, error);
    if (error) return false;
    return ownedFolderNobodyElseWrites(given.parent_path()) && ownedFolderNobodyElseWrites(resolved.parent_path());
}

std::optional<std::filesystem::path> CodexApprovalEndpoint::locateCodexExecutable() {
    return locateCodexExecutable(AppPaths::home());
}

std::optional<std::filesystem::path> CodexApprovalEndpoint::locateCodexExecutable(const std::filesystem::path& home) {
    const std::array<std::filesystem::path, 3> candidates{home / ".local/bin/codex", "/usr/local/bin/codex", "/usr/bin/codex"};
    for (const auto& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace vazadar

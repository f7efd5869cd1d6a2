#include "VazadarSessions/Sources/Codex/CodexApprovalSourceOptions.hpp"

#include <cstdlib>

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

namespace {

std::filesystem::path defaultCodexHome() {
    const char* value = std::getenv("CODEX_HOME");
    if (value && *value) return std::filesystem::path(value);
    return AppPaths::home() / ".codex";
}

}  // namespace

CodexApprovalSourceOptions CodexApprovalSourceOptions::makeDefault() {
    return makeDefault(*PreferencesStore::standard());
}

CodexApprovalSourceOptions CodexApprovalSourceOptions::makeDefault(const PreferencesStore& preferences) {
    CodexApprovalSourceOptions options;
    options.home = defaultCodexHome();
    auto endpoint = preferences.string(VazadarSettingsKey::codexApprovalEndpoint);
    if (endpoint && !endpoint->empty()) options.setEndpoint(*endpoint);
    return options;
}

CodexApprovalSourceOptions CodexApprovalSourceOptions::remote(std::string host) {
    CodexApprovalSourceOptions options;
    options.home = "/";
    options.remoteHost = std::move(host);
    return options;
}

void CodexApprovalSourceOptions::setEndpoint(std::string_view endpoint) {
    socket.reset();
    webSocketURL.reset();
    if (endpoint.empty()) return;
    auto parts = URLParts::parse(endpoint);
    if (!parts || parts->user || parts->password || parts->query || parts->fragment) {
        webSocketURL = URL::literal("invalid://endpoint");
        return;
    }
    if (parts->scheme == std::optional<std::string>("unix") && (!parts->host || parts->host->empty()) &&
        parts->path.starts_with("/")) {
        socket = std::filesystem::path(parts->path);
        return;
    }
    webSocketURL = URL::literal(endpoint);
}

std::expected<std::unique_ptr<PipedChild>, int> CodexApprovalSourceOptions::defaultLaunch(
    boost::asio::io_context& context, const CodexProxyCommand& command, PipedChild::Handlers handlers) {
    return PipedChild::start(context, command.executable, command.arguments, command.environment, std::move(handlers));
}

bool containsControlCharacters(std::string_view text) {
    for (char32_t c : unicode::decodeUTF8(text))
        if (unicode::isControl(c) || unicode::isFormat(c)) return true;
    return false;
}

}  // namespace vazadar

#include "VazadarSessions/Sources/Antigravity/AntigravityServerDiscovery.hpp"

#include <algorithm>
#include <filesystem>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

bool contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::optional<std::vector<std::string>> argumentsOf(int32_t pid) {
    auto area = processArgumentsData(pid);
    if (!area) return std::nullopt;
    auto parsed = processArguments(*area);
    if (!parsed) return std::nullopt;
    return std::move(parsed->arguments);
}

bool ownedByUs(int32_t pid) { return processOwnerID(pid) == std::optional<uint32_t>(effectiveUserID()); }

}  // namespace

bool AntigravityServerDiscovery::containsUnsafeTokenCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E || c == '"' || c == '\\') return true;
    return false;
}

std::optional<std::string> AntigravityServerDiscovery::validBundleVersion(std::string_view version) {
    if (version.empty() || version.size() > 32 || containsUnsafeTokenCharacter(version)) return std::nullopt;
    return std::string(version);
}

std::optional<std::string> AntigravityServerDiscovery::argumentValue(std::string_view flag,
                                                                     const std::vector<std::string>& arguments) {
    std::optional<size_t> index;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != flag) continue;
        if (index) return std::nullopt;
        index = i;
    }
    if (!index || *index + 1 >= arguments.size()) return std::nullopt;
    return arguments[*index + 1];
}

bool AntigravityServerDiscovery::argumentsMatch(const std::vector<std::string>& arguments, std::string_view version) {
    if (!validBundleVersion(version)) return false;
    if (!contains(arguments, "--standalone")) return false;
    if (argumentValue("--override_ide_name", arguments) != std::optional<std::string>("antigravity")) return false;
    if (argumentValue("--subclient_type", arguments) != std::optional<std::string>("hub")) return false;
    if (argumentValue("--override_ide_version", arguments) != std::optional<std::string>(version)) return false;
    if (argumentValue("--app_data_dir", arguments) != std::optional<std::string>("antigravity")) return false;
    if (contains(arguments, "--headless")) return false;
    if (contains(arguments, "--csrf_token")) {
        auto token = argumentValue("--csrf_token", arguments);
        if (!token || !isAntigravityUUID(*token)) return false;
    }
    return true;
}

std::optional<std::pair<std::string, AntigravityTokenSource>> AntigravityServerDiscovery::resolveToken(
    const std::vector<std::string>& arguments, const std::optional<std::string>& environmentToken,
    std::string_view version) {
    if (!argumentsMatch(arguments, version)) return std::nullopt;
    if (contains(arguments, "--csrf_token")) {
        auto token = argumentValue("--csrf_token", arguments);
        if (!token || !isAntigravityUUID(*token)) return std::nullopt;
        if (!environmentToken || environmentToken->empty() || *environmentToken == *token)
            return std::pair{*token, AntigravityTokenSource::argument};
        return std::nullopt;
    }
    if (environmentToken && isAntigravityUUID(*environmentToken))
        return std::pair{*environmentToken, AntigravityTokenSource::environment};
    return std::nullopt;
}

bool AntigravityServerDiscovery::isSameProcess(int32_t pid, const std::string& binary, Date started, int32_t appPID,
                                               const AntigravityApplication& app) {
    if (!ownedByUs(pid)) return false;
    if (processExecutablePath(pid) != std::optional<std::string>(binary)) return false;
    if (processStartDate(pid) != std::optional<Date>(started)) return false;
    if (parentProcessID(pid) != std::optional<int32_t>(appPID)) return false;
    return app.isMainProcess(appPID);
}

std::optional<AntigravityVerifiedServer> AntigravityServerDiscovery::findVerifiedServer(const AntigravityApplication& app) {
    auto apps = app.mainProcessIDs();
    if (apps.size() != 1) return std::nullopt;
    int32_t appPID = apps.front();
    auto install = AntigravityApplication::installFolder(appPID);
    if (!install) return std::nullopt;
    auto version = app.version(*install);
    if (!version) return std::nullopt;
    std::error_code error;
    auto expected = std::filesystem::weakly_canonical(app.languageServer(*install), error);
    if (error) return std::nullopt;
    std::optional<int32_t> found;
    for (int32_t child : childProcessIDs(appPID)) {
        if (processExecutablePath(child) != std::optional<std::string>(expected.string())) continue;
        if (!ownedByUs(child) || child < 2) continue;
        if (parentProcessID(child) != std::optional<int32_t>(appPID)) continue;
        if (found) return std::nullopt;
        found = child;
    }
    if (!found) return std::nullopt;
    auto arguments = argumentsOf(*found);
    if (!arguments || !argumentsMatch(*arguments, *version)) return std::nullopt;
    auto started = processStartDate(*found);
    if (!started) return std::nullopt;
    return AntigravityVerifiedServer{*found, appPID, *started, expected.string(), *version};
}

bool AntigravityServerDiscovery::serverIsCurrent(const AntigravityVerifiedServer& server,
                                                 const AntigravityApplication& app) {
    if (!isSameProcess(server.pid, server.binary, server.started, server.appPID, app)) return false;
    auto arguments = argumentsOf(server.pid);
    return arguments && argumentsMatch(*arguments, server.version);
}

}  // namespace vazadar

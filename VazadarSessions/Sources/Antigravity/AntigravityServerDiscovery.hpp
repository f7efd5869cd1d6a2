#pragma once
// Which process is the Antigravity app's language server, which CSRF token it expects, and
// whether a server found before is still the same live process. Stateless; every failure
// yields none, false or an empty list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AntigravityApplication;

enum class AntigravityTokenSource { argument, environment };

struct AntigravityVerifiedServer {
    int32_t pid = 0;
    int32_t appPID = 0;
    Date started;
    std::string binary;
    std::string version;
    bool operator==(const AntigravityVerifiedServer&) const = default;
};

class AntigravityServerDiscovery {
public:
    static constexpr std::string_view tokenVariable = "ANTIGRAVITY_SERVER_CSRF_TOKEN";

    // Exactly one running app, exactly one child running its language server as this user.
    static std::optional<AntigravityVerifiedServer> findVerifiedServer(const AntigravityApplication& app);
    static bool serverIsCurrent(const AntigravityVerifiedServer& server, const AntigravityApplication& app);
    // The same user, executable, start time and parent, and the parent still the app.
    static bool isSameProcess(int32_t pid, const std::string& binary, Date started, int32_t appPID,
                              const AntigravityApplication& app);

    static bool argumentsMatch(const std::vector<std::string>& arguments, std::string_view version);
    // The argument after the one occurrence of `flag`.
    static std::optional<std::string> argumentValue(std::string_view flag, const std::vector<std::string>& arguments);
    // The command line wins; the environment serves only without one; a disagreement is none.
    static std::optional<std::pair<std::string, AntigravityTokenSource>> resolveToken(
        const std::vector<std::string>& arguments, const std::optional<std::string>& environmentToken,
        std::string_view version);
    static std::optional<std::string> validBundleVersion(std::string_view version);
    static bool containsUnsafeTokenCharacter(std::string_view text);
};

}  // namespace vazadar

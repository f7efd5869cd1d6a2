#pragma once
// The settings of the Codex app-server approval source, their defaults and the user's endpoint
// setting ("codexApprovalEndpoint"), turned into a control socket or a WebSocket URL.
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarPlatform/Process/PipedChild.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"

namespace vazadar {

class PreferencesStore;

// The proxy child the source starts: the local `codex` or ssh.
struct CodexProxyCommand {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // The whole environment, or ours when absent.
    std::optional<std::map<std::string, std::string>> environment;

    bool operator==(const CodexProxyCommand&) const = default;
};

struct CodexApprovalSourceOptions {
    using LaunchProcess = std::function<std::expected<std::unique_ptr<PipedChild>, int>(
        boost::asio::io_context&, const CodexProxyCommand&, PipedChild::Handlers)>;

    std::filesystem::path home;
    std::optional<std::filesystem::path> executable;
    std::optional<std::filesystem::path> socket;
    std::optional<URL> webSocketURL;
    std::optional<std::string> remoteHost;
    std::function<bool()> remoteHostsAllowed = [] { return true; };
    bool answersEnabled = true;
    std::function<void(const std::string&)> diagnostic = [](const std::string&) {};
    CodexApprovalFingerprints previousAttemptFingerprints;
    double pollInterval = 0.5;
    double idlePollInterval = 5.0;
    int maxThreads = 96;
    double requestTimeout = 5.0;
    bool automaticallyPoll = true;
    std::function<double()> uptime = [] { return monotonicSeconds(); };
    LaunchProcess launchProcess = defaultLaunch;
    // The wall clock the registry stamps approvals with.
    std::function<Date()> now = [] { return Date::now(); };
    std::string labelPrefix = "com.vazadar";

    // The defaults with `CODEX_HOME` (else ~/.codex) as home, then the stored endpoint setting.
    static CodexApprovalSourceOptions makeDefault();
    static CodexApprovalSourceOptions makeDefault(const PreferencesStore& preferences);
    // Options for a remote host: home "/" (the remote user's default home), no setting read.
    static CodexApprovalSourceOptions remote(std::string host);

    // Clears socket and webSocketURL, then: an empty text changes nothing more; a text that is no
    // URL, or one with a user, password, query or fragment, gives "invalid://endpoint"; a "unix"
    // URL without host and with an absolute path gives the socket; anything else the URL.
    void setEndpoint(std::string_view endpoint);

    static std::expected<std::unique_ptr<PipedChild>, int> defaultLaunch(boost::asio::io_context& context,
                                                                        const CodexProxyCommand& command,
                                                                        PipedChild::Handlers handlers);
};

// Whether some scalar of `text` is a control or format character (categories Cc, Cf).
bool containsControlCharacters(std::string_view text);

}  // namespace vazadar

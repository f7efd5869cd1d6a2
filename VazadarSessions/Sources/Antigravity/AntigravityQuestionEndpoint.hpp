#pragma once
// The Antigravity app's language server as a usable endpoint: found in the process table,
// proven by one root-page request to serve this app with the same version and token, named by
// an owner hash, remembered while it stays current, and called over Connect RPC through one
// client per server identity. Nothing here logs; the token never leaves the requests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityServerDiscovery.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTransports.hpp"

namespace vazadar {

class AntigravityApplication;
class LoopbackHTTPClient;

class AntigravityQuestionEndpoint : public std::enable_shared_from_this<AntigravityQuestionEndpoint> {
public:
    struct Identity {
        int32_t pid = 0;
        uint16_t port = 0;
        std::string token;
        bool operator==(const Identity&) const = default;
    };
    struct Seed {
        int32_t pid = 0;
        int32_t appPID = 0;
        Date started;
        std::string binary;
        uint16_t port = 0;
        std::string token;
        AntigravityTokenSource tokenSource = AntigravityTokenSource::argument;
        std::string version;
    };
    struct Endpoint {
        int32_t pid = 0;
        int32_t appPID = 0;
        Date started;
        std::string binary;
        uint16_t port = 0;
        std::string token;
        AntigravityTokenSource tokenSource = AntigravityTokenSource::argument;
        std::string owner;
        std::string version;
        bool operator==(const Endpoint&) const = default;
        Identity identity() const { return {pid, port, token}; }
    };
    // Replacements of discovery and of the liveness check (tests); the app sets neither.
    struct Probe {
        std::function<std::optional<Seed>()> seed;
        std::function<bool(const Identity&)> isCurrent;
    };
    struct Timing {
        double probeWait = 2.0;
        double requestTimeout = 3.0;
        // A lookup probes at most this many ports; ports that failed for the same server and
        // token are not probed again, so the lock is never held for long.
        size_t maxProbedPorts = 4;
    };
    struct ServerPorts {
        int32_t appPID = 0;
        std::set<uint16_t> appPorts;
        std::set<uint16_t> serverPorts;
    };

    static constexpr size_t stepsReplyLimit = 2 * 1024 * 1024;
    static constexpr size_t answerLimit = 65536;
    static constexpr size_t rootPageLimit = 65536;

    static std::shared_ptr<AntigravityQuestionEndpoint> create(const AntigravityApplication& app);
    static std::shared_ptr<AntigravityQuestionEndpoint> create(const AntigravityApplication& app, Probe probe,
                                                               Timing timing);
    ~AntigravityQuestionEndpoint();

    std::optional<Endpoint> resolve();
    bool isCurrent(const Endpoint& endpoint) const;
    void forget();
    std::optional<ServerPorts> verifiedServerPorts() const;

    bool endpointIsCurrent(const Endpoint& endpoint) const;
    bool probeRootPage(const Endpoint& endpoint) const;
    static bool rootPageMatches(std::string_view page, const std::string& token, AntigravityTokenSource source,
                                const std::string& version);
    // SHA-256 of "pid:started:port:token" as 64 lowercase hex digits.
    static std::string ownerOf(const Endpoint& endpoint);

    // Connect RPC calls; each completion runs exactly once.
    void readSteps(const std::string& cascadeID, int64_t stepOffset, const Endpoint& endpoint,
                   std::function<void(std::optional<std::string>)> completion);
    void send(std::string body, const Endpoint& endpoint, std::function<void(bool)> completion);
    AntigravityQuestionTransport questionTransport(const Endpoint& endpoint);
    AntigravityTextTransport textTransport(const Endpoint& endpoint);

    int64_t sessionsCreated() const;
    int64_t sessionsInvalidated() const;

private:
    AntigravityQuestionEndpoint(const AntigravityApplication& app, Probe probe, Timing timing);
    std::shared_ptr<LoopbackHTTPClient> session(const Endpoint& endpoint);
    void dropActiveSession();
    void releaseRetired();
    std::optional<Endpoint> lookUp();

    const AntigravityApplication& app_;
    const Probe probe_;
    const Timing timing_;

    mutable std::mutex lock_;
    std::optional<Endpoint> cached_;
    std::optional<Identity> activeIdentity_;
    std::shared_ptr<LoopbackHTTPClient> activeSession_;
    std::vector<std::shared_ptr<LoopbackHTTPClient>> retired_;
    int64_t sessionsCreated_ = 0;
    int64_t sessionsInvalidated_ = 0;
    // (pid, start time, port, token) of ports whose root page did not match.
    std::set<std::tuple<int32_t, double, uint16_t, std::string>> failedProbes_;
};

}  // namespace vazadar

#pragma once
// One running Kimi Code server, read from its instance record. `owner` keys all per-server
// state and is derived, never read.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

struct KimiServerInstance {
    std::string serverID;
    int32_t pid = 0;
    std::string host;  // "127.0.0.1" or "::1"
    int port = 0;
    double startedAt = 0;    // seconds or milliseconds, as stored
    double heartbeatAt = 0;  // milliseconds
    std::optional<std::string> hostVersion;
    std::string owner;

    bool operator==(const KimiServerInstance&) const = default;

    static KimiServerInstance make(std::string serverID, int32_t pid, std::string host, int port, double startedAt,
                                   double heartbeatAt, std::optional<std::string> hostVersion);
    // SHA-256 hex of "serverID|pid|startedAt|host|port", startedAt in shortest plain decimal.
    static std::string deriveOwner(const std::string& serverID, int32_t pid, double startedAt, const std::string& host,
                                   int port);
    // The record's start in seconds: milliseconds above 10^12, else seconds.
    double startedAtSeconds() const { return startedAt > 1e12 ? startedAt / 1000 : startedAt; }
};

}  // namespace vazadar

#pragma once
// Checks that the hook server answers the installed plugin's endpoint and token with a ping.
#include <cstdint>
#include <string>
#include <variant>

namespace vazadar {

struct SelfTestResult {
    enum class Kind { tokenRejected, unreachable, reachable };
    Kind kind = Kind::unreachable;
    int status = 0;      // tokenRejected
    std::string detail;  // unreachable
    bool operator==(const SelfTestResult&) const = default;

    static SelfTestResult reachable() { return {Kind::reachable, 0, {}}; }
    static SelfTestResult tokenRejected(int status) { return {Kind::tokenRejected, status, {}}; }
    static SelfTestResult unreachable(std::string detail) { return {Kind::unreachable, 0, std::move(detail)}; }
};

namespace ClaudeSelfTest {

inline constexpr const char* pingBody = R"({"hook_event_name":"VazadarPing"})";

// Loopback TCP, no proxy, a deadline of `timeout` seconds. The token goes only to a listener
// run by this user.
SelfTestResult tcp(uint16_t port, const std::string& token, double timeout);
// Through /usr/bin/curl, the way the hook scripts reach the socket.
SelfTestResult unixSocket(const std::string& socketPath, const std::string& token, double timeout);
// The result of an HTTP status.
SelfTestResult classify(int httpStatus);

}  // namespace ClaudeSelfTest
}  // namespace vazadar

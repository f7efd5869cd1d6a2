#pragma once
// The helper's side of the services socket's hello: the checks in their order and the
// refusal each failing one sends.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

class RegistrationStore;

class ServiceHandshake {
public:
    struct Rules {
        int64_t protocolVersion = 1;
        std::string productVersion;
        std::shared_ptr<const RegistrationStore> registrations;
        // Set: a hello without a module on the native registration must come from a peer it
        // accepts (given the connection's descriptor).
        std::function<bool(int fd)> nativePeerCheck;
    };
    // What an accepted hello attaches to its connection (the connection names itself).
    struct Accepted {
        std::string registration;
        std::vector<std::string> modules;
        std::optional<std::string> module;
        bool operator==(const Accepted&) const = default;
    };
    // The error line's code and message.
    struct Refusal {
        std::string code;
        std::string message;
        bool operator==(const Refusal&) const = default;
    };

    // The first failing check decides: malformed hello, protocol, product version, then the
    // registration, its secret and the module rules.
    static std::expected<Accepted, Refusal> check(std::string_view line, const Rules& rules, int fd);
};

}  // namespace vazadar

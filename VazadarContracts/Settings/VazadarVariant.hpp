#pragma once
// The product's identity, spelled once, and the names of the managed policies.
#include <string>
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

struct VazadarVariant {
    VazadarVariant() = delete;

    static constexpr std::string_view displayName = "Vazadar";
    // The identifier prefix followed by ".app".
    static std::string bundleIdentifier() { return std::string(kApplicationIdentifierPrefix) + ".app"; }
    static constexpr std::string_view appSupportFolderName = "Vazadar";
    static constexpr std::string_view productWord = "vazadar";
    static constexpr std::string_view urlScheme = "vazadar";
};

// Managed policy names. Declared for administrators; nothing reads them.
struct RemoteHostsPolicy {
    RemoteHostsPolicy() = delete;
    static std::string domain() { return VazadarVariant::bundleIdentifier(); }
    static constexpr std::string_view key = "RemoteHostsAllowed";

    // A managed value as read, whether the administrator forces it, and where it came from.
    struct Value {
        JSON value;
        bool enforced = false;
        std::string domain;

        bool operator==(const Value&) const = default;
    };
};

struct UpdateChecksPolicy {
    UpdateChecksPolicy() = delete;
    static std::string domain() { return VazadarVariant::bundleIdentifier(); }
    static constexpr std::string_view key = "vazadar.enterprise.updateChecks";
};

}  // namespace vazadar

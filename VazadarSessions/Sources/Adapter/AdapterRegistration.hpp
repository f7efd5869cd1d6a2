#pragma once
// A registration document as validated: the adapter's descriptor, URL schemes, warnings and
// icon. The first failing member refuses the whole document (AdapterFailure, 422).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconSpec.hpp"

namespace vazadar {

struct AdapterRegistration {
    AgentDescriptor descriptor{};
    std::vector<std::string> urlSchemes{};
    std::vector<std::string> warnings{};
    std::optional<AdapterIconSpec> icon{};

    // Whether an application with that id is installed (a desktop entry in the XDG data folders).
    using InstalledCheck = std::function<bool(const std::string& appID)>;

    static AdapterRegistration decode(const JSONValue::Object& body, const AgentKind& id,
                                      const InstalledCheck& isInstalled);
    static AdapterRegistration decode(const JSONValue::Object& body, const AgentKind& id);

    // "<id>.desktop" under "applications" of $XDG_DATA_HOME (or ~/.local/share) and $XDG_DATA_DIRS.
    static bool hasDesktopEntry(const std::string& appID);

    // Schemes an adapter may never declare or open.
    static bool isBlockedScheme(const std::string& scheme);

    bool operator==(const AdapterRegistration&) const = default;
};

}  // namespace vazadar

#pragma once
// The Away bridge's small decisions: the refusal of an answer nobody can take, which phones
// to offer relay enrolment, and the render modes phones reported.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"
#include "VazadarContracts/Services/PadRenderMode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct AwayBridgeRules {
    // A payload's text member, "" when missing or not a string.
    static std::string text(const JSONValue& payload, std::string_view key);
    // The refusal sent when no Away engine runs, as JSON with sorted keys.
    static std::string unavailableRefusal(const JSONValue& payload);
    // Relay-capable phones without an active route, ascending.
    static std::vector<std::string> phonesToEnrol(const std::vector<EnrolledRelayRoute>& routes,
                                                  const std::set<std::string>& relayCapablePhoneIDs);
    // The stored render modes with the reported ones applied; none when nothing changes. A
    // stored value that is no object, or holds any value that is no string, counts as empty.
    static std::optional<JSONValue> mergedRenderModes(const std::optional<JSONValue>& stored,
                                                      const std::map<std::string, PadRenderMode>& reported);
};

}  // namespace vazadar

#pragma once
// One numbered event that carries a user's decision, answer or tap back to an adapter.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct AdapterEvent {
    int64_t sequence = 0;
    std::string type;  // "approval", "question" or "tap"
    std::string sessionID;
    std::string host;
    std::optional<std::string> requestID{};  // the adapter's own request id
    std::optional<std::string> decision{};   // "allow" or "deny"
    std::optional<std::vector<std::vector<int>>> picks{};
    std::optional<Date> expiresAt{};

    // Optional members only when set; "expiresAt" in seconds since 1970.
    JSONValue jsonObject() const;

    bool operator==(const AdapterEvent&) const = default;
};

}  // namespace vazadar

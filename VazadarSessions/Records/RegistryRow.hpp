#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class JSONValue;

// One Claude Code session registry file (<config>/sessions/<pid>.json), decoded.
struct RegistryRow {
    std::string sessionID;
    std::optional<int32_t> pid;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::string> waitingFor;
    std::string kind = "interactive";
    std::optional<std::string> state;
    std::optional<std::string> entrypoint;
    std::optional<std::string> cwd;
    std::optional<Date> statusUpdatedAt;
    std::optional<Date> startedAt;
    std::optional<std::string> hostSessionID;

    bool operator==(const RegistryRow&) const = default;

    // Nothing when the value is not an object or has no non-empty "sessionId".
    static std::optional<RegistryRow> fromJSONValue(const JSONValue& json, std::optional<int32_t> fallbackPID);
    // Absent for a missing or empty name, or "claude-" followed by digits only.
    static std::optional<std::string> normalizedName(const std::optional<std::string>& name);
    // Rows from a listing command's output: the JSON array from the first "[" on.
    static std::optional<std::vector<RegistryRow>> rows(std::string_view listing);
};

}  // namespace vazadar

#include "VazadarSessions/Records/RegistryRow.hpp"

#include <cmath>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

namespace {

std::optional<Date> millisecondsDate(const JSONValue& object, std::string_view key) {
    auto value = payload::number(object, key);
    if (!value || !std::isfinite(*value) || !(*value > 0)) return std::nullopt;
    return Date::fromUnix(*value / 1000.0);
}

}  // namespace

std::optional<std::string> RegistryRow::normalizedName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return std::nullopt;
    std::string_view view = *name;
    constexpr std::string_view prefix = "claude-";
    if (view.size() > prefix.size() && view.starts_with(prefix)) {
        bool digits = true;
        for (char c : view.substr(prefix.size()))
            if (c < '0' || c > '9') digits = false;
        if (digits) return std::nullopt;
    }
    return name;
}

std::optional<RegistryRow> RegistryRow::fromJSONValue(const JSONValue& json, std::optional<int32_t> fallbackPID) {
    if (!json.objectValue()) return std::nullopt;
    auto sessionID = payload::nonEmptyString(json, "sessionId");
    if (!sessionID) return std::nullopt;
    RegistryRow row;
    row.sessionID = std::move(*sessionID);

    auto pidNumber = payload::number(json, "pid");
    std::optional<int32_t> pid = pidNumber ? checkedIntegerCast<int32_t>(*pidNumber) : std::nullopt;
    if (pid) {
        if (*pid >= 1) row.pid = pid;
    } else if (fallbackPID && *fallbackPID >= 1) {
        row.pid = fallbackPID;
    }

    row.name = normalizedName(payload::string(json, "name"));
    row.status = payload::nonEmptyString(json, "status");
    row.waitingFor = payload::nonEmptyString(json, "waitingFor");
    row.kind = payload::nonEmptyString(json, "kind").value_or("interactive");
    row.state = payload::nonEmptyString(json, "state");
    row.entrypoint = payload::nonEmptyString(json, "entrypoint");
    row.cwd = payload::nonEmptyString(json, "cwd");
    row.statusUpdatedAt = millisecondsDate(json, "statusUpdatedAt");
    row.startedAt = millisecondsDate(json, "startedAt");
    row.hostSessionID = payload::nonEmptyString(json, "hostSessionId");
    return row;
}

std::optional<std::vector<RegistryRow>> RegistryRow::rows(std::string_view listing) {
    auto open = listing.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    auto decoded = JSONValue::decode(listing.substr(open));
    if (!decoded) return std::nullopt;
    const auto* array = decoded->arrayValue();
    if (!array) return std::nullopt;
    std::vector<RegistryRow> rows;
    for (const auto& element : *array)
        if (auto row = fromJSONValue(element, std::nullopt)) rows.push_back(std::move(*row));
    return rows;
}

}  // namespace vazadar

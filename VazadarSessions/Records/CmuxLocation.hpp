#pragma once
#include <optional>
#include <string>

namespace vazadar {

class JSONValue;

// The cmux workspace and panel a hook payload names in "vazadar_cmux"; each is kept only
// when it is a valid UUID.
struct CmuxLocation {
    std::optional<std::string> workspaceID;
    std::optional<std::string> panelID;

    static CmuxLocation fromHookPayload(const JSONValue& payload);

    bool operator==(const CmuxLocation&) const = default;
};

}  // namespace vazadar

#pragma once
// One task of ZCode's task index.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct ZCodeTaskRow {
    std::string id{};
    std::optional<std::string> workspaceKey{};
    std::optional<std::string> workspacePath{};
    std::optional<std::string> title{};
    std::optional<std::string> taskStatus{};
    std::optional<std::string> model{};
    std::optional<Date> createdAt{};
    std::optional<Date> updatedAt{};
    std::optional<Date> unreadAt{};
    std::optional<std::string> automationID{};

    bool operator==(const ZCodeTaskRow&) const = default;
};

}  // namespace vazadar

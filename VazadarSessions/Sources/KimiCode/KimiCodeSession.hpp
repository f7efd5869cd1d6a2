#pragma once
// One Kimi Code session as read from the Kimi Code home folder.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeResponse.hpp"

namespace vazadar {

struct KimiCodeSession {
    std::string id;
    std::string title;  // at most 200 bytes
    std::optional<std::string> cwd;
    Date createdAt;
    Date updatedAt;
    std::optional<std::string> lastTurnReason;  // as written in state.json
    KimiCodeResponse response;
    std::optional<Date> wireWrittenAt;
    std::optional<std::string> kimiTitle;  // the title Kimi Code stored, at most 200 bytes

    bool operator==(const KimiCodeSession&) const = default;
};

}  // namespace vazadar

#pragma once
// One top-level Antigravity conversation as its summaries row describes it.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestion.hpp"

namespace vazadar {

struct AntigravityConversation {
    std::string id;
    std::string title;
    std::optional<std::string> cwd;
    std::string status;
    Date updatedAt = Date::distantPast();
    std::optional<Date> lastUserInputAt;
    bool notFullyIdle = false;
    bool waitingForUser = false;
    bool metadataValid = true;
    std::optional<AntigravityQuestion> question;
    std::optional<int64_t> stepCount;
    std::optional<int64_t> lastUserInputStepIndex;

    bool operator==(const AntigravityConversation&) const = default;
};

}  // namespace vazadar

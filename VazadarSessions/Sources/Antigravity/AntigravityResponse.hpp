#pragma once
// The assistant's latest text of a conversation, from a GetCascadeTrajectorySteps reply: the
// newest planner step after the last user input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct AntigravityResponse {
    static constexpr size_t maxReplyBytes = 2 * 1024 * 1024;
    static constexpr size_t maxSteps = 64;
    static constexpr size_t textLimit = 2048;

    std::string text;
    std::string messageID;
    int64_t stepIndex = 0;
    bool generating = false;

    bool operator==(const AntigravityResponse&) const = default;

    static std::optional<AntigravityResponse> parse(std::string_view data, const std::string& cascadeID, int64_t stepOffset);
};

}  // namespace vazadar

#pragma once
// One WebSocket message of a Kimi server that is neither a ping nor an acknowledgement.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct KimiWSInteractionFrame {
    enum class Status { pending, ended };
    enum class Kind { approval, question };
    enum class Outcome { approved, rejected, cancelled, answered, dismissed };

    std::string type;
    std::optional<std::string> sessionID;
    std::optional<std::string> agentID;
    std::optional<std::string> interactionID;
    std::optional<Status> status;
    std::optional<Outcome> outcome;
    std::optional<Kind> kind;
    std::optional<std::string> toolCallID;

    bool operator==(const KimiWSInteractionFrame&) const = default;

    static constexpr size_t messageLimit = 1024 * 1024;
    static std::optional<KimiWSInteractionFrame> decode(std::string_view bytes);
};

}  // namespace vazadar

#pragma once
// Why an instruction from the phone was not typed into a session.
#include <string>

namespace vazadar {

struct AwayInstructionRefusal {
    enum class Kind { invalidPayload, sessionMoved, injectionFailed };
    Kind kind = Kind::injectionFailed;
    // The message of invalidPayload, the code of injectionFailed; empty for sessionMoved.
    std::string detail{};
    bool operator==(const AwayInstructionRefusal&) const = default;

    static AwayInstructionRefusal invalidPayload(std::string message) { return {Kind::invalidPayload, std::move(message)}; }
    static AwayInstructionRefusal sessionMoved() { return {Kind::sessionMoved, {}}; }
    static AwayInstructionRefusal injectionFailed(std::string code) { return {Kind::injectionFailed, std::move(code)}; }

    // The name sent to the phone.
    std::string wireName() const {
        switch (kind) {
        case Kind::invalidPayload: return "invalid_payload";
        case Kind::sessionMoved: return "session_moved";
        case Kind::injectionFailed: return detail;
        }
        return detail;
    }
};

}  // namespace vazadar

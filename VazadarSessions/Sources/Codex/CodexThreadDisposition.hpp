#pragma once
// Whether the Codex source follows a thread: shown, not followed, kind not known yet, or a
// subagent of a known parent.
#include <optional>
#include <string>

namespace vazadar {

struct CodexThreadDisposition {
    enum class Kind { tracked, ignored, undecided, child };
    Kind kind = Kind::undecided;
    std::optional<std::string> parentID = std::nullopt;  // only for child

    bool operator==(const CodexThreadDisposition&) const = default;

    static CodexThreadDisposition tracked() { return {Kind::tracked}; }
    static CodexThreadDisposition ignored() { return {Kind::ignored}; }
    static CodexThreadDisposition undecided() { return {Kind::undecided}; }
    static CodexThreadDisposition child(std::string parent) { return {Kind::child, std::move(parent)}; }
};

}  // namespace vazadar

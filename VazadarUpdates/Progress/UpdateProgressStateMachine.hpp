#pragma once
// Where a download, verification and install stands, with the download's fraction.
#include <optional>
#include <string>
#include <variant>

namespace vazadar {

struct UpdateProgressStateMachine {
    struct Phase {
        enum class Kind { failed, idle, downloading, verifying, installing, restarting };
        Kind kind = Kind::idle;
        // The reason of `failed`.
        std::string reason;

        static Phase failed(std::string reason) { return {Kind::failed, std::move(reason)}; }
        static Phase of(Kind kind) { return {kind, {}}; }

        // The status line: none while idle, the reason when failed.
        std::optional<std::string> text() const;
        bool operator==(const Phase&) const = default;
    };

    Phase phase;
    std::optional<double> fraction;

    // False (and nothing changes) when the transition rule refuses the phase.
    bool advance(Phase next);
    // Only while downloading: clamped to [0, 1] and never lower than the fraction already held.
    void setFraction(std::optional<double> value);

    bool operator==(const UpdateProgressStateMachine&) const = default;
};

}  // namespace vazadar

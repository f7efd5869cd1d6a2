#pragma once
// The updater's coarse state and the rule that refuses an out-of-order change.
#include <optional>
#include <string>
#include <variant>

#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"

namespace vazadar {

struct UpdateState {
    struct Ready {
        std::string version;
        bool operator==(const Ready&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct Downloading {
        bool operator==(const Downloading&) const = default;
    };
    struct Installing {
        bool operator==(const Installing&) const = default;
    };
    using Value = std::variant<Ready, Failed, Idle, UpToDate, Checking, Downloading, Installing>;

    Value value = Idle{};

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    bool operator==(const UpdateState&) const = default;

    // Stores `next` when the rule allows the change from the current state; false otherwise,
    // leaving the state as it was.
    bool transition(UpdateState next);
    // ready -> installing unless blocked; false (and unchanged) otherwise.
    bool beginInstalling(bool blocked);
};

// The release notes to offer: the version ready to install, else the notice's, when the
// notice announces that same version with a message that is more than white space.
std::optional<WhatsNewOffer> releaseOffer(const UpdateState& state, const std::optional<BetaUpdateNotice>& notice);

}  // namespace vazadar

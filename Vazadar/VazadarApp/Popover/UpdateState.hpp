#pragma once
// What the self-updater is doing, the release feed's update notice and a release's notes,
// as far as the popover reads them.
#include <optional>
#include <string>
#include <variant>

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
};

// The status text of an update state; none while idle.
std::optional<std::string> updateProgressText(const UpdateState& state);

// A newer release that can be downloaded.
struct BetaUpdateNotice {
    std::string version;
    std::string downloadURL;
    std::optional<std::string> message;

    // "Vazadar <version> is available".
    std::string availabilityText() const { return "Vazadar " + version + " is available"; }
    bool operator==(const BetaUpdateNotice&) const = default;
};

// A release's what's new.
struct WhatsNewOffer {
    std::string version;
    std::string message;
    bool operator==(const WhatsNewOffer&) const = default;
};

// The release notes to offer: the version ready to install, else the notice's, when the
// notice announces that same version with a message that is more than white space.
std::optional<WhatsNewOffer> releaseOffer(const UpdateState& state, const std::optional<BetaUpdateNotice>& notice);

}  // namespace vazadar

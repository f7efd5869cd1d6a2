#pragma once
// `vazadar --release-self-check`: builds the controller against an in-memory store and an
// inert keypad, checks the shipped fonts, provider icons, character scenes and settings
// defaults, then the update identity.
#include <expected>
#include <functional>
#include <ostream>
#include <string>
#include <variant>

#include "Vazadar/VazadarApp/Diagnostics/SelfCheckDefaults.hpp"

namespace vazadar {

struct ReleaseSelfCheck {
    ReleaseSelfCheck() = delete;

    struct Failure {
        struct ProviderIcons {
            int found = 0;
            bool operator==(const ProviderIcons&) const = default;
        };
        struct CharacterScene {
            std::string name;
            bool operator==(const CharacterScene&) const = default;
        };
        struct FontsNotBundled {
            bool operator==(const FontsNotBundled&) const = default;
        };
        struct SettingsNotLoaded {
            bool operator==(const SettingsNotLoaded&) const = default;
        };
        std::variant<ProviderIcons, CharacterScene, FontsNotBundled, SettingsNotLoaded> value;

        std::string description() const;
        bool operator==(const Failure&) const = default;
    };

    // Establishes the update signing identity; the error is the described failure.
    using IdentityProbe = std::function<std::expected<void, std::string>()>;

    // The success line "self-check ok <version> <build>", or the first failing check. Runs on
    // the thread that will own the controller's main queue, before any event loop.
    static std::expected<std::string, Failure> run(SelfCheckDefaults& defaults);

    // The whole mode: the verdict on `out` or `err` and the exit status (0 or 1). Without a
    // probe the running build's own is asked.
    static int runAndReport(SelfCheckDefaults& defaults, const IdentityProbe& identityProbe, std::ostream& out,
                            std::ostream& err);

    // The running build's update identity. Self-update has not defined one on Linux yet, so
    // this reports it unavailable.
    static std::expected<void, std::string> runningUpdateIdentity();
};

}  // namespace vazadar

#pragma once
// Repairs a stale accessibility entry of the application, once per signing identity. Linux
// keeps no per-application accessibility entry (access is the session's accessibility bus),
// so the reset has nothing to remove and always answers failed with the reason.
#include <string>
#include <string_view>
#include <variant>

namespace vazadar {

class AccessibilityRecovery {
public:
    class ResetResult {
    public:
        static ResetResult reset() { return ResetResult(Reset{}); }
        static ResetResult failed(std::string reason) { return ResetResult(Failed{std::move(reason)}); }

        bool isReset() const { return std::holds_alternative<Reset>(value_); }
        // The one-line reason of a failed reset; null for a reset.
        const std::string* failureReason() const {
            const auto* failed = std::get_if<Failed>(&value_);
            return failed ? &failed->reason : nullptr;
        }

        bool operator==(const ResetResult&) const = default;

    private:
        struct Reset {
            bool operator==(const Reset&) const = default;
        };
        struct Failed {
            std::string reason;
            bool operator==(const Failed&) const = default;
        };
        template <class V>
        explicit ResetResult(V value) : value_(std::move(value)) {}

        std::variant<Reset, Failed> value_;
    };

    // The stored setting: the signing requirement the flow last decided for.
    static constexpr std::string_view requirementKey = "vazadar.app.accessibilityRecoveryRequirement";
    // The reason of every reset on Linux.
    static constexpr std::string_view noEntryReason = "Linux keeps no accessibility entry per application to reset";

    AccessibilityRecovery() = delete;

    // Removes the application's own accessibility entry; blocks, so never on the main thread.
    static ResetResult reset(std::string_view bundleIdentifier);
};

}  // namespace vazadar

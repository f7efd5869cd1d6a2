#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The state of one agent integration. In memory only; no JSON form.
class IntegrationStatus {
public:
    // Cases in declared order; the position is what hashing feeds first.
    enum class Kind { notInstalled, installed, needsRestartOfSessions, needsReview, cliNotFound, error, outdated };

    static IntegrationStatus notInstalled() { return IntegrationStatus(Kind::notInstalled, {}); }
    static IntegrationStatus installed(std::string version) { return IntegrationStatus(Kind::installed, std::move(version)); }
    static IntegrationStatus needsRestartOfSessions() { return IntegrationStatus(Kind::needsRestartOfSessions, {}); }
    static IntegrationStatus needsReview(std::string text) { return IntegrationStatus(Kind::needsReview, std::move(text)); }
    static IntegrationStatus cliNotFound() { return IntegrationStatus(Kind::cliNotFound, {}); }
    static IntegrationStatus error(std::string text) { return IntegrationStatus(Kind::error, std::move(text)); }
    static IntegrationStatus outdated(std::string reason) { return IntegrationStatus(Kind::outdated, std::move(reason)); }

    Kind kind() const { return kind_; }
    static bool hasPayload(Kind kind) {
        return kind == Kind::installed || kind == Kind::needsReview || kind == Kind::error || kind == Kind::outdated;
    }
    // The payload text of installed (version), needsReview, error and outdated (reason).
    std::optional<std::string_view> payload() const {
        if (!hasPayload(kind_)) return std::nullopt;
        return std::string_view(payload_);
    }
    std::optional<std::string_view> version() const { return ifKind(Kind::installed); }
    std::optional<std::string_view> reason() const { return ifKind(Kind::outdated); }

    bool operator==(const IntegrationStatus&) const = default;
    friend void hashInto(Hasher& h, const IntegrationStatus& s) {
        h.combine(s.kind_);
        if (hasPayload(s.kind_)) h.combine(s.payload_);
    }

private:
    IntegrationStatus(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
    std::optional<std::string_view> ifKind(Kind kind) const {
        if (kind_ != kind) return std::nullopt;
        return std::string_view(payload_);
    }

    Kind kind_;
    std::string payload_;  // empty for the cases without payload
};

// The agent tools that stop and wait for the user.
struct InteractiveTools {
    InteractiveTools() = delete;
    // "AskUserQuestion", "ExitPlanMode", "request_user_input", "request_user_input_async".
    static const std::vector<std::string_view>& names();
    // Exact, case-sensitive membership; false for an absent name.
    static bool contains(std::optional<std::string_view> toolName);
};

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::IntegrationStatus);

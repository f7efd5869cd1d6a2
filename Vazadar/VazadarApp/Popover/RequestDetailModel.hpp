#pragma once
// The held request of one displayed session: its text, whether the agent shortened it, and
// whether it can still be answered from the screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct RequestDetailModel {
    static constexpr std::string_view unavailableText = "Request text unavailable. Open the native prompt.";

    SessionSnapshot session;  // the snapshot current when the panel opened

    std::string requestText() const;
    bool shortenedBySource() const;
    // The live snapshot (looked up by uid by the caller) still holds the same request, within
    // its answer window (its end included), on a session this computer may answer.
    bool answerableOnScreen(const std::optional<SessionSnapshot>& live, bool enabled, Date now) const;
    // One pick list per question: not empty, distinct, several only for multi-select, each a
    // valid option index.
    static bool picksAreValid(const std::vector<std::vector<int64_t>>& picks, const PendingQuestionInfo& question);

    bool operator==(const RequestDetailModel&) const = default;
};

}  // namespace vazadar

#pragma once
// The layout identity of the pad the keypad would show now: a phone's press counts only while
// the presentation it carries has this identity.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

struct PresentationIdentity {
    struct Inputs {
        std::span<const SessionSnapshot> sessions;
        int64_t page = 0;
        PadMode mode = PadMode::grid();
        std::optional<QuestionViewState> question;
        std::unordered_set<AgentKind> answerAgents;
        std::optional<TopicPresentation> topics;
        PadLayoutPlanner::CanDecide canDecide;
    };

    // Planned the way the frame loop plans the keypad's page.
    static std::string compute(const Inputs& inputs);
};

}  // namespace vazadar

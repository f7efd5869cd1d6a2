#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/FeedbackQueueing.hpp"

namespace vazadar {

class InertFeedbackModel final : public FeedbackQueueing {
public:
    void start() override;
    void stop() override;
};

}  // namespace vazadar

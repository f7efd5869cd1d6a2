#include "Vazadar/VazadarApp/KeyActions/PresentationIdentity.hpp"

#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"

namespace vazadar {

std::string PresentationIdentity::compute(const Inputs& inputs) {
    const auto plan = PadLayoutPlanner::plan(inputs.sessions, inputs.page, inputs.mode, "HID", std::nullopt,
                                             inputs.question, PadLayoutPlanner::AgentSet(inputs.answerAgents),
                                             inputs.topics, inputs.canDecide);
    return padLayoutIdentity(plan.layout, inputs.topics);
}

}  // namespace vazadar

#include "VazadarContracts/Services/FeedbackQueueing.hpp"

namespace vazadar {

FeedbackQueueing::~FeedbackQueueing() = default;

}  // namespace vazadar

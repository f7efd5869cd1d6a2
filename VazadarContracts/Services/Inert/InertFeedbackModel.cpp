#include "VazadarContracts/Services/Inert/InertFeedbackModel.hpp"

namespace vazadar {

void InertFeedbackModel::start() {}
void InertFeedbackModel::stop() {}

}  // namespace vazadar

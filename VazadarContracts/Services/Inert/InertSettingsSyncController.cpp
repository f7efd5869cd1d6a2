#include "VazadarContracts/Services/Inert/InertSettingsSyncController.hpp"

namespace vazadar {

void InertSettingsSyncController::stop() {}
void InertSettingsSyncController::refresh() {}
void InertSettingsSyncController::loadPendingState() {}
void InertSettingsSyncController::applyAccountDefault(bool) {}

}  // namespace vazadar

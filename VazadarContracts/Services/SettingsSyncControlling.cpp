#include "VazadarContracts/Services/SettingsSyncControlling.hpp"

namespace vazadar {

SettingsSyncControlling::~SettingsSyncControlling() = default;

}  // namespace vazadar

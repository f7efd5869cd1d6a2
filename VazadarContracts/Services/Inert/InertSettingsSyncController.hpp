#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/SettingsSyncControlling.hpp"

namespace vazadar {

class InertSettingsSyncController final : public SettingsSyncControlling {
public:
    void stop() override;
    void refresh() override;
    void loadPendingState() override;
    void applyAccountDefault(bool hasExplicitChoice) override;
};

}  // namespace vazadar

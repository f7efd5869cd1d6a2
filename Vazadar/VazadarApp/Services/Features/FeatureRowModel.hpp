#pragma once
// One feature's row in the Features pane.
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Services/Client/ServicesFeature.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureDiagnosticLine.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureStatusTone.hpp"

namespace vazadar {

struct FeatureRowModel {
    ServicesFeature feature = ServicesFeature::sharedMemory;
    std::string title;
    std::string caption;  // for the switch's position
    bool toggleOn = false;
    std::string statusText;
    FeatureStatusTone tone = FeatureStatusTone::problem;
    std::vector<FeatureDiagnosticLine> diagnostics;

    bool operator==(const FeatureRowModel&) const = default;
};

}  // namespace vazadar

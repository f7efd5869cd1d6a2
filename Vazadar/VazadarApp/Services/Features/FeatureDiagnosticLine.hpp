#pragma once
// One label and value line of a diagnostics list; views identify lines by their label.
#include <string>

namespace vazadar {

struct FeatureDiagnosticLine {
    std::string label;
    std::string value;

    bool operator==(const FeatureDiagnosticLine&) const = default;
};

}  // namespace vazadar

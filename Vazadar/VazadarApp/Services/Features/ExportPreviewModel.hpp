#pragma once
// What the usage section shows before an export, and the document it saves when the services
// give no export text.
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Services/Client/ExportPreviewProjection.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureDiagnosticLine.hpp"

namespace vazadar {

struct ExportPreviewModel {
    bool participating = false;
    std::vector<FeatureDiagnosticLine> lines;   // Purpose, Recipient, Retention
    std::vector<FeatureDiagnosticLine> fields;  // in the order the services sent them
    std::string note = "Nothing leaves this computer unless you save the export and share it yourself.";

    // Nothing without a projection.
    static std::optional<ExportPreviewModel> make(const std::optional<ExportPreviewProjection>& projection);

    bool operator==(const ExportPreviewModel&) const = default;
};

// One JSON object of the lines' labels and values (the first of equal labels wins),
// pretty-printed with sorted keys; "{}" when it cannot be written.
std::string exportFallbackDocument(const std::vector<FeatureDiagnosticLine>& fields);

}  // namespace vazadar

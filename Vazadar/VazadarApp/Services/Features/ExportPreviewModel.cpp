#include "Vazadar/VazadarApp/Services/Features/ExportPreviewModel.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

std::optional<ExportPreviewModel> ExportPreviewModel::make(const std::optional<ExportPreviewProjection>& projection) {
    if (!projection) return std::nullopt;
    ExportPreviewModel model;
    model.participating = projection->participating.value_or(false);
    model.lines = {{"Purpose", projection->purpose.value_or("Unknown")},
                   {"Recipient", projection->recipient.value_or("Unknown")},
                   {"Retention", projection->retention.value_or("Unknown")}};
    if (projection->fields) {
        for (const auto& field : *projection->fields)
            if (field.name) model.fields.push_back({*field.name, field.value.value_or("Unknown")});
    }
    return model;
}

std::string exportFallbackDocument(const std::vector<FeatureDiagnosticLine>& fields) {
    JSONValue::Object document;
    for (const auto& line : fields) document.try_emplace(line.label, JSONValue(line.value));
    auto text = encodeJSONPretty(toJSON(JSONValue(std::move(document))));
    return text ? *text : "{}";
}

}  // namespace vazadar

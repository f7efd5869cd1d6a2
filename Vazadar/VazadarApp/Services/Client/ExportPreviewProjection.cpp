#include "Vazadar/VazadarApp/Services/Client/ExportPreviewProjection.hpp"

#include "Vazadar/VazadarApp/Services/Client/Lossy.hpp"
#include "Vazadar/VazadarApp/Services/Client/ProjectionMembers.hpp"

namespace vazadar {

namespace {

using ProjectionMembers::booleanOrNothing;
using ProjectionMembers::textOrNothing;

std::optional<bool> participation(const JSONValue& json) {
    if (auto value = booleanOrNothing(json, "participating")) return value;
    if (auto value = booleanOrNothing(json, "participation")) return value;
    auto text = textOrNothing(json, "participation");
    if (!text) return std::nullopt;
    if (*text == "participating" || *text == "yes") return true;
    if (*text == "withdrawn" || *text == "not_asked") return false;
    return std::nullopt;
}

}  // namespace

std::optional<ExportPreviewProjection::Field> ExportPreviewProjection::Field::decode(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    Field field{textOrNothing(json, "name"), textOrNothing(json, "meaning")};
    if (!field.value) field.value = textOrNothing(json, "value");
    return field;
}

std::optional<ExportPreviewProjection> ExportPreviewProjection::decode(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    ExportPreviewProjection preview;
    preview.purpose = textOrNothing(json, "purpose");
    preview.recipient = textOrNothing(json, "recipient");
    preview.retention = textOrNothing(json, "retention");
    preview.participating = participation(json);
    preview.fields = Lossy<Field>::values(json.member("fields"));
    preview.previewHash = textOrNothing(json, "previewHash");
    if (!preview.previewHash) preview.previewHash = textOrNothing(json, "preview_hash");
    return preview;
}

}  // namespace vazadar

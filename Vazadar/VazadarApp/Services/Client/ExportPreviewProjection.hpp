#pragma once
// The answer to "counters.preview": what a usage export would hold. Each member is read on
// its own; one of the wrong type counts as missing.
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct ExportPreviewProjection {
    struct Field {
        std::optional<std::string> name;
        std::optional<std::string> value;  // "meaning", else "value"

        static std::optional<Field> decode(const JSONValue& json);
        bool operator==(const Field&) const = default;
    };

    std::optional<std::string> purpose;
    std::optional<std::string> recipient;
    std::optional<std::string> retention;
    std::optional<bool> participating;
    std::optional<std::vector<Field>> fields;
    std::optional<std::string> previewHash;

    // Nothing only when the value is not an object.
    static std::optional<ExportPreviewProjection> decode(const JSONValue& json);

    bool operator==(const ExportPreviewProjection&) const = default;
};

}  // namespace vazadar

#pragma once
// The summary of one accessibility element, read in one call.
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct ZCodeAXInfo {
    std::string role{};
    std::string subrole{};
    std::string identifier{};
    // Title, description and value, those that are present, in that order.
    std::vector<std::string> labels{};
    // A row or button that offers the press action.
    bool pressable = false;
    std::vector<std::string> domClasses{};
    std::optional<std::string> value{};
    bool operator==(const ZCodeAXInfo&) const = default;

    bool hasDOMClass(std::string_view name) const {
        for (const auto& c : domClasses) {
            if (c == name) return true;
        }
        return false;
    }
};

}  // namespace vazadar

#pragma once
// What one read of an element's attributes gives. Roles use the names the focus code
// speaks ("AXRow", "AXButton", "AXTextArea", "AXMenuBar", ...), mapped from the platform's.
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct AccessibleAttributes {
    std::optional<std::string> role{};
    std::optional<std::string> subrole{};
    std::optional<std::string> identifier{};
    std::optional<std::string> title{};
    std::optional<std::string> description{};
    std::optional<std::string> value{};
    // The DOM class list, when asked for and the element has one.
    std::optional<std::vector<std::string>> domClasses{};
    bool operator==(const AccessibleAttributes&) const = default;
};

}  // namespace vazadar

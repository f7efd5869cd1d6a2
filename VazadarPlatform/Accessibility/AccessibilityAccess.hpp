#pragma once
// Access to other applications' accessibility trees. Every call takes the longest it may
// wait, in seconds; a time-out of zero or less is refused and the call answers nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Accessibility/AccessibleAttributes.hpp"
#include "VazadarPlatform/Accessibility/AccessibleElementID.hpp"

namespace vazadar {

class AccessibilityAccess {
public:
    virtual ~AccessibilityAccess() = default;

    // The name of the action that presses an element.
    static constexpr std::string_view pressAction = "AXPress";

    // Whether this process may read other applications' trees (the bus is reachable).
    virtual bool isTrusted() = 0;
    // The application element of the process `pid`.
    virtual std::optional<AccessibleElementID> application(int32_t pid, double timeout) = 0;
    // Role, subrole, identifier, title, description, value and, when asked, the DOM classes,
    // read together; nothing when the element cannot be read.
    virtual std::optional<AccessibleAttributes> attributes(const AccessibleElementID& element, bool domClasses,
                                                           double timeout) = 0;
    // The element's action names ("AXPress" for the press action); nothing on failure.
    virtual std::optional<std::vector<std::string>> actionNames(const AccessibleElementID& element,
                                                                double timeout) = 0;
    // The number of children (0 when it has none); nothing on failure.
    virtual std::optional<int64_t> childCount(const AccessibleElementID& element, double timeout) = 0;
    // The first `count` children in order; nothing on failure.
    virtual std::optional<std::vector<AccessibleElementID>> children(const AccessibleElementID& element, int64_t count,
                                                                     double timeout) = 0;
    // Performs the press action.
    virtual bool press(const AccessibleElementID& element, double timeout) = 0;
    // Replaces the element's text.
    virtual bool setValue(const AccessibleElementID& element, const std::string& text, double timeout) = 0;
};

}  // namespace vazadar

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

    // What a web page's element tells in one read: its role ("AXWebArea" for a document,
    // "AXLink" for a link, else the names above), the page's or the link's URL, its DOM classes
    // and its focused and active states. Nothing when the element cannot be read.
    struct WebFacts {
        std::string role;
        std::optional<std::string> url{};
        std::vector<std::string> domClasses{};
        bool focused = false;
        bool active = false;
        bool operator==(const WebFacts&) const = default;
    };
    virtual std::optional<WebFacts> webFacts(const AccessibleElementID&, double) { return std::nullopt; }
    virtual bool scrollToVisible(const AccessibleElementID&, double) { return false; }
    virtual bool grabFocus(const AccessibleElementID&, double) { return false; }
    // Types Return into whatever holds the keyboard focus now.
    virtual bool sendReturnKey(double) { return false; }
};

}  // namespace vazadar

#pragma once
// AccessibilityAccess over AT-SPI2 (libatspi). libatspi's call time-out is one value for the
// whole process, so every call sets it to its own time-out and runs under one process-wide
// lock: calls from several threads take turns and none waits longer than it was given.
#include <memory>

#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"

namespace vazadar {

class ATSPIAccessibility final : public AccessibilityAccess {
public:
    // The one instance; it connects to the accessibility bus on first use.
    static std::shared_ptr<ATSPIAccessibility> shared();

    ATSPIAccessibility();
    ~ATSPIAccessibility() override;

    bool isTrusted() override;
    std::optional<AccessibleElementID> application(int32_t pid, double timeout) override;
    std::optional<AccessibleAttributes> attributes(const AccessibleElementID& element, bool domClasses,
                                                   double timeout) override;
    std::optional<std::vector<std::string>> actionNames(const AccessibleElementID& element, double timeout) override;
    std::optional<int64_t> childCount(const AccessibleElementID& element, double timeout) override;
    std::optional<std::vector<AccessibleElementID>> children(const AccessibleElementID& element, int64_t count,
                                                             double timeout) override;
    bool press(const AccessibleElementID& element, double timeout) override;
    bool setValue(const AccessibleElementID& element, const std::string& text, double timeout) override;
    std::optional<WebFacts> webFacts(const AccessibleElementID& element, double timeout) override;
    bool scrollToVisible(const AccessibleElementID& element, double timeout) override;
    bool grabFocus(const AccessibleElementID& element, double timeout) override;
    bool sendReturnKey(double timeout) override;

    // The focus code's role name for an AT-SPI role; menu items in a menu bar are "AXMenuBarItem".
    static std::string roleName(int atspiRole, bool multiLine, bool inMenuBar);
    // Whether an AT-SPI action name is the press action.
    static bool isPressActionName(std::string_view name);

private:
    struct State;
    // `call` with the element's object, under the lock and with `timeout` set; an empty result when
    // the time-out is used up or the element is unknown.
    template <typename Call>
    auto onElement(const AccessibleElementID& element, double timeout, Call call);

    std::unique_ptr<State> state_;
};

}  // namespace vazadar

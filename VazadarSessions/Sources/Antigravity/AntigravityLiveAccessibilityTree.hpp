#pragma once
// The accessibility route's tree over the platform's AT-SPI layer and, for the window in front,
// the X11 window layer. Without X11 (a Wayland session) no window counts as in front, so the
// Return key is never sent. There is no per-app accessibility switch to turn on here.
#include <memory>
#include <vector>

#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityAccessibilityTree.hpp"

namespace vazadar {

class X11WindowActivation;

class AntigravityLiveAccessibilityTree final : public AntigravityAccessibilityTree {
public:
    AntigravityLiveAccessibilityTree(std::shared_ptr<AccessibilityAccess> access, std::unique_ptr<X11WindowActivation> windows,
                                     int32_t pid);
    ~AntigravityLiveAccessibilityTree() override;

    bool isTrusted() override;
    std::optional<int> application(int32_t pid, double remaining) override;
    std::optional<AntigravityAXInfo> info(int index, double remaining) override;
    std::optional<std::vector<int>> children(int index, int limit, double remaining) override;
    void enableManualAccessibility(int, double) override {}
    bool press(int index, double remaining) override;
    bool raise(int index, double remaining) override;
    bool scrollToVisible(int index, double remaining) override;
    bool focus(int index, double remaining) override;
    bool isFocusedWindow(int index, int32_t pid, double remaining) override;
    bool isFrontmostAndActive(int32_t pid) override;
    bool sendReturn(int32_t pid, double remaining) override;

private:
    int indexOf(const AccessibleElementID& element);
    const AccessibleElementID* element(int index) const;

    std::shared_ptr<AccessibilityAccess> access_;
    std::unique_ptr<X11WindowActivation> windows_;
    int32_t pid_;
    std::vector<AccessibleElementID> elements_;
};

}  // namespace vazadar

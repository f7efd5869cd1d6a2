#include "VazadarSessions/Sources/Antigravity/AntigravityLiveAccessibilityTree.hpp"

#include <algorithm>

#include "VazadarPlatform/X11/X11WindowActivation.hpp"

namespace vazadar {

AntigravityLiveAccessibilityTree::AntigravityLiveAccessibilityTree(std::shared_ptr<AccessibilityAccess> access,
                                                                   std::unique_ptr<X11WindowActivation> windows,
                                                                   int32_t pid)
    : access_(std::move(access)), windows_(std::move(windows)), pid_(pid) {}

AntigravityLiveAccessibilityTree::~AntigravityLiveAccessibilityTree() = default;

int AntigravityLiveAccessibilityTree::indexOf(const AccessibleElementID& element) {
    auto found = std::find(elements_.begin(), elements_.end(), element);
    if (found != elements_.end()) return static_cast<int>(found - elements_.begin());
    elements_.push_back(element);
    return static_cast<int>(elements_.size()) - 1;
}

const AccessibleElementID* AntigravityLiveAccessibilityTree::element(int index) const {
    if (index < 0 || index >= static_cast<int>(elements_.size())) return nullptr;
    return &elements_[static_cast<size_t>(index)];
}

bool AntigravityLiveAccessibilityTree::isTrusted() { return access_ && access_->isTrusted(); }

std::optional<int> AntigravityLiveAccessibilityTree::application(int32_t pid, double remaining) {
    if (remaining <= 0) return std::nullopt;
    auto app = access_->application(pid, remaining);
    if (!app) return std::nullopt;
    return indexOf(*app);
}

std::optional<AntigravityAXInfo> AntigravityLiveAccessibilityTree::info(int index, double remaining) {
    const auto* e = element(index);
    if (!e || remaining <= 0) return std::nullopt;
    auto facts = access_->webFacts(*e, remaining);
    if (!facts) return std::nullopt;
    return AntigravityAXInfo{facts->role, facts->url, facts->domClasses, facts->focused, facts->active};
}

std::optional<std::vector<int>> AntigravityLiveAccessibilityTree::children(int index, int limit, double remaining) {
    const auto* e = element(index);
    if (!e || remaining <= 0) return std::nullopt;
    auto count = access_->childCount(*e, remaining);
    if (!count) return std::nullopt;
    if (*count <= 0) return std::vector<int>{};
    auto list = access_->children(*e, std::min<int64_t>(*count, limit), remaining);
    if (!list) return std::nullopt;
    std::vector<int> indices;
    for (const auto& child : *list) indices.push_back(indexOf(child));
    return indices;
}

bool AntigravityLiveAccessibilityTree::press(int index, double remaining) {
    const auto* e = element(index);
    return e && remaining > 0 && access_->press(*e, remaining);
}

bool AntigravityLiveAccessibilityTree::raise(int index, double remaining) {
    if (!element(index) || remaining <= 0 || !windows_) return false;
    auto windows = windows_->windowsOfProcess(pid_);
    return !windows.empty() && windows_->activate(windows.back());
}

bool AntigravityLiveAccessibilityTree::scrollToVisible(int index, double remaining) {
    const auto* e = element(index);
    return e && remaining > 0 && access_->scrollToVisible(*e, remaining);
}

bool AntigravityLiveAccessibilityTree::focus(int index, double remaining) {
    const auto* e = element(index);
    return e && remaining > 0 && access_->grabFocus(*e, remaining);
}

bool AntigravityLiveAccessibilityTree::isFocusedWindow(int index, int32_t pid, double remaining) {
    auto facts = info(index, remaining);
    return facts && facts->main && isFrontmostAndActive(pid);
}

bool AntigravityLiveAccessibilityTree::isFrontmostAndActive(int32_t pid) {
    return windows_ && windows_->activeWindowPID() == std::optional<int32_t>(pid);
}

bool AntigravityLiveAccessibilityTree::sendReturn(int32_t pid, double remaining) {
    // The key goes to whatever has the focus: only while the app's window is the active one.
    if (remaining <= 0 || !isFrontmostAndActive(pid)) return false;
    return access_->sendReturnKey(remaining);
}

}  // namespace vazadar

#include "Vazadar/VazadarApp/SessionFocus/ZCodeAccessibilityTree.hpp"

#include <algorithm>

namespace vazadar {

ZCodeAccessibilityTree::ZCodeAccessibilityTree(std::shared_ptr<AccessibilityAccess> access, bool readsDOMClasses)
    : access_(std::move(access)), readsDOMClasses_(readsDOMClasses) {}

ZCodeAccessibilityTree::ElementID ZCodeAccessibilityTree::index(const AccessibleElementID& element) {
    auto [it, inserted] = ids_.try_emplace(element, elements_.size());
    if (inserted) elements_.push_back(element);
    return it->second;
}

std::optional<ZCodeAccessibilityTree::ElementID> ZCodeAccessibilityTree::root(int32_t pid,
                                                                             const ZCodeFocusBudget& budget) {
    auto check = budget.check();
    if (!check.alive) return std::nullopt;
    auto application = access_->application(pid, check.remaining);
    if (!application) return std::nullopt;
    return index(*application);
}

std::optional<ZCodeAccessibilityTree::Resolved> ZCodeAccessibilityTree::element(ElementID id,
                                                                               const ZCodeFocusBudget& budget) {
    auto check = budget.check();
    if (!check.alive || id >= elements_.size()) return std::nullopt;
    // The call's time-out is the time left; the budget is checked again just before the call.
    double timeout = check.remaining;
    check = budget.check();
    if (!check.alive) return std::nullopt;
    return Resolved{elements_[id], std::min(timeout, check.remaining)};
}

std::optional<ZCodeAXInfo> ZCodeAccessibilityTree::info(ElementID id, const ZCodeFocusBudget& budget) {
    auto resolved = element(id, budget);
    if (!resolved) return std::nullopt;
    auto attributes = access_->attributes(resolved->element, readsDOMClasses_, resolved->timeout);
    if (!attributes || !attributes->role) return std::nullopt;
    ZCodeAXInfo info;
    info.role = *attributes->role;
    info.subrole = attributes->subrole.value_or("");
    info.identifier = attributes->identifier.value_or("");
    for (const auto* label : {&attributes->title, &attributes->description, &attributes->value}) {
        if (*label) info.labels.push_back(**label);
    }
    if (readsDOMClasses_) info.domClasses = attributes->domClasses.value_or(std::vector<std::string>{});
    if (readsDOMClasses_ || info.role == "AXTextArea") info.value = attributes->value;
    if (info.role == "AXRow" || info.role == "AXButton") {
        auto again = element(id, budget);
        if (!again) return std::nullopt;
        if (auto names = access_->actionNames(again->element, again->timeout)) {
            info.pressable = std::find(names->begin(), names->end(), AccessibilityAccess::pressAction) != names->end();
        }
    }
    return info;
}

std::optional<std::vector<ZCodeAccessibilityTree::ElementID>> ZCodeAccessibilityTree::children(
    ElementID id, const ZCodeFocusBudget& budget) {
    auto resolved = element(id, budget);
    if (!resolved) return std::nullopt;
    auto count = access_->childCount(resolved->element, resolved->timeout);
    if (!count || *count > childLimit) return std::nullopt;
    std::vector<ElementID> ids;
    if (*count == 0) return ids;
    auto again = element(id, budget);
    if (!again) return std::nullopt;
    auto list = access_->children(again->element, *count, again->timeout);
    if (!list) return std::nullopt;
    ids.reserve(list->size());
    for (const auto& child : *list) ids.push_back(index(child));
    return ids;
}

bool ZCodeAccessibilityTree::press(ElementID id, const ZCodeFocusBudget& budget) {
    auto resolved = element(id, budget);
    return resolved && access_->press(resolved->element, resolved->timeout);
}

bool ZCodeAccessibilityTree::setValue(ElementID id, const std::string& text, const ZCodeFocusBudget& budget) {
    auto resolved = element(id, budget);
    return resolved && access_->setValue(resolved->element, text, resolved->timeout);
}

}  // namespace vazadar

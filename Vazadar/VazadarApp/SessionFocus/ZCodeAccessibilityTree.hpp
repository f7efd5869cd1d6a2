#pragma once
// The elements met during one focus attempt, each under a small integer id (its position in
// the table), read through a budget: every access checks it and every call waits at most the
// time it has left. Used by one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeAXInfo.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"
#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"

namespace vazadar {

class ZCodeAccessibilityTree {
public:
    using ElementID = size_t;
    // More children than this and the child list is not read.
    static constexpr int64_t childLimit = 128;

    ZCodeAccessibilityTree(std::shared_ptr<AccessibilityAccess> access, bool readsDOMClasses);

    bool readsDOMClasses() const { return readsDOMClasses_; }
    bool isTrusted() { return access_->isTrusted(); }
    size_t count() const { return elements_.size(); }

    // The id of an element; a new one is appended. Ids are stable for the tree's life.
    ElementID index(const AccessibleElementID& element);
    // The application element of `pid`.
    std::optional<ElementID> root(int32_t pid, const ZCodeFocusBudget& budget);

    // An element ready for one call, with the time that call may take.
    struct Resolved {
        AccessibleElementID element;
        double timeout = 0;
    };
    std::optional<Resolved> element(ElementID id, const ZCodeFocusBudget& budget);

    std::optional<ZCodeAXInfo> info(ElementID id, const ZCodeFocusBudget& budget);
    std::optional<std::vector<ElementID>> children(ElementID id, const ZCodeFocusBudget& budget);
    bool press(ElementID id, const ZCodeFocusBudget& budget);
    bool setValue(ElementID id, const std::string& text, const ZCodeFocusBudget& budget);

private:
    std::shared_ptr<AccessibilityAccess> access_;
    bool readsDOMClasses_ = false;
    std::vector<AccessibleElementID> elements_;
    std::unordered_map<AccessibleElementID, ElementID> ids_;
};

}  // namespace vazadar

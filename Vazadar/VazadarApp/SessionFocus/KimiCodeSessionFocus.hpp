#pragma once
// Selects a Kimi Code desktop session in the app's web sidebar: the row whose title equals
// the session's, singled out by its workspace group when needed, checked unchanged and then
// pressed. When the session's workspace group is missing, the page is reloaded through the
// View menu (at most once per 30 seconds) and the selection retried for a settle time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/SessionFocus/KimiReloadGate.hpp"
#include "Vazadar/VazadarApp/SessionFocus/KimiSessionFocusRequest.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeAccessibilityTree.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"
#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"

namespace vazadar {

class KimiCodeSessionFocus {
public:
    KimiCodeSessionFocus() = delete;

    enum class Outcome {
        selected,
        alreadySelected,
        noTitle,
        notTrusted,
        noSidebar,
        notFound,
        ambiguous,
        workspaceMissing,
        changed,
        failed,
        timedOut,
    };
    static std::string_view rawValue(Outcome outcome);
    static std::optional<Outcome> outcomeFromRawValue(std::string_view text);

    // What a reload run uses besides the tree: the clock the budget reads, the pause between
    // retries, and the log.
    struct Environment {
        std::function<double()> now;
        std::function<void(double)> sleep;
        std::function<void(std::string_view)> log;
        // Today's defaults: monotonic clock, a real sleep, the application log.
        static Environment standard();
    };

    // One attempt, then, when it answers workspaceMissing, the reload and the retries.
    static Outcome reloadPage(const KimiSessionFocusRequest& request, const ZCodeFocusBudget& budget,
                              KimiReloadGate& gate, std::string_view logLabel, double settle,
                              const std::shared_ptr<AccessibilityAccess>& access, const Environment& environment);
    // One attempt on `tree` (which reads DOM classes).
    static Outcome focus(int32_t pid, const std::optional<std::string>& title,
                         const std::optional<std::string>& workspace, ZCodeAccessibilityTree& tree,
                         const ZCodeFocusBudget& budget);
    // True when a composer was found and every one met is empty; false for a draft; nothing
    // when no answer could be had.
    static std::optional<bool> composerIsEmpty(ZCodeAccessibilityTree::ElementID root, ZCodeAccessibilityTree& tree,
                                               const ZCodeFocusBudget& budget);
    // The View > Reload Page menu item.
    static std::optional<ZCodeAccessibilityTree::ElementID> reloadMenuItem(ZCodeAccessibilityTree::ElementID root,
                                                                           ZCodeAccessibilityTree& tree,
                                                                           const ZCodeFocusBudget& budget);

    // Whitespace runs become one space; ends trimmed.
    static std::string normalizedLabel(std::string_view text);
};

}  // namespace vazadar

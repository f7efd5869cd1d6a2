#include "VazadarSessions/Pane/PaneDemand.hpp"

#include <algorithm>

namespace vazadar {

PaneDemand PaneDemand::compute(const std::vector<Watcher>& held, const std::optional<Watcher>& recent,
                               PaneFormFactorValue requested, const std::function<bool(int32_t)>& inFront) {
    const auto front = [&](const Watcher& watcher) { return !watcher.peerPID || !inFront || inFront(*watcher.peerPID); };
    using V = SubscriberVisibility::Kind;
    if (!held.empty()) {
        int64_t count = 0, rate = 0;
        bool stateChanges = false;
        std::optional<PaneFormFactorValue> form;
        for (const auto& watcher : held) {
            switch (watcher.visibility.kind) {
            case V::foreground:
                if (!front(watcher)) break;
                ++count;
                rate = std::max(rate, watcher.visibility.maxFPS);
                form = watcher.formFactor;
                break;
            case V::legacy:
                ++count;
                form = watcher.formFactor;
                if (front(watcher)) rate = std::max(rate, legacyFPS);
                else stateChanges = true;
                break;
            case V::hidden: break;
            }
        }
        PaneDemandMode mode = rate >= 1 ? PaneDemandMode::live(rate)
                                        : (stateChanges ? PaneDemandMode::onStateChange() : PaneDemandMode::none());
        return {count, mode, form.value_or(requested)};
    }
    if (recent) {
        switch (recent->visibility.kind) {
        case V::foreground:
            if (!front(*recent)) break;
            return {1,
                    recent->visibility.maxFPS >= 1 ? PaneDemandMode::live(recent->visibility.maxFPS) : PaneDemandMode::none(),
                    recent->formFactor};
        case V::legacy:
            return {1, front(*recent) ? PaneDemandMode::live(legacyFPS) : PaneDemandMode::onStateChange(), recent->formFactor};
        case V::hidden: break;
        }
    }
    return {0, PaneDemandMode::none(), requested};
}

}  // namespace vazadar

#pragma once
// Which of the two permissions Vazadar needs is missing right now, and the one issue to show
// for it: the keypad's device access wins over accessibility.
#include <optional>

#include "Vazadar/VazadarApp/Status/LivePermissionIssue.hpp"

namespace vazadar {

struct LivePermissionStatus {
    bool inputMonitoringGranted = true;
    bool accessibilityMissing = false;
    std::optional<LivePermissionIssue> issue;

    LivePermissionStatus() = default;
    LivePermissionStatus(bool inputMonitoringGranted, bool accessibilityMissing,
                         std::optional<LivePermissionIssue> issue)
        : inputMonitoringGranted(inputMonitoringGranted), accessibilityMissing(accessibilityMissing),
          issue(std::move(issue)) {}
    // The rule over the five facts: the keypad is readable, ZCode and Kimi Code are enabled,
    // the accessibility bus is usable, and the last repair of the accessibility entry failed.
    LivePermissionStatus(bool inputMonitoringGranted, bool zcodeEnabled, bool accessibilityTrusted,
                         bool kimiCodeEnabled, bool accessibilityEntryStale);

    bool operator==(const LivePermissionStatus&) const = default;
};

inline void hashInto(Hasher& h, const LivePermissionStatus& v) {
    h.combineAll(v.inputMonitoringGranted, v.accessibilityMissing, v.issue);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::LivePermissionStatus);

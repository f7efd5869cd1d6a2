#include "Vazadar/VazadarApp/Status/LivePermissionStatus.hpp"

#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {

LivePermissionStatus::LivePermissionStatus(bool inputMonitoringGranted, bool zcodeEnabled, bool accessibilityTrusted,
                                           bool kimiCodeEnabled, bool accessibilityEntryStale)
    : inputMonitoringGranted(inputMonitoringGranted),
      accessibilityMissing(!accessibilityTrusted && (zcodeEnabled || kimiCodeEnabled)) {
    if (!inputMonitoringGranted) {
        issue = LivePermissionIssue{LivePermissionKind::inputMonitoring, std::string(StatusCopy::keypadBlocked),
                                    std::string(StatusCopy::openSettings), StatusCopy::inputMonitoringSettingsURL()};
        return;
    }
    if (!accessibilityMissing) return;
    std::string_view message = zcodeEnabled ? (kimiCodeEnabled ? StatusCopy::zcodeAndKimiAccessibilityOff
                                                               : StatusCopy::zcodeAccessibilityOff)
                                            : StatusCopy::kimiAccessibilityOff;
    if (accessibilityEntryStale) message = StatusCopy::staleAccessibilityEntry;
    issue = LivePermissionIssue{LivePermissionKind::accessibility, std::string(message),
                                std::string(StatusCopy::openSettings), StatusCopy::accessibilitySettingsURL()};
}

}  // namespace vazadar

#pragma once
// Fixed user-facing texts shared by several surfaces (U+00B7 middle dot, U+2026 ellipsis,
// U+2192 arrow).
#include <string>
#include <string_view>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct StatusCopy {
    StatusCopy() = delete;

    // Permission problems and hints.
    static constexpr std::string_view keypadBlocked =
        "Linux blocked the keypad. Give your user access to the keypad's hidraw device with a udev rule.";
    static constexpr std::string_view zcodeAccessibilityOff =
        "Accessibility is off, so a tap opens ZCode but not the exact task. Turn on assistive technologies in your "
        "desktop's accessibility settings, then restart Vazadar.";
    static constexpr std::string_view kimiAccessibilityOff =
        "Accessibility is off, so a tap opens Kimi Code but not the exact session. Turn on assistive technologies in your "
        "desktop's accessibility settings, then restart Vazadar.";
    static constexpr std::string_view zcodeAndKimiAccessibilityOff =
        "Accessibility is off, so a tap opens ZCode or Kimi Code but not the exact task or session. Turn on assistive "
        "technologies in your desktop's accessibility settings, then restart Vazadar.";
    static constexpr std::string_view staleAccessibilityEntry =
        "The accessibility bus no longer accepts this Vazadar. In your desktop's accessibility settings, turn assistive "
        "technologies off and on again, then restart Vazadar.";
    static constexpr std::string_view openSettings =
        "Open Settings";
    static constexpr std::string_view zcodeTapHelp =
        "A tap on a ZCode key opens that exact task, through Accessibility. Without Accessibility, a tap only opens ZCode. "
        "If assistive technologies are on in your desktop's accessibility settings but a tap still only opens ZCode, turn "
        "them off and on again and restart Vazadar.";
    static constexpr std::string_view kimiExactSessionTitle =
        "Select the exact Kimi Code session";
    static constexpr std::string_view kimiTapHelp =
        "A tap on a Kimi Code key opens that exact session, through Accessibility. Without Accessibility, a tap only opens "
        "Kimi Code. If assistive technologies are on in your desktop's accessibility settings but a tap still only opens "
        "Kimi Code, turn them off and on again and restart Vazadar.";
    static constexpr std::string_view focusAfterUpdateHint =
        "If ZCode task focus, Kimi Code session focus or terminal tab focus stops working after an update, check that "
        "assistive technologies are on in your desktop's Settings \u2192 Accessibility.";

    // Keypad status.
    static constexpr std::string_view keypadNotConnected =
        "Keypad not connected. Plug in the MX Creative Keypad.";
    static constexpr std::string_view keypadNotDriven =
        "Keypad connected \u00B7 Not driven by Vazadar";
    static constexpr std::string_view notDriven =
        "Not driven by Vazadar";
    static constexpr std::string_view keypadBlockedStatus =
        "Keypad blocked \u00B7 Allow access to the keypad's hidraw device";
    // "%.1f" receives the measured frames per second.
    static constexpr std::string_view keypadInControl =
        "Keypad connected \u00B7 %.1f fps \u00B7 In control";
    static constexpr std::string_view keypadTakingOver =
        "Keypad connected \u00B7 Taking over\u2026";
    static constexpr std::string_view keypadConnected =
        "Keypad connected";
    // keypadInControl filled with the rate, one decimal, independent of the locale.
    static std::string keypadInControlText(double framesPerSecond);

    static constexpr std::string_view developerModeOn =
        "Developer mode on";

    // The maker's download page, written without a scheme.
    static constexpr std::string_view websiteHost = "vazadar.app";
    static std::string downloadAddress();
    static const std::string& signingUnconfirmed();
    static const std::string& signingMismatch();
    // The same two texts naming another download page address.
    static std::string signingUnconfirmed(std::string_view downloadPage);
    static std::string signingMismatch(std::string_view downloadPage);

    // Where the user grants the keypad device and the accessibility access.
    static const URL& inputMonitoringSettingsURL();
    static const URL& accessibilitySettingsURL();
};

}  // namespace vazadar

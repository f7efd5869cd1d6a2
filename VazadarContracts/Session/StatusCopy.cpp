#include "VazadarContracts/Session/StatusCopy.hpp"

#include <cmath>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

std::string StatusCopy::keypadInControlText(double framesPerSecond) {
    const std::string rate = std::isfinite(framesPerSecond) ? formatFixed(framesPerSecond, 1) : "0.0";
    std::string text(keypadInControl);
    text.replace(text.find("%.1f"), 4, rate);
    return text;
}

std::string StatusCopy::downloadAddress() { return std::string(websiteHost) + "/download"; }

std::string StatusCopy::signingUnconfirmed(std::string_view downloadPage) {
    return "Vazadar can't confirm how this copy was signed, so it can't update itself. Download Vazadar from " +
           std::string(downloadPage) + ".";
}

std::string StatusCopy::signingMismatch(std::string_view downloadPage) {
    return "This copy of Vazadar was signed differently from the published release, so it can't update itself. Download "
           "Vazadar once from " +
           std::string(downloadPage) + "; updates work in the app again after that.";
}

const std::string& StatusCopy::signingUnconfirmed() {
    static const std::string text = signingUnconfirmed(downloadAddress());
    return text;
}

const std::string& StatusCopy::signingMismatch() {
    static const std::string text = signingMismatch(downloadAddress());
    return text;
}

const URL& StatusCopy::inputMonitoringSettingsURL() {
    static const URL url = URL::literal("https://" + std::string(websiteHost) + "/help/linux/keypad-access");
    return url;
}

const URL& StatusCopy::accessibilitySettingsURL() {
    static const URL url = URL::literal("https://" + std::string(websiteHost) + "/help/linux/accessibility");
    return url;
}

}  // namespace vazadar

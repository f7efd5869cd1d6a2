#include <gtest/gtest.h>
#include <clocale>

#include "VazadarContracts/Session/StatusCopy.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

TEST(StatusCopyTest, InControlLineUsesOneDecimalWhateverTheLocale) {
    EXPECT_EQ(StatusCopy::keypadInControlText(29.96), "Keypad connected \u00B7 30.0 fps \u00B7 In control");
    EXPECT_EQ(StatusCopy::keypadInControlText(7.25), "Keypad connected \u00B7 7.2 fps \u00B7 In control");
    EXPECT_EQ(StatusCopy::keypadInControlText(std::nan("")), "Keypad connected \u00B7 0.0 fps \u00B7 In control");
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(StatusCopy::keypadInControlText(12.5), "Keypad connected \u00B7 12.5 fps \u00B7 In control");
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(StatusCopyTest, UpdateRefusalsNameTheDownloadPage) {
    EXPECT_EQ(StatusCopy::signingUnconfirmed(),
              "Vazadar can't confirm how this copy was signed, so it can't update itself. Download Vazadar from vazadar.app/download.");
    EXPECT_EQ(StatusCopy::signingMismatch(),
              "This copy of Vazadar was signed differently from the published release, so it can't update itself. Download "
              "Vazadar once from vazadar.app/download; updates work in the app again after that.");
    EXPECT_EQ(StatusCopy::keypadTakingOver, "Keypad connected \u00B7 Taking over\u2026");
    EXPECT_TRUE(URL::fromString(StatusCopy::accessibilitySettingsURL().absoluteString).has_value());
    EXPECT_TRUE(URL::fromString(StatusCopy::inputMonitoringSettingsURL().absoluteString).has_value());
}

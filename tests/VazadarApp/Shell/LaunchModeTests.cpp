#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/AppDelegate.hpp"
#include "Vazadar/VazadarApp/Shell/LaunchMode.hpp"

using namespace vazadar;

namespace {

struct ModeCase {
    std::vector<std::string> arguments;
    LaunchMode mode;
};

}  // namespace

TEST(LaunchMode, FirstMatchingTestWins) {
    const std::vector<ModeCase> cases = {
        {{"vazadar"}, LaunchMode::normal},
        {{"vazadar", "--doctor", "--release-self-check"}, LaunchMode::releaseSelfCheck},
        {{"vazadar", "doctor"}, LaunchMode::doctor},
        {{"vazadar", "--doctor"}, LaunchMode::doctor},
        {{"vazadar", "--render-ui", "doctor"}, LaunchMode::renderUI},
        {{"vazadar", "x", "doctor"}, LaunchMode::normal},
        {{"vazadar", "--render-ui", "x", "--launch-at-login", "on"}, LaunchMode::renderUI},
        {{"vazadar", "--launch-at-login"}, LaunchMode::launchAtLogin},
        {{"vazadar", "--update-ack", "/tmp/launched-1"}, LaunchMode::normal},
        {{"vazadar", "--DOCTOR"}, LaunchMode::normal},
        {{"vazadar", "vazadar://on"}, LaunchMode::normal},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        EXPECT_EQ(launchMode(c.arguments), c.mode) << joined;
    }
}

TEST(LaunchMode, OptionValueIsTheNextArgumentWhateverItLooksLike) {
    EXPECT_EQ(optionValue({"vazadar", "--render-ui", "--site-only"}, "--render-ui"), "--site-only");
    EXPECT_EQ(optionValue({"vazadar", "--render-ui"}, "--render-ui"), std::nullopt);
    EXPECT_EQ(optionValue({"vazadar", "--a", "1", "--a", "2"}, "--a"), "1");
    EXPECT_EQ(optionValue({"vazadar"}, "--a"), std::nullopt);
}

TEST(LaunchMode, LaunchURLsAreOurSchemeAndSkipTheUpdateAckValue) {
    EXPECT_EQ(AppDelegate::launchURLs({"vazadar", "VAZADAR://Toggle", "https://example.com", "--update-ack",
                                       "vazadar://off", "vazadar:menu"}),
              (std::vector<std::string>{"VAZADAR://Toggle", "vazadar:menu"}));
    EXPECT_TRUE(AppDelegate::launchURLs({"vazadar://on"}).empty()) << "argument 0 is the program";
}

#include <gtest/gtest.h>

#include "VazadarIntegration/Terminal/TerminalApp.hpp"
#include "VazadarIntegration/Terminal/TerminalInstructionDelivery.hpp"
#include "VazadarIntegration/Terminal/TerminalPane.hpp"

using namespace vazadar;

namespace {

using Environment = std::map<std::string, std::string>;
using Kind = TerminalPane::Kind;

TEST(TerminalPaneTest, TheEnvironmentNamesThePane) {
    const std::string uuidA = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const std::string uuidB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    struct Case {
        const char* name;
        Environment environment;
        std::optional<TerminalPane> expected;
    };
    const Case cases[] = {
        {"tmux", {{"TMUX", "/tmp/tmux-1000/default,123,0"}, {"TMUX_PANE", "%12"}},
         TerminalPane{Kind::tmux, "%12", "/tmp/tmux-1000/default", ""}},
        {"tmux wins over the terminal around it",
         {{"TMUX", "/s,1,0"}, {"TMUX_PANE", "%1"}, {"KITTY_WINDOW_ID", "3"}, {"KITTY_LISTEN_ON", "unix:/k"}},
         TerminalPane{Kind::tmux, "%1", "/s", ""}},
        {"tmux pane not a pane id", {{"TMUX", "/s,1,0"}, {"TMUX_PANE", "1"}}, std::nullopt},
        {"tmux relative socket", {{"TMUX", "s,1,0"}, {"TMUX_PANE", "%1"}}, std::nullopt},
        {"cmux", {{"CMUX_WORKSPACE_ID", uuidA}, {"CMUX_PANEL_ID", uuidB}}, TerminalPane{Kind::cmux, uuidB, "", uuidA}},
        {"cmux panel alone", {{"CMUX_PANEL_ID", uuidB}}, std::nullopt},
        {"wezterm", {{"WEZTERM_PANE", "4"}, {"WEZTERM_UNIX_SOCKET", "/run/w"}}, TerminalPane{Kind::wezterm, "4", "/run/w", ""}},
        {"wezterm pane not a number", {{"WEZTERM_PANE", "4;x"}}, std::nullopt},
        {"kitty", {{"KITTY_WINDOW_ID", "9"}, {"KITTY_LISTEN_ON", "unix:@k"}}, TerminalPane{Kind::kitty, "9", "unix:@k", ""}},
        {"kitty without remote control", {{"KITTY_WINDOW_ID", "9"}}, TerminalPane{Kind::kitty, "9", "", ""}},
        {"nothing", {{"TERM", "xterm"}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalPane::fromEnvironment(c.environment), c.expected) << c.name;
}

TEST(TerminalInstructionTextTest, CleaningKeepsOneLine) {
    struct Case {
        std::string text;
        std::string cleaned;
        bool blank;
    };
    const Case cases[] = {
        {"one\ttwo\r\nthree", "one two three", false},
        {"\t\n\t\n", "    ", true},
        {"say \"hi\" \\ now", "say \"hi\" \\ now", false},
        {"e\"\xCC\x81", "e\"\xCC\x81", false},             // a quote then a combining mark
        {"a\x1b[31mb\x7f" "c\xC2\x85" "d", "a[31mbcd", false},  // ESC, DEL and C1 go
        {"", "", true},
    };
    for (const auto& c : cases) {
        auto cleaned = TerminalInstructionDelivery::sanitize(c.text);
        EXPECT_EQ(cleaned, c.cleaned) << c.text;
        EXPECT_EQ(TerminalInstructionDelivery::sanitize(cleaned), cleaned) << c.text;
        EXPECT_EQ(TerminalInstructionDelivery::isBlank(cleaned), c.blank) << c.text;
    }
}

TEST(TerminalAppTest, BundleIdentifiersMatchExactly) {
    EXPECT_EQ(terminalAppFromRawValue("com.apple.Terminal"), TerminalApp::terminal);
    EXPECT_EQ(terminalAppFromRawValue("com.googlecode.iterm2"), TerminalApp::iterm);
    for (const char* other : {"com.apple.terminal", "", "com.cmuxterm.app"})
        EXPECT_EQ(terminalAppFromRawValue(other), std::nullopt) << other;
}

}  // namespace

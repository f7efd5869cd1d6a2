#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/SessionLinks.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

TEST(SessionLinks, AgentLinksAreRecognisedBySchemeHostAndPath) {
    const std::pair<const char*, bool> cases[] = {
        {"claude-cli://anything/at/all", true},
        {"CLAUDE-CLI://x", true},
        {"zcode://workspace/open?id=1", true},
        {"zcode://WORKSPACE/Open/more", true},
        {"zcode://workspace", false},
        {"zcode://workspace/close", false},
        {"zcode://other/open", false},
        {"zcode:/open", false},
        {"claude://resume", true},
        {"claude://resume/x?y", true},
        {"claude://code/needs-input", true},
        {"claude://code/needs-input/more", true},
        {"claude://code/other", false},
        {"claude://other/needs-input", false},
        {"claude:needs-input", false},
        {"https://claude.ai/code", false},
        {"resume", false},
        {"", false},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(SessionLinks::isAgentSessionLink(url), want) << url;
}

TEST(SessionLinks, LinksSplitIntoLowerCasedParts) {
    EXPECT_EQ(SessionLinks::split("Claude://User@Code:80/Needs-Input?q#f"),
              (SessionLinks::Parts{"claude", "code", "/needs-input"}));
    EXPECT_EQ(SessionLinks::split("no scheme/here:x"), SessionLinks::Parts{});
}

TEST(SessionLinks, DemoFocusCommandsPickASessionOrTheGrid) {
    const std::vector<SessionSnapshot> sessions{vazadar::testing::session("a", 0), vazadar::testing::session("b", 1),
                                                vazadar::testing::session("c", 2)};
    auto focus = [&](size_t i) { return PadMode::focus(sessions[i].uid()); };
    auto titled = sessions;
    titled[1].title = "Build the Docs";
    titled[2].title = "docs";
    const std::tuple<const char*, const std::vector<SessionSnapshot>*, PadMode> cases[] = {
        {"  GRID \n", &sessions, PadMode::grid()},
        {"none", &sessions, PadMode::grid()},
        {"", &sessions, PadMode::grid()},
        {"1", &sessions, focus(1)},
        {"+0", &sessions, focus(0)},
        {"3", &sessions, PadMode::grid()},
        {"-1", &sessions, PadMode::grid()},
        {"1x", &sessions, PadMode::grid()},
        {"99999999999999999999", &sessions, PadMode::grid()},
        {"title b", &sessions, focus(1)},
        {"docs", &titled, PadMode::focus(titled[2].uid())},
        {"DOC", &titled, PadMode::focus(titled[1].uid())},
    };
    for (const auto& [command, list, want] : cases)
        EXPECT_EQ(SessionLinks::padModeForDemoFocusCommand(command, *list), want) << command;
}

// What a host's line on the Remote Hosts page says for each stream state.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Settings/RemoteHostRowText.hpp"

namespace vazadar {
namespace {

using Text = RemoteHostRowText;

TEST(RemoteHostRowText, WordAndDetailForEachState) {
    struct Case {
        std::optional<RemoteStreamState> state;
        int sessions;
        const char* word;
        std::string detail;
    };
    const Case cases[] = {
        {std::nullopt, 2, "Stopped", ""},
        {RemoteStreamState::stopped(), 0, "Stopped", ""},
        {RemoteStreamState::connecting(), 3, "Connecting", ""},
        {RemoteStreamState::connected(), 0, "Connected", "0 sessions"},
        {RemoteStreamState::connected(), 1, "Connected", "1 session"},
        {RemoteStreamState::connected(), 3, "Connected", "3 sessions"},
        {RemoteStreamState::disconnected(8, "ssh exited with status 255"), 1, "Unreachable",
         "retry in 8 s  \u00B7  ssh exited with status 255"},
        {RemoteStreamState::disconnected(29.9, "<b>x</b>"), 0, "Unreachable", "retry in 29 s  \u00B7  <b>x</b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::word(Text::display(c.state)), c.word) << c.detail;
        EXPECT_EQ(Text::detail(c.state, c.sessions), c.detail);
    }
}

TEST(RemoteHostRowText, SecondLineCountsAndTheAddField) {
    EXPECT_EQ(Text::secondLine("devbox", std::nullopt), "ssh devbox");
    EXPECT_EQ(Text::secondLine("devbox", "Claude Code plugin removed"), "Claude Code plugin removed");

    std::vector<SessionSnapshot> sessions(4);
    sessions[0].host = "devbox";
    sessions[1].host = "DevBox";
    sessions[2].host = "devbox";
    sessions[3].host = "local";
    EXPECT_EQ(Text::sessionCount(sessions, "devbox"), 2) << "exact host equality";
    EXPECT_EQ(Text::sessionCount(sessions, "DevBox"), 1);

    EXPECT_FALSE(Text::canAdd(""));
    EXPECT_FALSE(Text::canAdd("  \t "));
    EXPECT_TRUE(Text::canAdd(" devbox "));
    EXPECT_TRUE(Text::canAdd("\n")) << "only spaces and tabs count as blank";
    EXPECT_EQ(Text::claudeRemovalTitle("devbox"), "Remove Claude Code Plugin from devbox?");
}

}  // namespace
}  // namespace vazadar

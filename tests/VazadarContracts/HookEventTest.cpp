#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

bool contains(const std::vector<HookEventName>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), HookEventName(name)) != list.end();
}

TEST(HookEventNameTest, ConstantsAndLists) {
    EXPECT_EQ(HookEventName::preToolUse.rawValue, "PreToolUse");
    EXPECT_EQ(HookEventName::vazadarPing.rawValue, "VazadarPing");
    EXPECT_NE(HookEventName("pretooluse"), HookEventName::preToolUse);

    const auto& claude = HookEventName::claudeCodeEvents();
    const auto& codex = HookEventName::codexEvents();
    ASSERT_EQ(claude.size(), 18u);
    ASSERT_EQ(codex.size(), 12u);
    const HookEventName declared[] = {
        HookEventName::sessionStart,  HookEventName::userPromptSubmit,  HookEventName::preToolUse,
        HookEventName::postToolUse,   HookEventName::postToolUseFailure, HookEventName::postToolBatch,
        HookEventName::permissionRequest, HookEventName::permissionDenied, HookEventName::notification,
        HookEventName::messageDisplay, HookEventName::subagentStart,    HookEventName::subagentStop,
        HookEventName::preCompact,    HookEventName::postCompact,       HookEventName::stop,
        HookEventName::stopFailure,   HookEventName::elicitation,       HookEventName::sessionEnd,
    };
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(claude[i], declared[i]) << i;
    EXPECT_EQ(codex[3], HookEventName::permissionRequest);
    EXPECT_EQ(codex[4], HookEventName::postToolUse);
    EXPECT_EQ(codex[10], HookEventName::interrupt);

    EXPECT_FALSE(contains(claude, "VazadarPing"));
    EXPECT_FALSE(contains(codex, "VazadarPing"));
    EXPECT_FALSE(contains(claude, "Interrupt"));
    EXPECT_TRUE(contains(codex, "Interrupt"));
    for (auto only : {"PostToolBatch", "PostToolUseFailure", "PermissionDenied", "Notification", "MessageDisplay",
                      "StopFailure", "Elicitation"}) {
        EXPECT_TRUE(contains(claude, only)) << only;
        EXPECT_FALSE(contains(codex, only)) << only;
    }
}

TEST(HookEventNameTest, JSONFormCarriesUnknownNames) {
    HookEventName custom("CustomEvent");
    EXPECT_EQ(*encodeJSON(custom), "\"CustomEvent\"");
    EXPECT_EQ(*decodeJSON<HookEventName>("\"CustomEvent\""), custom);
    auto number = decodeJSON<HookEventName>("1");
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().kind, DecodeError::Kind::typeMismatch);
    auto null = decodeJSON<HookEventName>("null");
    ASSERT_FALSE(null);
    EXPECT_EQ(null.error().kind, DecodeError::Kind::valueNotFound);
}

HookEvent event() {
    return HookEvent{HookEventName::preToolUse, "s1", std::nullopt, "local", AgentKind::claudeCode, Date{5},
                     *JSONValue::decode(R"({"tool_name":"Bash","tool_input":{"command":"ls","cwd":"/"}})")};
}

TEST(HookEventTest, EqualityAndHashing) {
    EXPECT_EQ(event(), event());
    auto later = event();
    later.receivedAt = Date{6};
    EXPECT_NE(later, event());

    auto reordered = event();
    reordered.payload = *JSONValue::decode(R"({"tool_input":{"cwd":"/","command":"ls"},"tool_name":"Bash"})");
    EXPECT_EQ(reordered, event());
    EXPECT_EQ(hashValue(reordered), hashValue(event()));

    auto emptyAgent = event();
    emptyAgent.agentID = "";
    EXPECT_NE(emptyAgent, event());
    EXPECT_NE(hashValue(emptyAgent), hashValue(event()));

    std::unordered_set<HookEvent> set{event(), reordered, later};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vazadar

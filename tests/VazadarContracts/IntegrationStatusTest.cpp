#include <gtest/gtest.h>

#include <unordered_set>

#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar {
namespace {

TEST(IntegrationStatusTest, EqualityComparesCaseThenPayload) {
    const std::vector<IntegrationStatus> distinct = {
        IntegrationStatus::notInstalled(),       IntegrationStatus::installed("1.0"),
        IntegrationStatus::installed("1.1"),     IntegrationStatus::needsRestartOfSessions(),
        IntegrationStatus::needsReview("trust"), IntegrationStatus::cliNotFound(),
        IntegrationStatus::error("trust"),       IntegrationStatus::outdated("reinstall"),
        IntegrationStatus::outdated("reinstall now"),
    };
    for (size_t i = 0; i < distinct.size(); ++i) {
        for (size_t j = 0; j < distinct.size(); ++j) EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << "," << j;
    }
    std::unordered_set<IntegrationStatus> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_EQ(IntegrationStatus::installed("2").version(), "2");
    EXPECT_FALSE(IntegrationStatus::error("x").version());
    EXPECT_EQ(IntegrationStatus::outdated("r").reason(), "r");
    EXPECT_EQ(IntegrationStatus::needsReview("look").payload(), "look");
    EXPECT_FALSE(IntegrationStatus::cliNotFound().payload());
    EXPECT_EQ(IntegrationStatus::error("x").kind(), IntegrationStatus::Kind::error);
}

TEST(InteractiveToolsTest, NamesAndMembership) {
    const std::vector<std::string_view> expected{"AskUserQuestion", "ExitPlanMode", "request_user_input",
                                                 "request_user_input_async"};
    EXPECT_EQ(InteractiveTools::names(), expected);
    struct Case {
        std::optional<std::string_view> name;
        bool member;
    } cases[] = {
        {std::nullopt, false},           {"ExitPlanMode", true},          {"exitplanmode", false},
        {"", false},                     {"request_user_input", true},    {"request_user_input_async", true},
        {"request_user_input_", false},  {"AskUserQuestion ", false},     {"request_user", false},
    };
    for (const auto& c : cases) EXPECT_EQ(InteractiveTools::contains(c.name), c.member) << c.name.value_or("<absent>");
}

}  // namespace
}  // namespace vazadar

#include "VazadarContracts/Session/AgentIntegrating.hpp"

namespace vazadar {
namespace {

class FakeClaude final : public ClaudeCodeIntegrating {
public:
    std::optional<std::filesystem::path> locate() const override { return std::nullopt; }
    std::optional<std::filesystem::path> locateCLI() const override { return std::nullopt; }
    IntegrationStatus status() override { return IntegrationStatus::cliNotFound(); }
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint&, const std::string&) override {
        return std::unexpected(IntegrationFailure{"The claude command line was not found."});
    }
    std::expected<void, IntegrationFailure> uninstall() override { return {}; }
};

TEST(AgentIntegratingTest, ClaudeCodeIntegrationsSpeakForClaudeCode) {
    FakeClaude claude;
    const AgentIntegrating& integration = claude;
    EXPECT_EQ(integration.kind(), AgentKind::claudeCode);
}

}  // namespace
}  // namespace vazadar

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VazadarTelemetry/Identity/ModelName.hpp"

using namespace vazadar;

namespace {

struct SanitizeCase {
    std::optional<std::string> input;
    std::optional<std::string> expected;
};

}  // namespace

TEST(ModelName, SanitizeFoldsNamesIntoKnownFamiliesOrOther) {
    const SanitizeCase cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t  ", std::nullopt},
        {"\u00a0\u2003", std::nullopt},  // no-break and em spaces are blank too
        {"  Claude-Opus-4-1  ", "claude-opus-4-1"},
        {"\tclaude-haiku-4-5\t", "claude-haiku-4-5"},
        {"\u00a0gpt-5\u00a0", "gpt-5"},
        {"gpt-5-codex", "gpt-5-codex"},
        {"o3-mini", "o3-mini"},
        {"o3-mini-2025-01-31", "o3-mini-2025-01-31"},
        {"o4", "o4"},
        {"o2", "other"},
        {"o3-large", "other"},
        {"codex-mini-latest", "codex-mini-latest"},
        {"glm-4.6", "glm-4.6"},
        {"gemini-2.5-pro", "gemini-2.5-pro"},
        {"qwen3:8b", "qwen3:8b"},
        {"qwen-3", "other"},
        {"deepseek-r1", "deepseek-r1"},
        {"deepseek-v3.1", "deepseek-v3.1"},
        {"deepseek-llm", "other"},
        {"Kimi-K2-Instruct", "kimi-k2-instruct"},
        {"grok-4", "grok-4"},
        {"llama-3", "other"},
        // A bracketed suffix is cut; what is left is not trimmed again.
        {"claude-sonnet-4-5[1m]", "claude-sonnet-4-5"},
        {"claude-sonnet-4-5 [1m]", "other"},
        {"[1m]", "other"},  // the cut leaves nothing, which is not a name
        {"gpt-5]", "other"},
        // Line breaks are not trimmed.
        {"gpt-5\n", "other"},
        {"\ngpt-5", "other"},
        {"gpt-5 turbo", "other"},
        {"gpt-5/turbo", "other"},
        {"other", "other"},
        {"OTHER", "other"},
        // A pattern's own repetition limit: 20 characters after "gpt-5" match, 21 do not.
        {"gpt-5" + std::string(20, 'a'), "gpt-5" + std::string(20, 'a')},
        {"gpt-5" + std::string(21, 'a'), "other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelName::sanitize(c.input), c.expected) << (c.input ? "\"" + *c.input + "\"" : "nothing");
    }
}

TEST(ModelName, IsAllowedBoundsLengthAndAlphabetBeforeThePatterns) {
    EXPECT_TRUE(ModelName::isAllowed("other"));
    EXPECT_FALSE(ModelName::isAllowed("o"));
    EXPECT_FALSE(ModelName::isAllowed(""));
    EXPECT_TRUE(ModelName::isAllowed("o1"));
    const std::string longest = "claude-opus-4" + std::string(20, 'x');
    EXPECT_TRUE(ModelName::isAllowed(longest));
    EXPECT_FALSE(ModelName::isAllowed("claude-opus-4" + std::string(21, 'x')));
    EXPECT_FALSE(ModelName::isAllowed(std::string(49, 'a')));
    EXPECT_FALSE(ModelName::isAllowed("GPT-5"));   // upper case is outside the alphabet
    EXPECT_FALSE(ModelName::isAllowed("gpt-5_x"));  // "_" too
    EXPECT_FALSE(ModelName::isAllowed("gpt-5:x"));  // in the alphabet, but not in pattern 2
    EXPECT_FALSE(ModelName::isAllowed("xgpt-5"));   // the patterns match the whole name
    EXPECT_FALSE(ModelName::isAllowed("gpt-5x!"));
}

#include <gtest/gtest.h>

#include <string>

#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayRender.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

namespace {

JSON parsed(std::string_view text) {
    auto tree = parseJSON(text);
    EXPECT_TRUE(tree) << text;
    return tree ? *tree : JSON();
}

size_t canonicalSize(const RelayRender& render) { return render.canonicalForm()->text.size(); }

const std::vector<RelayRender::Option> twoOptions{{0, "Yes"}, {1, "No / later"}};

}  // namespace

TEST(RelayRenderTest, IncompleteRendersCarryNoActions) {
    EXPECT_EQ(RelayRender::make("t", "b", {}, {"open"}, false).error(), RelayCoreError::actionsNotAllowedOnIncompleteRender());
    auto placeholder = RelayRender::make("t", "b", twoOptions, {}, false);
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->complete());
    EXPECT_EQ(placeholder->options(), twoOptions);
    auto full = RelayRender::make("t", "b", twoOptions, {"allow", "deny"}, true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->actions(), (std::vector<std::string>{"allow", "deny"}));
}

TEST(RelayRenderTest, ObjectMembersAndCanonicalText) {
    auto empty = RelayRender::make("Title", "Body", {}, {}, true);
    EXPECT_EQ(empty->canonicalForm()->text, R"({"actions":[],"body":"Body","complete":true,"options":[],"title":"Title"})");

    auto render = RelayRender::make("Edit src/main.cpp?", "path/to/file", twoOptions, {"answer"}, true);
    const JSON object = RelayRender::json(*render);
    ASSERT_EQ(object.size(), 5u);
    const JSON& options = object.at("options");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0], parsed(R"({"i":0,"label":"Yes"})"));
    EXPECT_EQ(options[1], parsed(R"({"i":1,"label":"No / later"})"));
    EXPECT_TRUE(options[0].at("i").is_number_integer());
    EXPECT_EQ(object.at("complete"), JSON(true));

    auto canonical = render->canonicalForm();
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->text,
              R"({"actions":["answer"],"body":"path/to/file","complete":true,"options":[{"i":0,"label":"Yes"},)"
              R"({"i":1,"label":"No / later"}],"title":"Edit src/main.cpp?"})");
    EXPECT_EQ(*RelayRender::make("Edit src/main.cpp?", "path/to/file", twoOptions, {"answer"}, true)->canonicalForm(), *canonical);
    EXPECT_EQ(canonical->digest.size(), 64u);
}

TEST(RelayRenderTest, Validation) {
    const RelayCoreError invalid = RelayCoreError::invalidFieldLength("render");
    const std::pair<const char*, std::optional<RelayCoreError>> cases[] = {
        {R"({})", invalid},
        {R"([])", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":[],"complete":1})", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":[],"complete":0})", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":[]})", invalid},
        {R"({"title":"t","body":"b","options":[],"complete":true})", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":"allow","complete":true})", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":[1],"complete":true})", invalid},
        {R"({"body":"b","options":[],"actions":[],"complete":true})", invalid},
        {R"({"title":7,"body":"b","options":[],"actions":[],"complete":true})", invalid},
        {R"({"title":"t","body":null,"options":[],"actions":[],"complete":true})", invalid},
        {R"({"title":"t","body":"b","actions":[],"complete":true})", invalid},
        {R"({"title":"t","body":"b","options":["x"],"actions":[],"complete":true})", invalid},
        {R"({"title":"t","body":"b","options":{},"actions":[],"complete":true})", invalid},
        // A malformed member is reported before the action rule.
        {R"({"title":"t","options":[],"actions":["open"],"complete":false})", invalid},
        {R"({"title":"t","body":"b","options":[],"actions":["open"],"complete":false})",
         RelayCoreError::actionsNotAllowedOnIncompleteRender()},
        {R"({"title":"t","body":"b","options":[{"i":"?"},{}],"actions":[],"complete":false})", std::nullopt},
        {R"({"title":"t","body":"b","options":[],"actions":["allow","deny"],"complete":true})", std::nullopt},
        {R"({"title":"t","body":"b","options":[],"actions":[],"complete":true,"extra":[1,{}]})", std::nullopt},
    };
    for (const auto& [text, error] : cases) {
        auto result = RelayRender::validate(parsed(text));
        if (error) {
            EXPECT_EQ(result.error(), *error) << text;
        } else {
            EXPECT_TRUE(result) << text << ": " << result.error();
        }
    }
}

TEST(RelayRenderTest, FittingOnBothSidesOfTheBudget) {
    constexpr int64_t budget = RelayConstants::maxRenderBytes;
    auto small = RelayRender::fitted("Allow Bash?", "ls", twoOptions, {"allow", "deny"}, budget);
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, *RelayRender::make("Allow Bash?", "ls", twoOptions, {"allow", "deny"}, true));

    auto longBody = RelayRender::fitted("Allow Bash?", std::string(2000, 'x'), twoOptions, {"allow"}, budget);
    ASSERT_TRUE(longBody);
    EXPECT_EQ(*longBody, *RelayRender::make("Allow Bash?", std::string(RelayRender::fallbackBody), {}, {}, false));
    EXPECT_EQ(RelayRender::fallbackBody, "New request \xE2\x80\x94 open Vazadar");
    EXPECT_EQ(RelayRender::fallbackBody.size(), 28u);

    // The budget counts bytes: 800 characters fit, 800 two-byte characters do not.
    EXPECT_TRUE(RelayRender::fitted("t", std::string(800, 'x'), {}, {}, budget)->complete());
    std::string accents;
    for (int i = 0; i < 800; ++i) accents += "\xC3\xA9";
    EXPECT_FALSE(RelayRender::fitted("t", accents, {}, {}, budget)->complete());

    // Exactly the budget fits; one byte less falls back.
    auto full = *RelayRender::make("Title", "Body text", twoOptions, {"allow"}, true);
    const auto fullSize = static_cast<int64_t>(canonicalSize(full));
    EXPECT_EQ(*RelayRender::fitted("Title", "Body text", twoOptions, {"allow"}, fullSize), full);
    auto fallback = RelayRender::fitted("Title", "Body text", twoOptions, {"allow"}, fullSize - 1);
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->complete());
    const auto fallbackSize = static_cast<int64_t>(canonicalSize(*fallback));
    EXPECT_EQ(RelayRender::fitted("Title", "Body text", twoOptions, {"allow"}, fallbackSize)->body(), RelayRender::fallbackBody);
    EXPECT_EQ(RelayRender::fitted("Title", "Body text", twoOptions, {"allow"}, fallbackSize - 1).error(),
              RelayCoreError::renderTooLarge(fallbackSize));

    // The title is never shortened.
    auto longTitle = RelayRender::fitted(std::string(2000, 'T'), "b", {}, {}, budget);
    EXPECT_EQ(longTitle.error(), RelayCoreError::renderTooLarge(2000 + 93));
}

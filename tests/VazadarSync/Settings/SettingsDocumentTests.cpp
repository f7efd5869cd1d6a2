#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {
namespace {

using ReadError = SettingsDocument::ReadError;

JSONValue json(std::string_view text) {
    auto value = JSONValue::decode(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : JSONValue();
}

const SettingsDocument::Rule& rule(std::string_view wireKey) {
    const auto& rules = SettingsDocument::rules();
    auto found = std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.wireKey == wireKey; });
    EXPECT_NE(found, rules.end()) << wireKey;
    return *found;
}

std::string hues(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string("\"a.x") + std::to_string(i) + "\": 10";
    return text + "}";
}

// A document with the given members; the rest are valid.
std::string documentText(std::string_view schema = "1", std::string_view exportedAt = "\"2025-01-31T08:15:00Z\"",
                         std::string_view appVersion = "\"1.0\"", std::string_view categories = "{}") {
    return "{\"schema\": " + std::string(schema) + ", \"exportedAt\": " + std::string(exportedAt) +
           ", \"appVersion\": " + std::string(appVersion) + ", \"categories\": " + std::string(categories) + "}";
}

std::string values(std::string_view category, int count) {
    std::string text = "{\"" + std::string(category) + "\": {";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\": true";
    return text + "}}";
}

TEST(SettingsDocumentRules, TheTableHasOneRuleForEveryTravellingSettingAndNoneForLocalOnes) {
    const auto& rules = SettingsDocument::rules();
    ASSERT_EQ(rules.size(), 29u);
    std::set<std::string> wireKeys;
    std::map<SettingsCategory, int> perCategory;
    for (const auto& r : rules) {
        wireKeys.insert(r.wireKey);
        ++perCategory[r.category];
        EXPECT_FALSE(SettingsDocument::localOnlyKeys().contains(r.storeKey)) << r.storeKey;
    }
    EXPECT_EQ(wireKeys.size(), 29u);
    EXPECT_EQ(SettingsDocument::allStoreKeys().size(), 29u);
    EXPECT_EQ(SettingsDocument::localOnlyKeys().size(), 34u);
    EXPECT_EQ(perCategory[SettingsCategory::look], 12);
    EXPECT_EQ(perCategory[SettingsCategory::keys], 9);
    EXPECT_EQ(perCategory[SettingsCategory::menubar], 8);
    // Rules without their own store key use the wire key; a few live under the app's prefix.
    EXPECT_EQ(rule("targetFPS").storeKey, "targetFPS");
    EXPECT_EQ(rule("orbBrightness").storeKey, "vazadar.app.orbBrightness");
    EXPECT_EQ(rule("disabledBuiltIns").storeKey, "disabledAgents");
    EXPECT_EQ(rule("hideOnClickElsewhere").category, SettingsCategory::menubar);
    EXPECT_TRUE(SettingsDocument::localOnlyKeys().contains("com.vazadar.enterprise.phonepad.enabled"));
    EXPECT_EQ(title(SettingsCategory::menubar), "Menu bar and hand-over");
}

TEST(SettingsDocumentRules, EachKindAcceptsNormalisesAndRefuses) {
    struct Case {
        std::string_view wireKey;
        std::string_view value;
        std::optional<std::string_view> normalized;  // none: refused
    } cases[] = {
        {"targetFPS", "30", "30"},
        {"targetFPS", "30.0", "30"},
        {"targetFPS", "30.5", std::nullopt},
        {"targetFPS", "31", std::nullopt},
        {"targetFPS", "0", std::nullopt},
        {"targetFPS", "\"30\"", std::nullopt},
        {"targetFPS", "true", std::nullopt},
        {"idleDimMinutes", "0", "0"},
        {"idleDimMinutes", "-1", std::nullopt},
        {"idleDimMinutes", "9007199254740993", "9007199254740992"},
        {"idleDimMinutes", "1e19", std::nullopt},
        {"recencyMinutes", "10080", "10080"},
        {"recencyMinutes", "10081", std::nullopt},
        {"textSpeed", "5", "5"},
        {"textSpeed", "200", "200"},
        {"textSpeed", "4.99", std::nullopt},
        {"orbBrightness", "0.5", "0.5"},
        {"orbBrightness", "0.49", std::nullopt},
        {"brightness", "0", "0"},
        {"brightness", "1", "1"},
        {"brightness", "null", std::nullopt},
        {"colourKeysBy", "\"state\"", "\"state\""},
        {"colourKeysBy", "\"Agent\"", std::nullopt},
        {"lockedMode", "\"orbs\"", "\"orbs\""},
        {"pressAction", "\"markRead\"", "\"markRead\""},
        {"pressAction", "\"focus\"", std::nullopt},
        {"holdAction", "\"focus\"", "\"focus\""},
        {"oneAlarmColour", "true", "true"},
        {"oneAlarmColour", "1", std::nullopt},
        {"keypadTheme", "\"ember\"", "\"frosted\""},
        {"keypadTheme", "\"\"", "\"frosted\""},
        {"keypadTheme", "3", std::nullopt},
        {"disabledBuiltIns", "[\"zcode\", \"codex\", \"zcode\"]", "[\"codex\", \"zcode\"]"},
        {"disabledBuiltIns", "[]", "[]"},
        {"disabledBuiltIns", "[\"codex\", \"com.example.agent\"]", std::nullopt},
        {"disabledBuiltIns", "[\"codex\", 1]", std::nullopt},
        {"disabledBuiltIns", "\"codex\"", std::nullopt},
        {"agentHues", "{\"codex\": 359.9, \"com.example.tool\": 0}", "{\"com.example.tool\": 0, \"codex\": 359.9}"},
        {"agentHues", "{}", "{}"},
        {"agentHues", "{\"codex\": 360}", std::nullopt},
        {"agentHues", "{\"codex\": -1}", std::nullopt},
        {"agentHues", "{\"Codex\": 10}", std::nullopt},
        {"agentHues", "{\"codex\": \"10\"}", std::nullopt},
        {"agentHues", "[]", std::nullopt},
        {"stateColours", "{\"done\": \"#22c55e\"}", "{\"done\": \"#22c55e\"}"},
        {"stateColours", "{\"done\": \"#22C55E\", \"idle\": \"#000000\"}", "{\"idle\": \"#000000\", \"done\": \"#22C55E\"}"},
        {"stateColours", "{\"done\": \"22c55e\"}", std::nullopt},
        {"stateColours", "{\"done\": \"#22c55\"}", std::nullopt},
        {"stateColours", "{\"done\": \"#22c55e \"}", std::nullopt},
        {"stateColours", "{\"active\": \"#22c55e\"}", std::nullopt},
        {"stateColours", "{}", "{}"},
    };
    for (const auto& c : cases) {
        auto normalized = rule(c.wireKey).normalized(json(c.value));
        if (c.normalized) {
            ASSERT_TRUE(normalized) << c.wireKey << " " << c.value;
            EXPECT_EQ(*normalized, json(*c.normalized)) << c.wireKey << " " << c.value;
        } else {
            EXPECT_FALSE(normalized) << c.wireKey << " " << c.value;
        }
    }
    // Collections are refused whole past their member limits.
    EXPECT_TRUE(rule("agentHues").normalized(json(hues(32))));
    EXPECT_FALSE(rule("agentHues").normalized(json(hues(33))));
    EXPECT_FALSE(rule("stateColours").normalized(json(
        R"({"done": "#000000", "working": "#000000", "waiting": "#000000", "idle": "#000000", "other": "#000000"})")));
}

TEST(SettingsDocumentBuild, KeepsOnlyAcceptedRuleValuesUnderTheirCategories) {
    SettingsDocument::Values values{
        {"keypadTheme", "neko"},
        {"targetFPS", 24},
        {"textSpeed", 500},  // refused
        {"hookPort", 47800},  // no rule
        {"vazadar.app.menuHotKey", false},
        {"disabledAgents", json(R"(["codex", "com.example.agent", "claude-code", "codex", 3])")},
    };
    SettingsDocument document(values, "2.0", Date::fromUnix(1738311300.75));
    EXPECT_EQ(document.schema, 1);
    EXPECT_EQ(document.appVersion, "2.0");
    EXPECT_EQ(document.exportedAt, "2025-01-31T08:15:00Z");
    SettingsDocument::Categories expected{
        {"look", {{"keypadTheme", "frosted"}, {"targetFPS", 24}}},
        {"keys", {{"disabledBuiltIns", json(R"(["claude-code", "codex"])")}}},
        {"menubar", {{"menuHotKey", false}}},
    };
    EXPECT_EQ(document.categories, expected);

    // A number stored for the theme is left out; an empty map still gives the three categories.
    SettingsDocument numberTheme({{"keypadTheme", 3}}, "2.0", Date{});
    EXPECT_TRUE(numberTheme.categories.at("look").empty());
    SettingsDocument empty({}, "2.0", Date{});
    EXPECT_EQ(empty.categories.size(), 3u);
    auto bytes = empty.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(SettingsDocument::read(*bytes), empty);
}

TEST(SettingsDocumentWrite, RefusesAnEncodingPastTheSizeLimit) {
    SettingsDocument document({}, "x", Date{});
    document.categories["look"]["agentHues"] = std::string(SettingsDocument::maximumBytes, 'a');
    auto bytes = document.encoded();
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), ReadError::tooLarge);
}

TEST(SettingsDocumentRead, TestsInOrderAndTheFirstFailureDecides) {
    const std::string valid = documentText();
    // Exactly at the limit (padded with spaces) is read; one byte more is never parsed.
    const std::string atLimit = valid + std::string(SettingsDocument::maximumBytes - valid.size(), ' ');
    struct Case {
        std::string bytes;
        std::optional<ReadError> error;
    } cases[] = {
        {valid, std::nullopt},
        {atLimit, std::nullopt},
        {atLimit + " ", ReadError::tooLarge},
        {std::string(SettingsDocument::maximumBytes + 1, '['), ReadError::tooLarge},
        {"", ReadError::malformed},
        {"not json", ReadError::malformed},
        {"[" + valid + "]", ReadError::malformed},
        {std::string(65, '[') + std::string(65, ']'), ReadError::malformed},
        {"{\"schema\": 1, \"exportedAt\": \"2025-01-31T08:15:00Z\", \"appVersion\": \"1.0\"}", ReadError::malformed},
        {documentText("2"), ReadError::unsupportedSchema},
        {documentText("0"), ReadError::unsupportedSchema},
        {documentText("1.0"), std::nullopt},
        {documentText("1.5"), ReadError::malformed},
        {documentText("\"1\""), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00.5Z\""), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00\""), ReadError::malformed},
        {documentText("1", "\"2025-02-30T08:15:00Z\""), ReadError::malformed},
        {documentText("1", "\"yesterday\""), ReadError::malformed},
        {documentText("1", "1738311300"), ReadError::malformed},
        {documentText("1", "\"2025-01-31T10:15:00+02:00\""), std::nullopt},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "\"\""), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "2"), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", "[]"), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", "{\"look\": []}"), ReadError::malformed},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", values("look", 64)), std::nullopt},
        {documentText("1", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", values("elsewhere", 65)), ReadError::tooLarge},
        // The structure before the schema, the schema before the date and the value count.
        {documentText("2", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", "{\"look\": 1}"), ReadError::malformed},
        {documentText("2", "\"yesterday\""), ReadError::unsupportedSchema},
        {documentText("2", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", values("look", 65)), ReadError::unsupportedSchema},
        {documentText("1", "\"yesterday\"", "\"1.0\"", values("look", 65)), ReadError::malformed},
    };
    for (const auto& c : cases) {
        auto document = SettingsDocument::read(c.bytes);
        if (c.error) {
            ASSERT_FALSE(document) << c.bytes.substr(0, 120);
            EXPECT_EQ(document.error(), *c.error) << c.bytes.substr(0, 120);
        } else {
            EXPECT_TRUE(document) << c.bytes.substr(0, 120);
        }
    }
    EXPECT_EQ(description(ReadError::tooLarge), "This settings file is too large. Export a new file from Vazadar.");
    EXPECT_EQ(description(ReadError::malformed), "This file is not an Vazadar settings document.");
    EXPECT_EQ(description(ReadError::unsupportedSchema),
              "This settings file uses a newer format. Update Vazadar to import it.");
}

TEST(SettingsDocumentValidate, ChosenCategoriesOnlyWithRejectedKeysSorted) {
    auto document = SettingsDocument::read(documentText("1", "\"2025-01-31T08:15:00Z\"", "\"1.0\"", R"({
        "look": {"textSpeed": 1, "keyGlyphs": "yes", "brightness": 2, "targetFPS": 20, "hideOnClickElsewhere": false,
                 "unknown": 1},
        "keys": {"targetFPS": 99, "disabledBuiltIns": ["kimi-code"]},
        "menubar": {"restoreOnQuit": false},
        "future": {"textSpeed": 10}
    })"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->validated({}), SettingsDocument::Validated{});

    // A wire key under another category than its rule's, and unknown names, are ignored.
    auto look = document->validated({SettingsCategory::look});
    EXPECT_EQ(look.values, (SettingsDocument::Values{{"targetFPS", 20}}));
    EXPECT_EQ(look.rejectedKeys, (std::vector<std::string>{"brightness", "keyGlyphs", "textSpeed"}));

    auto menubar = document->validated({SettingsCategory::menubar});
    EXPECT_EQ(menubar.values, (SettingsDocument::Values{{"restoreOnQuit", false}}));
    EXPECT_TRUE(menubar.rejectedKeys.empty());

    auto all = document->validated({SettingsCategory::look, SettingsCategory::keys, SettingsCategory::menubar});
    EXPECT_EQ(all.values.size(), 3u);
    EXPECT_EQ(all.values.at("disabledAgents"), json(R"(["kimi-code"])"));
}

}  // namespace
}  // namespace vazadar

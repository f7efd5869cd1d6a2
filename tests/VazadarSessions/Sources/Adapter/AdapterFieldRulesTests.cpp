// The validators of adapter documents: the text cleaner, each rule's accepted values and its
// exact refusal (422 "invalid_field", message and field), and the small text helpers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar {
namespace {

namespace R = AdapterFieldRules;

// The refusal's message, or nothing when the rule accepted the value.
std::optional<std::string> refusal(const std::function<void()>& rule, const std::string& field) {
    try {
        rule();
    } catch (const AdapterFailure& failure) {
        EXPECT_EQ(failure.response.status, 422);
        auto body = JSONValue::decode(failure.response.body);
        EXPECT_TRUE(body.has_value());
        const auto* error = body->member("error");
        EXPECT_EQ(error->member("code")->stringValue(), "invalid_field");
        EXPECT_EQ(error->member("field")->stringValue(), field);
        return std::string(*error->member("message")->stringValue());
    }
    return std::nullopt;
}

TEST(AdapterFieldRulesTests, SanitizedText) {
    struct Case {
        std::string in;
        bool allowNewlines;
        std::string out;
    };
    const Case cases[] = {
        {"a\u202Eb", false, "ab"},
        {"x\u2066\u2069\u200E\u200F\u061Cy", false, "xy"},
        {"one\ntwo", false, "one two"},
        {"one\ntwo", true, "one\ntwo"},
        {"a\r\nb", true, "a \nb"},
        {"a\tb", false, "a b"},
        {"\x7f\xc2\x85", false, "  "},
        {"zero\u200Bwidth", false, "zero\u200Bwidth"},
        {"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(R::sanitizedText(c.in, c.allowNewlines), c.out) << c.in;
}

TEST(AdapterFieldRulesTests, RulesAcceptAndRefuse) {
    const JSONValue bell("\a");
    const JSONValue markedTitle("a\u202Eb");
    const JSONValue emojiWithTone("\U0001F44D\U0001F3FD");
    const JSONValue flag("\U0001F1EB\U0001F1F7");
    struct Case {
        const char* name;
        std::function<void()> rule;
        std::optional<std::string> message;  // nothing: accepted
    };
    const JSONValue null;
    const JSONValue ten(10.0), tenAndHalf(10.5), tenText("10"), hue(359.9), full(360.0), negZero(-0.0);
    const Case cases[] = {
        {"visible: bell only", [&] { R::visibleText(&bell, "title", 1, 10); }, "title: a string of 1 to 10 visible characters"},
        {"visible: required", [&] { R::visibleText(nullptr, "title", 1, 10, true); }, "title: required"},
        {"visible: null", [&] { R::visibleText(&null, "title", 1, 10); }, "title: a string of 1 to 10 characters"},
        {"visible: bidi mark not counted", [&] { EXPECT_EQ(R::visibleText(&markedTitle, "t", 2, 2), "ab"); }, std::nullopt},
        {"string: tone counts 2", [&] { R::string(&emojiWithTone, "s", 1, 1); }, "s: a string of 1 to 1 characters"},
        {"string: flag counts 2", [&] { EXPECT_EQ(R::string(&flag, "s", 2, 2), flag.stringValue()); }, std::nullopt},
        {"number: below passes", [&] { R::number(&hue, "palette.baseHue", 0, std::nullopt, 360); }, std::nullopt},
        {"number: below fails", [&] { R::number(&full, "palette.baseHue", 0, std::nullopt, 360); },
         "palette.baseHue: a number from 0.0 to below 360.0"},
        {"number: -0 passes min 0", [&] { R::number(&negZero, "h", 0, 1); }, std::nullopt},
        {"number: inclusive max", [&] { R::number(&ten, "palette.lightness", -0.05, 0.05); },
         "palette.lightness: a number from -0.05 to 0.05"},
        {"number: null", [&] { R::number(&null, "c", 0.5, 1.3); }, "c: a number from 0.5 to 1.3"},
        {"integer: 10.0", [&] { EXPECT_EQ(R::integer(&ten, "ttlSeconds", 10, 3600), 10); }, std::nullopt},
        {"integer: 10.5", [&] { R::integer(&tenAndHalf, "ttlSeconds", 10, 3600); }, "ttlSeconds: an integer from 10 to 3600"},
        {"integer: text", [&] { R::integer(&tenText, "ttlSeconds", 10, 3600); }, "ttlSeconds: an integer from 10 to 3600"},
        {"integer: missing", [&] { EXPECT_EQ(R::integer(nullptr, "ttlSeconds", 10, 3600), std::nullopt); }, std::nullopt},
        {"bool: null", [&] { R::boolean(&null, "liveText"); }, "liveText: true or false"},
        {"id: mixed", [&] { R::identifier("Ab9:._-x", "request.id"); }, std::nullopt},
        {"id: accent", [&] { R::identifier("caf\u00e9", "request.id"); }, "request.id: 1 to 128 of A-Z a-z 0-9 . _ : -"},
        {"id: 129 bytes", [&] { R::identifier(std::string(129, 'a'), "request.id"); },
         "request.id: 1 to 128 of A-Z a-z 0-9 . _ : -"},
        {"short id: colon", [&] {
             JSONValue v("a:b");
             R::shortIdentifier(&v, "host");
         },
         "host: 1 to 64 of A-Z a-z 0-9 . _ -"},
        {"short id: missing", [&] { R::shortIdentifier(nullptr, "host"); }, "host: 1 to 64 of A-Z a-z 0-9 . _ -"},
    };
    for (const auto& c : cases) {
        std::string field = c.message ? c.message->substr(0, c.message->find(':')) : "";
        EXPECT_EQ(refusal(c.rule, field), c.message) << c.name;
    }
}

TEST(AdapterFieldRulesTests, NamesAndHelpers) {
    EXPECT_EQ(R::activityNamed("thinking"), SessionActivity::thinking);
    EXPECT_EQ(R::activityNamed("Thinking"), std::nullopt);
    EXPECT_EQ(R::toolKindNamed("integration"), ToolKind::integration);
    EXPECT_EQ(R::utf8Suffix("a\u00e9", 2), "\u00e9");
    EXPECT_EQ(R::utf8Suffix("a\u00e9", 1), "");
    EXPECT_EQ(R::utf8Suffix("abc", 3), "abc");
    for (auto [text, ok] : {std::pair{"com.example.App-1", true}, {".a.b", false}, {"a..b", false}, {"a.b.", false}, {"word", false}})
        EXPECT_EQ(R::isReverseDNSBundleID(text), ok) << text;
    for (auto [text, ok] : {std::pair<std::string, bool>{"z", true}, {"1ab", false}, {"a+b-c.d", true}, {std::string(33, 'a'), false}, {"File", false}})
        EXPECT_EQ(R::isValidURLScheme(text), ok) << text;
    for (auto [value, text] : {std::pair{0.0, "0.0"}, {-0.0, "0.0"}, {360.0, "360.0"}, {0.5, "0.5"}, {1.3, "1.3"}, {-0.05, "-0.05"}})
        EXPECT_EQ(R::numberText(value), text);
}

}  // namespace
}  // namespace vazadar

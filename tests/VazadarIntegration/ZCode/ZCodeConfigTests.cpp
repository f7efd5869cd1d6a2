#include <gtest/gtest.h>

#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigValidation.hpp"
#include "VazadarIntegration/ZCode/ZCodeHookEntries.hpp"

using namespace vazadar;
using ZCodeConfig::Node;

namespace {

Node parsed(std::string_view text) {
    auto node = ZCodeConfig::parse(text);
    EXPECT_TRUE(node) << text;
    return node ? *node : Node::object();
}

std::string validationMessage(std::string_view text) {
    auto node = ZCodeConfig::parse(text);
    if (!node) return "parse: " + node.error().message;
    auto valid = ZCodeConfig::validate(*node);
    return valid ? std::string() : valid.error().message;
}

}  // namespace

TEST(ZCodeConfigText, ParsingRefusesWhatEitherReaderRefuses) {
    for (std::string_view text : {"1", "\"a\"", "{\"a\":1,}", "{\"a\":1} // c", "{\"a\":1} x", "", "{\"a\":01}",
                                  "{\"a\":\"\t\"}",
                                  "{\"a\":\"\xff\"}"}) {
        auto node = ZCodeConfig::parse(text);
        ASSERT_FALSE(node) << text;
        EXPECT_EQ(node.error().message, "is not valid JSON");
    }
    const std::string deep = std::string(256, '[') + "1" + std::string(256, ']');
    EXPECT_FALSE(ZCodeConfig::parse(deep));
    const std::string allowed = std::string(255, '[') + "1" + std::string(255, ']');
    EXPECT_TRUE(ZCodeConfig::parse(allowed));
    EXPECT_TRUE(ZCodeConfig::parse("[]"));
}

TEST(ZCodeConfigText, KeysAndScalarsKeepTheirTextAndRepeats) {
    const Node root = parsed(R"({"a\u0062": 1.50, "s": "x\/y", "a\u0062": [true, null], "k\"q": {}})");
    ASSERT_EQ(root.members.size(), 4u);
    EXPECT_EQ(root.members[0].key, "ab");
    EXPECT_EQ(root.members[0].rawKey, R"("a\u0062")");
    EXPECT_EQ(root.members[0].value.raw, "1.50");
    EXPECT_FALSE(root.members[0].value.string);
    EXPECT_EQ(root.members[1].value.raw, R"("x\/y")");
    EXPECT_EQ(root.members[1].value.string, "x/y");
    EXPECT_EQ(root.members[3].key, "k\"q");
    EXPECT_EQ(root.members[3].rawKey, R"("k\"q")");
    EXPECT_EQ(root.member("ab"), &root.members[0].value);
    EXPECT_EQ(root.removingMembers("ab").members.size(), 2u);
    EXPECT_EQ(Node::array().member("a"), nullptr);
    EXPECT_EQ(Node::scalar("1").removingMembers("a"), Node::object());
}

TEST(ZCodeConfigText, RendersTwoSpaceLayout) {
    EXPECT_EQ(ZCodeConfig::rendered(parsed(R"({"a":1.50,"b":[],"c":{"d":null}})")),
              "{\n  \"a\": 1.50,\n  \"b\": [],\n  \"c\": {\n    \"d\": null\n  }\n}");
    EXPECT_EQ(ZCodeConfig::rendered(parsed("[1,[2,{}]]")), "[\n  1,\n  [\n    2,\n    {}\n  ]\n]");
    EXPECT_EQ(ZCodeConfig::rendered(parsed("{}")), "{}");
}

TEST(ZCodeConfigText, EquivalenceComparesJSONValues) {
    struct Case {
        const char* a;
        const char* b;
        bool structural;
        bool equivalent;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", false, true},
        {R"({"a":1})", R"({"a":1.0})", false, true},
        {R"({"a":"\u0041"})", R"({"a":"A"})", false, true},
        {R"([1,2])", R"([2,1])", false, false},
        {R"({"a":"x"})", R"({"a":"y"})", false, false},
        {R"({"a":1})", R"({ "a" : 1 })", true, true},
    };
    for (const auto& c : cases) {
        const Node a = parsed(c.a), b = parsed(c.b);
        EXPECT_EQ(a == b, c.structural) << c.a << " " << c.b;
        EXPECT_EQ(ZCodeConfig::equivalent(&a, &b), c.equivalent) << c.a << " " << c.b;
    }
    const Node one = parsed("{}");
    EXPECT_TRUE(ZCodeConfig::equivalent(nullptr, nullptr));
    EXPECT_FALSE(ZCodeConfig::equivalent(&one, nullptr));
    const Node scalar = Node::scalar("1");
    const Node decimal = Node::scalar("1.0");
    EXPECT_TRUE(ZCodeConfig::equivalent(&scalar, &decimal));
    const Node broken = Node::scalar("nope");
    EXPECT_FALSE(ZCodeConfig::equivalent(&broken, &scalar));
}

TEST(ZCodeConfigValidation, FirstBrokenRuleIsReported) {
    const std::string ignore = " (ZCode would ignore the whole file)";
    struct Case {
        std::string text;
        std::string message;  // empty: valid
    };
    const Case cases[] = {
        {R"([])", "is not a JSON object"},
        {R"({"a":1,"a":2})", ""},
        {R"({"hooks":{}})", ""},
        {R"({"hooks":{},"hooks":{}})", "has more than one \"hooks\" key"},
        {R"({"hooks":[]})", "has a \"hooks\" value that is not an object"},
        {R"({"hooks":{"enabled":true,"enabled":false}})", "lists \"enabled\" twice in \"hooks\""},
        {R"({"hooks":{"other":1}})", "has an unknown key \"other\" in \"hooks\""},
        {R"({"hooks":{"enabled":"true"}})", "has a \"hooks.enabled\" value that is not true or false"},
        {R"({"hooks":{"en\u0061bled":"x"}})", "has a \"hooks.enabled\" value that is not true or false"},
        {R"({"hooks":{"timeoutMs":"100"}})", "has a \"hooks.timeoutMs\" value that is not a positive number" + ignore},
        {R"({"hooks":{"timeoutMs":0}})", "has a \"hooks.timeoutMs\" value that is not a positive number" + ignore},
        {R"({"hooks":{"timeoutMs":-0.0}})", "has a \"hooks.timeoutMs\" value that is not a positive number" + ignore},
        {R"({"hooks":{"maxOutputBytes":1e999}})", "parse: is not valid JSON"},
        {R"({"hooks":{"timeoutMs":1.5,"maxOutputBytes":1e-320}})", ""},
        {R"({"hooks":{"events":[]}})", "has a \"hooks.events\" value that is not an object"},
        {R"({"hooks":{"events":{"Stop":[],"Stop":[]}}})", "lists \"Stop\" twice in \"hooks.events\""},
        {R"({"hooks":{"events":{"PreToolUse":[]}}})", ""},
        {R"({"hooks":{"events":{"Notification":[]}}})", "has an unknown event \"Notification\" in \"hooks.events\"" + ignore},
        {R"({"hooks":{"events":{"Stop":{}}}})", "has a \"Stop\" hook list that is not an array"},
        {R"({"hooks":{"events":{"Stop":[1]}}})", "has a \"Stop\" group that is not an object"},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[],"hooks":[]}]}}})", "lists \"hooks\" twice in \"Stop\""},
        {R"({"hooks":{"events":{"Stop":[{"when":1}]}}})", "has an unknown key \"when\" in a \"Stop\" group"},
        {R"({"hooks":{"events":{"Stop":[{"matcher":1}]}}})", "has a \"Stop\" matcher that is not a string"},
        {R"({"hooks":{"events":{"Stop":[{"matcher":""}]}}})", "has an empty \"Stop\" matcher" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"matcher":"x"}]}}})", "has a \"Stop\" group without a \"hooks\" array"},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[]}]}}})", "has a \"Stop\" group with no hooks" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","timeout":0},{"command":"y"}]}]}}})",
         "has a \"Stop\" hook that is not an object with a \"type\""},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"script","command":"x"}]}]}}})",
         "has a \"Stop\" hook that is not a process or command hook with a command" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":""}]}]}}})",
         "has a \"Stop\" hook that is not a process or command hook with a command" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","enabled":1}]}]}}})",
         "has an invalid \"Stop\" hook \"enabled\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","statusMessage":""}]}]}}})",
         "has an invalid \"Stop\" hook \"statusMessage\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","timeout":0}]}]}}})",
         "has an invalid \"Stop\" hook \"timeout\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"process","command":"x","timeout":0}]}]}}})", ""},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"process","command":"x","args":["a",1]}]}]}}})",
         "has an invalid \"Stop\" hook \"args\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"process","command":"x","async":"yes","vazadar":"1"}]}]}}})", ""},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","async":"yes"}]}]}}})",
         "has an invalid \"Stop\" hook \"async\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","shell":false}]}]}}})",
         "has an invalid \"Stop\" hook \"shell\"" + ignore},
        {R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command","command":"x","shell":true,"timeoutMs":2}]}]}}})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(validationMessage(c.text), c.message) << c.text;
}

namespace {

const std::string matcher = "^(?!(AskUserQuestion)$).*";

bool ownTest(const Node& entry) {
    const auto* command = entry.member("command");
    return ZCodeConfig::isMarked(entry) && !(command && command->isString() && command->string->find("Enterprise") != std::string::npos);
}

Node wantedEntry(const std::string& timeout = "30000") {
    return parsed(R"({"type":"process","command":"/s/bin/hook","timeoutMs":)" + timeout + R"(,"vazadar":"1"})");
}

}  // namespace

TEST(ZCodeHookEntries, InstallingPlacesExactlyOneOwnEntry) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::string own = R"({"type":"process","command":"/s/bin/hook","timeoutMs":30000,"vazadar":"1"})";
    const std::string old = R"({"type":"process","command":"/old/bin/hook","timeoutMs":5,"vazadar":"1"})";
    const std::string user = R"({"type":"command","command":"echo"})";
    const std::string group = R"({"matcher":")" + matcher + R"(","hooks":[)" + own + "]}";
    const Case cases[] = {
        {"no hooks", R"({"x":1})", R"({"x":1,"hooks":{"enabled":true,"events":{"PermissionRequest":[)" + group + "]}}}"},
        {"enabled first", R"({"hooks":{"events":{}}})", R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[)" + group + "]}}}"},
        {"enabled false in place", R"({"hooks":{"timeoutMs":5,"enabled":false}})",
         R"({"hooks":{"timeoutMs":5,"enabled":true,"events":{"PermissionRequest":[)" + group + "]}}}"},
        {"old own entry moves behind others",
         R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":"m","hooks":[)" + old + R"(]},{"matcher":"u","hooks":[)" + user + "]}]}}}",
         R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":"u","hooks":[)" + user + "]}," + group + "]}}}"},
        {"joins the user's group with the matcher",
         R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":")" + matcher + R"(","hooks":[)" + user + "]}]}}}",
         R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":")" + matcher + R"(","hooks":[)" + user + "," + own + "]}]}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Node result = ZCodeConfig::installing(wantedEntry(), parsed(c.before), matcher, ownTest);
        EXPECT_EQ(result, parsed(c.after)) << ZCodeConfig::rendered(result);
        EXPECT_TRUE(ZCodeConfig::isCurrent(result, wantedEntry(), matcher, ownTest));
        EXPECT_EQ(ZCodeConfig::ownHookCount(result, ownTest), 1u);
        EXPECT_EQ(ZCodeConfig::installing(wantedEntry(), result, matcher, ownTest), result);
    }
}

TEST(ZCodeHookEntries, MarkersSiblingsAndRemoval) {
    EXPECT_TRUE(ZCodeConfig::isMarked(parsed(R"({"vazadar":"1"})")));
    EXPECT_FALSE(ZCodeConfig::isMarked(parsed(R"({"vazadar":1})")));
    EXPECT_FALSE(ZCodeConfig::isMarked(parsed(R"({"vazadar":"0","vazadar":"1"})")));
    EXPECT_FALSE(ZCodeConfig::isMarked(parsed(R"([1])")));

    const std::string sibling = R"({"type":"process","command":"/h/Vazadar Enterprise/bin/hook","vazadar":"1"})";
    const std::string own = R"({"type":"process","command":"/s/bin/hook","timeoutMs":30000,"vazadar":"1"})";
    const Node twoGroups = parsed(R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":")" + matcher +
                                  R"(","hooks":[)" + own + "," + sibling + R"(]},{"hooks":[)" + own + "]}]}}}");
    EXPECT_EQ(ZCodeConfig::ownHookCount(twoGroups, ownTest), 2u);
    EXPECT_FALSE(ZCodeConfig::isCurrent(twoGroups, wantedEntry(), matcher, ownTest));
    EXPECT_FALSE(ZCodeConfig::hasForeignHooks(twoGroups));
    const Node removed = ZCodeConfig::removingOwnHooks(twoGroups, ownTest);
    EXPECT_EQ(removed, parsed(R"({"hooks":{"enabled":true,"events":{"PermissionRequest":[{"matcher":")" + matcher +
                              R"(","hooks":[)" + sibling + "]}]}}}"));
    const Node onlyOwn = parsed(R"({"hooks":{"events":{"PermissionRequest":[{"hooks":[)" + own + "]}]}}}");
    EXPECT_EQ(ZCodeConfig::removingOwnHooks(onlyOwn, ownTest), parsed(R"({"hooks":{"events":{"PermissionRequest":[]}}})"));
    EXPECT_TRUE(ZCodeConfig::hasForeignHooks(parsed(R"({"hooks":{"events":{"Stop":[{"hooks":[{"type":"command"}]}]}}})")));
    EXPECT_FALSE(ZCodeConfig::hasForeignHooks(parsed(R"({"hooks":{"events":{"Stop":[{"hooks":{}}]}}})")));
}

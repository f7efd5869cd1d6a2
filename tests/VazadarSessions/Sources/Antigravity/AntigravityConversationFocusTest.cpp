#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityDevToolsRoute.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/FakeDevTools.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using namespace antigravity_test;
using Focus = AntigravityConversationFocus;
using DevTools = AntigravityDevToolsRoute;
using Outcome = AntigravityFocusOutcome;

const std::string A = conversationA;
const std::string B = conversationB;
const std::string browserID = "5e6f7a8b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

AntigravityConversationRoute routeA() { return *AntigravityConversationRoute::make(AgentKind::antigravity, A); }

TEST(AntigravityConversationRoute, OnlyAntigravityAndUUIDs) {
    EXPECT_EQ(AntigravityConversationRoute::make(AgentKind::antigravity, A)->path(), "/c/" + A);
    std::string upper = "11111111-2222-4333-8444-55555555555A";
    EXPECT_EQ(AntigravityConversationRoute::make(AgentKind::antigravity, upper)->cascadeID, upper);
    EXPECT_FALSE(AntigravityConversationRoute::make(AgentKind::antigravity, "11111111222243338444555555555555"));
    EXPECT_FALSE(AntigravityConversationRoute::make(AgentKind::antigravity, " " + A));
    EXPECT_FALSE(AntigravityConversationRoute::make(AgentKind::codex, A));
    EXPECT_EQ(antigravityFocusOutcomeFromString("notTrusted"), Outcome::notTrusted);
    EXPECT_FALSE(antigravityFocusOutcomeFromString("other"));
}

TEST(AntigravityConversationFocus, RoutePathsOfPageURLs) {
    std::set<uint16_t> ports{4100};
    struct Case {
        std::string url;
        std::optional<std::string> path;
    } cases[] = {
        {"https://127.0.0.1:4100/c/" + A, "/c/" + A},
        {"https://127.0.0.1:4100/c/" + A + "+" + B + "?focused=" + B, "/c/" + B},
        {"https://127.0.0.1:4100/c/" + A + "+" + B + "?focused=zzz", "/c/" + A},
        {"https://127.0.0.1:4100/c/" + A + "+" + B, "/c/" + A},
        {"https://127.0.0.1:4100", "/"},
        {"https://127.0.0.1:4100/", "/"},
        {"https://127.0.0.1:4100/c/" + A + "/x", "/c/" + A + "/x"},
        {"https://127.0.0.1:4100/c/", "/c/"},
        {"https://127.0.0.1:4100/c/+", "/c/+"},
        {"http://127.0.0.1:4100/c/" + A, std::nullopt},
        {"https://localhost:4100/c/" + A, std::nullopt},
        {"https://127.0.0.1:4101/c/" + A, std::nullopt},
        {"https://127.0.0.1/c/" + A, std::nullopt},
        {"https://127.0.0.1:4100/settings-standalone", std::nullopt},
        {"https://127.0.0.1:4100/x/terminal-standalone", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Focus::routePath(c.url, ports), c.path) << c.url;
    EXPECT_FALSE(Focus::routePath(std::nullopt, ports));
    EXPECT_TRUE(Focus::linkMatches("https://127.0.0.1:4100/c/" + A, routeA(), ports));
}

TEST(AntigravityDevToolsRoute, PortFileForms) {
    std::string path = "/devtools/browser/" + browserID;
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {"9222\n" + path + "\n", true},
        {"9222\r\n" + path + "\r\n", true},
        {"9222\n" + path, true},
        {"09222\n" + path, false},
        {"+9222\n" + path, false},
        {" 9222\n" + path, false},
        {"80\n" + path, false},
        {"65536\n" + path, false},
        {"9222\n" + path + "\nthird", false},
        {"9222\n", false},
        {"9222\n/devtools/browser/not-a-uuid", false},
        {"9222\n" + path + std::string(300, ' '), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DevTools::parseActivePort(c.text).has_value(), c.accepted) << c.text;
    EXPECT_EQ(DevTools::parseActivePort("9222\n" + path)->port, 9222);
}

TEST(AntigravityDevToolsRoute, PortFileChecks) {
    testing::TempFolder folder{"agyf"};
    std::string text = "9222\n/devtools/browser/" + browserID + "\n";
    std::ofstream(folder / "real") << text;
    EXPECT_FALSE(DevTools::devToolsURL({9222}, folder.path())) << "no file";
    std::filesystem::create_symlink(folder / "real", folder / "DevToolsActivePort");
    EXPECT_FALSE(DevTools::devToolsURL({9222}, folder.path())) << "a link";
    std::filesystem::remove(folder / "DevToolsActivePort");
    std::ofstream(folder / "DevToolsActivePort") << text;
    EXPECT_TRUE(DevTools::devToolsURL({9222}, folder.path()));
    EXPECT_FALSE(DevTools::devToolsURL({9223}, folder.path())) << "not one of the app's ports";
    std::ofstream(folder / "DevToolsActivePort") << text << std::string(257, '\n');
    EXPECT_FALSE(DevTools::devToolsURL({9222}, folder.path())) << "over 256 bytes";
}

std::string targets(const std::vector<std::string>& entries) {
    std::string out = R"({"id":1,"result":{"targetInfos":[)";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]}}";
}
std::string page(const std::string& id, const std::string& url, const std::string& type = "page") {
    return R"({"type":")" + type + R"(","targetId":")" + id + R"(","url":")" + url + R"("})";
}

TEST(AntigravityDevToolsRoute, ChoosesTheConversationPage) {
    std::set<uint16_t> ports{4100};
    std::string root = "https://127.0.0.1:4100/";
    std::string conversation = "https://127.0.0.1:4100/c/" + A;
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> target;
    } cases[] = {
        {"conversation page wins", targets({page("T1", root), page("T2", conversation)}), "T2"},
        {"else the first candidate", targets({page("T1", root), page("T2", "https://127.0.0.1:4100/x")}), "T1"},
        {"only non-pages", targets({page("T1", conversation, "worker")}), std::nullopt},
        {"settings page", targets({page("T1", "https://127.0.0.1:4100/settings-standalone")}), std::nullopt},
        {"another port", targets({page("T1", "https://127.0.0.1:4200/c/" + A)}), std::nullopt},
        {"long id", targets({page(std::string(129, 'x'), conversation), page("ok", root)}), "ok"},
        {"id with a dot", targets({page("a.b", conversation)}), std::nullopt},
        {"wrong reply id", R"({"id":2,"result":{"targetInfos":[]}})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DevTools::pageTargetID(c.reply, ports), c.target) << c.name;

    EXPECT_EQ(DevTools::attachedSessionID(R"({"id":2,"result":{"sessionId":"S-1"}})"), std::optional<std::string>("S-1"));
    EXPECT_FALSE(DevTools::attachedSessionID(R"({"id":2,"result":{"sessionId":"S 1"}})"));
    auto route = routeA();
    std::string ok = R"({"id":3,"result":{"result":{"type":"string","value":"/c/)" + A + R"("}}})";
    EXPECT_TRUE(DevTools::evaluationSelected(ok, route));
    EXPECT_FALSE(DevTools::evaluationSelected(R"({"id":3,"result":{"result":{"type":"string","value":"/c/)" + B + R"("}}})",
                                              route));
    EXPECT_FALSE(DevTools::evaluationSelected(
        R"({"id":3,"result":{"exceptionDetails":{},"result":{"type":"string","value":"/c/)" + A + R"("}}})", route));
    auto expression = DevTools::navigationExpression(route);
    EXPECT_TRUE(expression.starts_with("(() => { const p = \"/c/" + A + "\"; if (location.pathname !== p")) << expression;
    EXPECT_TRUE(expression.ends_with("return location.pathname; })()"));
}

// A DevTools endpoint that answers the three commands as the app would.
std::vector<std::string> appScript(const JSONValue& command, int events = 0) {
    auto id = command.member("id")->intValue().value_or(0);
    std::vector<std::string> out(static_cast<size_t>(events), R"({"method":"Target.targetCreated","params":{}})");
    if (id == 1) out.push_back(targets({page("T2", "https://127.0.0.1:4100/c/" + B)}));
    if (id == 2) out.push_back(R"({"id":2,"result":{"sessionId":"S1"}})");
    if (id == 3) out.push_back(R"({"id":3,"result":{"result":{"type":"string","value":"/c/)" + A + R"("}}})");
    return out;
}

AntigravityFocusOutcome selectOn(FakeDevTools& server, double timeout = testing::neverTimesOut) {
    AntigravityCancellationFlag flag;
    return DevTools::select({server.port(), "/devtools/browser/" + browserID}, routeA(), {4100}, timeout, flag);
}

TEST(AntigravityDevToolsRoute, DrivesThePageToTheConversation) {
    FakeDevTools server([](const JSONValue& command) { return appScript(command, 10); });
    EXPECT_EQ(selectOn(server), Outcome::selected);
    auto commands = server.commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].member("method")->stringValue(), std::optional<std::string_view>("Target.getTargets"));
    EXPECT_EQ(commands[1].member("params")->member("targetId")->stringValue(), std::optional<std::string_view>("T2"));
    EXPECT_EQ(commands[1].member("params")->member("flatten")->boolValue(), std::optional<bool>(true));
    EXPECT_FALSE(commands[1].member("sessionId"));
    EXPECT_EQ(commands[2].member("sessionId")->stringValue(), std::optional<std::string_view>("S1"));
    EXPECT_EQ(commands[2].member("params")->member("returnByValue")->boolValue(), std::optional<bool>(true));
}

TEST(AntigravityDevToolsRoute, OutcomesOfAnUnhelpfulApp) {
    struct Case {
        const char* name;
        FakeDevTools::Script script;
        Outcome outcome;
    } cases[] = {
        {"32 events and no reply", [](const JSONValue& c) { return appScript(c, 32); }, Outcome::rejected},
        {"another id", [](const JSONValue&) { return std::vector<std::string>{R"({"id":7,"result":{}})"}; },
         Outcome::rejected},
        {"no page", [](const JSONValue&) { return std::vector<std::string>{targets({})}; }, Outcome::noWindow},
        {"never answers", [](const JSONValue&) { return std::vector<std::string>{}; }, Outcome::timedOut},
    };
    for (const auto& c : cases) {
        FakeDevTools server(c.script);
        EXPECT_EQ(selectOn(server, 0.3), c.outcome) << c.name;
        uint16_t expectedClose = c.outcome == Outcome::timedOut ? 1001 : 1000;
        EXPECT_TRUE(testing::waitFor([&] { return server.closeCode() == expectedClose; })) << c.name;
    }
}

TEST(AntigravityConversationFocus, ChoosesTheRoute) {
    testing::TempFolder folder{"agyf"};
    Focus::Environment environment;
    environment.appConfigFolder = folder.path();
    environment.serverPorts = [] { return std::optional<AntigravityQuestionEndpoint::ServerPorts>(); };
    std::optional<int32_t> accessibilityPID;
    environment.accessibility = [&](const AntigravityConversationRoute&, int32_t pid, const std::set<uint16_t>&,
                                    const AntigravityCancellationFlag&, double) {
        accessibilityPID = pid;
        return Outcome::notFound;
    };
    AntigravityCancellationFlag flag;
    EXPECT_EQ(Focus::select(routeA(), 1.5, flag, environment), Outcome::notRunning);

    FakeDevTools server([](const JSONValue& command) { return appScript(command); });
    environment.serverPorts = [&] {
        return std::optional(AntigravityQuestionEndpoint::ServerPorts{77, {server.port()}, {4100}});
    };
    EXPECT_EQ(Focus::select(routeA(), 1.5, flag, environment), Outcome::notFound);
    EXPECT_EQ(accessibilityPID, std::optional<int32_t>(77)) << "no port file: the accessibility route";

    std::ofstream(folder / "DevToolsActivePort") << server.port() << "\n/devtools/browser/" << browserID << "\n";
    EXPECT_EQ(Focus::select(routeA(), 1.5, flag, environment), Outcome::selected);
}

}  // namespace
}  // namespace vazadar

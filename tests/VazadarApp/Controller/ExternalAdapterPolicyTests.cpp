#include <gtest/gtest.h>

#include <thread>

#include "Vazadar/VazadarApp/Controller/ExternalAdapterPolicy.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "tests/VazadarApp/Controller/AdapterAPIRequest.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

using Key = VazadarSettingsKey;

}  // namespace

TEST(ExternalAdapterPolicy, ReadsTheDecisionsWithHuesBroughtIntoACircleAndUnusableEntriesDropped) {
    TempFolder folder;
    AppPrefs prefs(std::make_shared<PreferencesStore>(folder.path() / "prefs.json"));
    prefs.defaults->set(Key::allowedExternalAgents, nlohmann::json::array({"com.example.a"}));
    prefs.defaults->set(Key::disabledAgents, nlohmann::json::array({"com.example.b", "codex"}));
    nlohmann::json hues = nlohmann::json::object({{"com.example.a", 400.0}, {"com.example.b", -30.0}});
    hues["com.example.c"] = "blue";
    prefs.defaults->set(Key::agentHues, hues);
    prefs.defaults->set(Key::allowedExternalFingerprints, nlohmann::json::object({{"com.example.a", "f1"}, {"com.example.b", ""}}));

    const auto policy = ExternalAdapterPolicy::read(prefs);
    EXPECT_EQ(policy.allowed, std::set<std::string>{"com.example.a"});
    EXPECT_EQ(policy.denied, (std::set<std::string>{"codex", "com.example.b"}));
    EXPECT_EQ(policy.hues, (std::map<std::string, double>{{"com.example.a", 40.0}, {"com.example.b", 330.0}}));
    EXPECT_EQ(policy.approved, (std::map<std::string, std::string>{{"com.example.a", "f1"}}));
}

TEST(ExternalAdapterPolicy, AllowingKeepsTheFingerprintItWasGivenForAndDenyingForgetsIt) {
    ControllerRig rig({.autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    const AgentKind outside("com.example.tool");
    const AppPrefs prefs(rig.defaults);
    struct Step {
        bool allow;
        std::optional<std::string> fingerprint;
        std::set<std::string> allowed, denied;
        std::map<std::string, std::string> approved;
    };
    const std::vector<Step> steps = {
        {true, "f1", {"com.example.tool"}, {}, {{"com.example.tool", "f1"}}},
        {false, "f1", {}, {"com.example.tool"}, {}},
        // Allowed again with no fingerprint known: it is asked about again when it registers.
        {true, std::nullopt, {"com.example.tool"}, {}, {}},
        {true, "f2", {"com.example.tool"}, {}, {{"com.example.tool", "f2"}}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        controller.setExternalAdapterAllowed(outside, step.allow, step.fingerprint);
        EXPECT_EQ(prefs.allowedExternalAgents(), step.allowed) << i;
        EXPECT_EQ(prefs.disabledAgents(), step.denied) << i;
        EXPECT_EQ(prefs.allowedExternalFingerprints(), step.approved) << i;
        // The applied policy follows at once, before the next registration is judged.
        ASSERT_TRUE(controller.appliedExternalPolicy()) << i;
        EXPECT_EQ(*controller.appliedExternalPolicy(), ExternalAdapterPolicy::read(prefs)) << i;
    }
    // The lists are stored sorted.
    controller.setExternalAdapterAllowed(AgentKind("com.example.aaa"), true, "f3");
    EXPECT_EQ(rig.defaults->stringArray(Key::allowedExternalAgents),
              (std::vector<std::string>{"com.example.aaa", "com.example.tool"}));
}


TEST(ExternalAdapterPolicy, TheControllerServesTheAPIAndAnAllowReachesTheRegisteredAdapter) {
    TempFolder folder;
    const auto discovery = folder.path() / "adapter-api.json";
    ControllerRigOptions options;
    options.adjust = [&](AppController::TestConfiguration& test) { test.adapterAPIDiscoveryFile = discovery; };
    ControllerRig rig(options);
    rig.defaults->set(Key::adapterAPIEnabled, true);
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.runUntil([&] { return controller.adapterAPIStatus().kind == AdapterAPIStatus::Kind::serving; }));
    EXPECT_EQ(controller.adapterAPIStatus().discoveryFile, discovery);
    auto file = JSONValue::decode(readFile(discovery));
    ASSERT_TRUE(file && file->member("token"));
    const std::string token(*file->member("token")->stringValue());

    // A registration the user has not judged yet waits.
    int status = 0;
    std::string socket = controller.hookSocketPath();
    std::thread client([&] {
        adapterRequest(socket, token, "PUT", "/a/v1/adapters/dev.example.bot",
                       R"({"name":"Build Bot","palette":{"baseHue":200},"capabilities":["questions"]})", &status);
    });
    ASSERT_TRUE(rig.runUntil([&] { return !controller.externalAdapters().empty(); }));
    client.join();
    EXPECT_EQ(status, 201);
    EXPECT_EQ(controller.externalAdapters().front().access, ExternalAdapterAccess::awaitingUser);
    // Its kind is answered on the keys like the built-in agents.
    EXPECT_TRUE(controller.makeFrameTuning().keypadAnswerAgents.contains(AgentKind("dev.example.bot")));
    const auto fingerprint = controller.externalAdapters().front().allowFingerprint();

    // Allowing it stores the fingerprint it was allowed for, and the tracker lets it in.
    controller.setExternalAdapterAllowed(AgentKind("dev.example.bot"), true, std::nullopt);
    ASSERT_TRUE(rig.runUntil([&] {
        const auto& adapters = controller.externalAdapters();
        return !adapters.empty() && adapters.front().access == ExternalAdapterAccess::allowed;
    }));
    ASSERT_TRUE(controller.appliedExternalPolicy());
    EXPECT_EQ(controller.appliedExternalPolicy()->approved,
              (std::map<std::string, std::string>{{"dev.example.bot", fingerprint}}));

    // Turned off, the API stops serving.
    rig.defaults->set(Key::adapterAPIEnabled, false);
    controller.startAdapterAPI(false);
    EXPECT_EQ(controller.adapterAPIStatus().kind, AdapterAPIStatus::Kind::off);
}

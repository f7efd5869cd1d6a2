#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/AllowedFingerprints.hpp"
#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"
#include "Vazadar/VazadarApp/Controller/LoopModeRule.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

TEST(AppHostLookups, TheClaudeFolderComesFromTheVariableUnlessItIsEmpty) {
    const std::filesystem::path home = "/home/u";
    EXPECT_EQ(AppHostLookups::claudeConfigDirectory({{"CLAUDE_CONFIG_DIR", "/cfg/claude"}}, home), "/cfg/claude");
    EXPECT_EQ(AppHostLookups::claudeConfigDirectory({{"CLAUDE_CONFIG_DIR", ""}}, home), "/home/u/.claude");
    EXPECT_EQ(AppHostLookups::claudeConfigDirectory({}, home), "/home/u/.claude");
}

TEST(AppHostLookups, OnlyLocalDesktopSessionsHaveAResumeLink) {
    struct Case {
        std::string id;
        std::optional<std::string> url;
    };
    const std::string longest(64, 'a');
    for (const auto& c : {Case{"local_abc-DEF-123", "claude://code/continue?session=local_abc-DEF-123"},
                          Case{"local_" + longest, "claude://code/continue?session=local_" + longest},
                          Case{"local_", std::nullopt}, Case{"local_" + longest + "a", std::nullopt},
                          Case{"local_a_b", std::nullopt}, Case{"local_a.b", std::nullopt},
                          Case{"remote_abc", std::nullopt}, Case{"local_a&x=1", std::nullopt}}) {
        SCOPED_TRACE(c.id);
        const auto url = claudeResumeURL(c.id);
        EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString) : std::nullopt, c.url);
    }
}

TEST(AppHostLookups, DesktopAppsAreKnownForFourAgents) {
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind::codex), "com.openai.codex");
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind::zcode), "dev.zcode.app");
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind::antigravity), "com.google.antigravity");
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind::kimiCode), "com.kimi.code.desktop");
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind::claudeCode), std::nullopt);
    EXPECT_EQ(hostAppBundleIdentifier(AgentKind("com.example.agent")), std::nullopt);
}

TEST(AppHostLookups, AnInstalledProgramSitsInBinBesideItsSharedFolder) {
    TempFolder prefix("vzprefix");
    std::filesystem::create_directories(prefix.path() / "bin");
    const auto executable = prefix.path() / "bin" / "vazadar";
    EXPECT_FALSE(runningFromAppBundle(executable));
    std::filesystem::create_directories(prefix.path() / "share" / "vazadar");
    EXPECT_TRUE(runningFromAppBundle(executable));
    EXPECT_FALSE(runningFromAppBundle(prefix.path() / "bin" / "vazadar-tests"));
    EXPECT_FALSE(runningFromAppBundle(prefix.path() / "libexec" / "vazadar"));
    EXPECT_FALSE(runningFromAppBundle());
}

TEST(AllowedFingerprints, AFirstAllowanceIsStoredAndAChangedAdapterIsAskedAgain) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> before;
        std::vector<ExternalAdapterAllowance> adapters;
        AllowedFingerprints::Outcome outcome;
        std::map<std::string, std::string> after;
    };
    const AgentKind a("com.example.a"), b("com.example.b");
    const std::vector<Case> cases{
        {"unchanged", {{a.rawValue, "fa"}}, {{a, true, "fa"}, {b, false, "fb"}}, {}, {{a.rawValue, "fa"}}},
        {"new allowance", {}, {{a, true, "fa"}}, {true, {}}, {{a.rawValue, "fa"}}},
        {"changed fingerprint kept", {{a.rawValue, "fa"}}, {{a, true, "fa2"}}, {false, {a}}, {{a.rawValue, "fa"}}},
        {"denied untouched", {{b.rawValue, "fb"}}, {{b, false, "other"}}, {}, {{b.rawValue, "fb"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<PreferencesStore>();
        AppPrefs prefs(store);
        if (!c.before.empty()) saveAllowedExternalFingerprints(c.before, *store);
        int writes = 0;
        store->addObserver([&](const std::string&) { ++writes; });
        EXPECT_EQ(AllowedFingerprints::remember(c.adapters, prefs), c.outcome);
        EXPECT_EQ(prefs.allowedExternalFingerprints(), c.after);
        EXPECT_EQ(writes, c.outcome.stored ? 1 : 0);
    }
}

TEST(AppHostLookups, PhonesWantTheKeysTheyAskedForOrAllOfTheStandardLayout) {
    using Keys = std::unordered_map<PadTileLayout, std::set<int64_t>>;
    const PadTileLayout wide = *PadTileLayout::square(118);
    const std::set<int64_t> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
    auto status = [](int64_t connected, bool stateWanted, std::vector<PadTileLayout> layouts,
                     std::optional<Keys> imageKeys) {
        PhonePadStatus s;
        s.connected = connected;
        s.stateWanted = stateWanted;
        s.layouts = std::move(layouts);
        s.imageKeys = std::move(imageKeys);
        return s;
    };
    struct Case {
        const char* name;
        PhonePadStatus status;
        Keys want;
    };
    const Case cases[] = {
        {"nobody connected, nothing said", status(0, false, {}, std::nullopt), {}},
        {"a phone that said nothing", status(1, false, {}, std::nullopt), {{PadTileLayout::standard, all}}},
        {"phones that want the pad state", status(2, true, {wide}, std::nullopt), {}},
        {"listed layouts want all their keys", status(1, false, {wide}, std::nullopt), {{wide, all}}},
        {"explicit keys win over the state wish and the layouts",
         status(1, true, {PadTileLayout::standard}, Keys{{wide, {0, 4}}}), {{wide, {0, 4}}}},
        {"a layout that wants no key is dropped",
         status(1, false, {}, Keys{{wide, {}}, {PadTileLayout::standard, {8}}}), {{PadTileLayout::standard, {8}}}},
        {"explicit keys that are all empty", status(1, false, {}, Keys{{wide, {}}}), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phoneImageKeys(c.status), c.want) << c.name;
        EXPECT_EQ(LoopModeRule::phoneImageDemand(c.status), !c.want.empty()) << c.name;
    }
}

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "tests/support/TempHome.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;

namespace {

class AppPrefsTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
    AppPrefs prefs{store};

    void reopen() {
        store = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
        prefs = AppPrefs{store};
    }
    std::vector<std::string> kinds(const std::vector<AgentKind>& v) {
        std::vector<std::string> out;
        for (const auto& k : v) out.push_back(k.rawValue);
        return out;
    }
};

}  // namespace

TEST_F(AppPrefsTest, RegisteredDefaultsAnswerAndStayOutOfTheFile) {
    VazadarSettingsKey::Default::registerIn(*store);
    EXPECT_EQ(store->integer("hookPort"), 47800);
    EXPECT_EQ(store->object("codexApprovalEndpoint"), std::nullopt);
    EXPECT_EQ(store->object("developerTestInput"), std::nullopt);
    EXPECT_EQ(store->stringArray("approveFromKeypad"),
              (std::vector<std::string>{"claude-code", "codex", "zcode", "antigravity", "kimi-code"}));
    EXPECT_EQ(store->dictionary("stateColours"), JSON::object());
    EXPECT_EQ(VazadarSettingsKey::Default::registrationDictionary().size(), 31u);
    EXPECT_EQ(AppPrefs::defaultValues().size(), 27u);
    EXPECT_EQ(store->storedValues(), JSON::object());

    store->set("hookPort", 1234);
    store->remove("hookPort");
    EXPECT_EQ(store->integer("hookPort"), 47800);
}

TEST_F(AppPrefsTest, FirstLaunchMigratesOnceAndCreatesAHookToken) {
    prefs.registerDefaultsAndMigrate();
    EXPECT_EQ(store->stringArray("approveFromKeypad"),
              (std::vector<std::string>{"claude-code", "zcode", "antigravity", "kimi-code"}));
    EXPECT_EQ(store->boolean(AppPrefs::codexNativeApprovalMigratedKey), true);
    const auto token = store->string("hookToken");
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 32u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);

    // The user adds codex back; a later launch keeps it and keeps the token.
    store->set("approveFromKeypad", JSON::array({"codex"}));
    reopen();
    prefs.registerDefaultsAndMigrate();
    EXPECT_EQ(store->stringArray("approveFromKeypad"), (std::vector<std::string>{"codex"}));
    EXPECT_EQ(store->string("hookToken"), token);
    EXPECT_NE(AppPrefs::newHookToken(), AppPrefs::newHookToken());
}

TEST_F(AppPrefsTest, MigrationNormalisesThemesAndRemovesRetiredKeys) {
    store->set("keypadTheme", "mochi");
    store->set("agentKeypadThemes", JSON{{"claude-code", "mochi"}, {"codex", 7}, {"zcode", "future-theme"}});
    store->set("vazadar.app.popoverTileLook", "x");
    store->set("vazadar.app.phoneTileLook", "y");
    store->set("hookToken", "kept");
    prefs.registerDefaultsAndMigrate();
    EXPECT_EQ(store->string("keypadTheme"), "neko");
    EXPECT_EQ(store->dictionary("agentKeypadThemes"), (JSON{{"claude-code", "neko"}, {"zcode", "future-theme"}}));
    EXPECT_FALSE(store->hasStoredValue("vazadar.app.popoverTileLook"));
    EXPECT_FALSE(store->hasStoredValue("vazadar.app.phoneTileLook"));
    EXPECT_EQ(store->string("hookToken"), "kept");
    // Nothing stored for the theme keys when nothing was stored before.
    TempHome other;
    auto fresh = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
    AppPrefs{fresh}.registerDefaultsAndMigrate();
    EXPECT_FALSE(fresh->hasStoredValue("keypadTheme"));
    EXPECT_FALSE(fresh->hasStoredValue("agentKeypadThemes"));
}

TEST_F(AppPrefsTest, KeypadThemeReaderWritesBackOnlyLegacyAndBrokenValues) {
    prefs.registerDefaultsAndMigrate();
    struct Case {
        JSON stored;
        KeypadTheme read;
        JSON after;
    };
    const Case cases[] = {
        {"mochi", KeypadTheme::neko, "neko"},     {"dew", KeypadTheme::dew, "dew"},
        {"Frosted", KeypadTheme::frosted, "Frosted"},  // unknown names are kept for the version that wrote them
        {"", KeypadTheme::frosted, "frosted"},    {42, KeypadTheme::frosted, "frosted"},
    };
    for (const auto& c : cases) {
        store->set("keypadTheme", c.stored);
        EXPECT_EQ(prefs.keypadTheme(), c.read) << c.stored;
        EXPECT_EQ(store->object("keypadTheme"), c.after) << c.stored;
    }
    store->remove("keypadTheme");
    EXPECT_EQ(prefs.keypadTheme(), KeypadTheme::frosted);
    EXPECT_FALSE(store->hasStoredValue("keypadTheme"));
}

TEST_F(AppPrefsTest, AgentKeypadThemesReader) {
    store->set("agentKeypadThemes", JSON{{"claude-code", "mochi"}, {"codex", 7}});
    EXPECT_EQ(prefs.agentKeypadThemes(), (std::map<std::string, KeypadTheme>{{"claude-code", KeypadTheme::neko}}));
    EXPECT_EQ(store->dictionary("agentKeypadThemes"), (JSON{{"claude-code", "neko"}, {"codex", 7}}));

    store->set("agentKeypadThemes", JSON{{"codex", 7}});
    int writes = 0;
    store->addObserver([&](const std::string&) { ++writes; });
    EXPECT_TRUE(prefs.agentKeypadThemes().empty());
    EXPECT_EQ(writes, 0);

    EXPECT_EQ(AppPrefs::normalisedAgentKeypadThemes(JSON{{"a", "mochi"}, {"b", "puff"}, {"c", 1}, {"d", "new"}, {"e", ""}}),
              (std::map<std::string, std::string>{{"a", "neko"}, {"b", "puff"}, {"d", "new"}}));
}

TEST_F(AppPrefsTest, NumbersAreClampedAndWrongTypesFallBack) {
    prefs.registerDefaultsAndMigrate();
    store->set("agentHues", JSON{{"a", -30}, {"b", 725}, {"c", "red"}, {"d", 360}, {"e", 12.5}, {"f", true}});
    EXPECT_EQ(prefs.agentHues(), (std::map<std::string, double>{{"a", 330}, {"b", 5}, {"d", 0}, {"e", 12.5}}));

    const std::pair<JSON, int64_t> ceilings[] = {{10, 30}, {100000, 600}, {"x", 600}, {45, 45}, {59.9, 59}};
    for (const auto& [v, expected] : ceilings) {
        store->set(AppPrefs::awayHoldCeilingSecondsKey, v);
        EXPECT_EQ(prefs.awayHoldCeilingSeconds(), expected) << v;
    }
    store->set(AppPrefs::awayEndOfTurnWaitSecondsKey, -5);
    EXPECT_EQ(prefs.awayEndOfTurnWaitSeconds(), 0);
    store->remove(AppPrefs::awayEndOfTurnWaitSecondsKey);
    EXPECT_EQ(prefs.awayEndOfTurnWaitSeconds(), 600);
}

TEST_F(AppPrefsTest, EnumerationsReadUnknownValuesAsDefaults) {
    prefs.registerDefaultsAndMigrate();
    EXPECT_EQ(prefs.colourKeysBy(), ColourKeysBy::agent);
    store->set("colourKeysBy", "state");
    EXPECT_EQ(prefs.colourKeysBy(), ColourKeysBy::state);
    store->set("colourKeysBy", "State");
    EXPECT_EQ(prefs.colourKeysBy(), ColourKeysBy::agent);
    store->set("lockedMode", "orbs");
    EXPECT_EQ(prefs.lockedMode(), LockedMode::orbs);
    store->set("lockedMode", 3);
    EXPECT_EQ(prefs.lockedMode(), LockedMode::all);
    store->set(AppPrefs::pressActionKey, "markRead");
    EXPECT_EQ(prefs.pressAction(), PressAction::markRead);
    store->set(AppPrefs::pressActionKey, "explode");
    EXPECT_EQ(prefs.pressAction(), PressAction::openSession);
    EXPECT_EQ(prefs.desktopMobileTypeface(), TypefacePreset::googleSansFlex);
    store->set(AppPrefs::keypadTypefaceKey, "inter");
    EXPECT_EQ(prefs.keypadTypeface(), TypefacePreset::inter);
    store->set(AppPrefs::popoverLayoutKey, "List");
    EXPECT_EQ(prefs.popoverLayout(), PopoverLayoutPreference::automatic);
}

TEST_F(AppPrefsTest, CollectionsDropInvalidEntries) {
    prefs.registerDefaultsAndMigrate();
    EXPECT_EQ(kinds(prefs.awayEnabledAgents()), (std::vector<std::string>{"claude-code", "zcode", "codex"}));
    store->set(AppPrefs::awayEnabledAgentsKey, JSON::array({"codex", "kimi-code"}));
    EXPECT_EQ(kinds(prefs.awayEnabledAgents()), (std::vector<std::string>{"codex"}));
    store->set(AppPrefs::awayEnabledAgentsKey, JSON::array());
    EXPECT_TRUE(prefs.awayEnabledAgents().empty());
    store->remove(AppPrefs::awayEnabledAgentsKey);
    AppPrefs bare{std::make_shared<PreferencesStore>()};
    EXPECT_EQ(bare.awayEnabledAgents().size(), 3u);

    store->set("disabledAgents", JSON::array({"codex", "", "com.example.agent", 5}));
    EXPECT_EQ(prefs.disabledAgents(), (std::set<std::string>{"codex", "com.example.agent"}));
    EXPECT_EQ(kinds(prefs.enabledAgents()), (std::vector<std::string>{"claude-code", "zcode", "antigravity", "kimi-code"}));

    store->set("remoteHosts", JSON::array({"b", "", "a", "b"}));
    EXPECT_EQ(prefs.remoteHosts(), (std::vector<std::string>{"b", "a", "b"}));
    store->set("remoteCodexHomes", JSON{{"h1", JSON::array({"~/.codex"})}, {"h2", "x"}, {"h3", JSON::array({1})}});
    EXPECT_EQ(prefs.remoteCodexHomes(), (std::map<std::string, std::vector<std::string>>{{"h1", {"~/.codex"}}, {"h2", {}}, {"h3", {}}}));
    store->set("allowedExternalFingerprints", JSON{{"a.b", "fp"}, {"c.d", ""}, {"", "fp"}, {"e.f", 1}});
    EXPECT_EQ(prefs.allowedExternalFingerprints(), (std::map<std::string, std::string>{{"a.b", "fp"}}));

    store->set(AppPrefs::awayAllowedOnThisMacKey, "no");
    EXPECT_TRUE(prefs.awayAllowedOnThisMac());
    store->set("hideOnClickElsewhere", false);
    EXPECT_FALSE(prefs.hideOnClickElsewhere());
}

TEST_F(AppPrefsTest, EmptyKeyURLIsStoredOnlyWhenValid) {
    prefs.registerDefaultsAndMigrate();
    EXPECT_FALSE(prefs.hasEmptyKeyAction());
    EXPECT_TRUE(prefs.setEmptyKeyURL("  https://example.com/x \n").has_value());
    EXPECT_EQ(store->string("emptyKeyURL"), "https://example.com/x");
    EXPECT_TRUE(prefs.hasEmptyKeyAction());
    auto refused = prefs.setEmptyKeyURL("javascript:alert(1)");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EmptyKeyURLError::forbiddenScheme);
    EXPECT_EQ(store->string("emptyKeyURL"), "https://example.com/x");
    EXPECT_TRUE(prefs.setEmptyKeyURL("").has_value());
    EXPECT_EQ(store->string("emptyKeyURL"), "");
    EXPECT_FALSE(prefs.hasEmptyKeyAction());
    // A stored text that fails validation opens nothing.
    store->set("emptyKeyURL", "file:///etc/passwd");
    EXPECT_FALSE(prefs.hasEmptyKeyAction());
}

TEST_F(AppPrefsTest, TelemetrySnapshot) {
    prefs.registerDefaultsAndMigrate();
    store->set("disabledAgents", JSON::array({"codex", "com.example.agent"}));
    store->set("allowedExternalAgents", JSON::array({"com.example.agent", "org.other.x", "plain"}));
    store->set("targetFPS", 45);
    store->set("recencyMinutes", 20000);
    store->set("idleDimMinutes", -3);
    store->set("agentHues", JSON{{"codex", 200}});
    store->set("agentKeypadThemes", JSON{{"zcode", "dew"}, {"com.example.agent", "bit"}});
    store->set("remoteHosts", JSON::array({"a", ""}));
    const TelemetrySettings t = prefs.telemetrySettings();
    EXPECT_EQ(t.disabledExternalCount, 1);
    EXPECT_EQ(t.allowedExternalCount, 2);
    EXPECT_EQ(t.enabledAgents, (std::map<std::string, bool>{
                                   {"claude-code", true}, {"codex", false}, {"zcode", true}, {"antigravity", true}, {"kimi-code", true}}));
    EXPECT_EQ(t.targetFPS, 30);
    EXPECT_EQ(t.recencyMinutes, 10080);
    EXPECT_EQ(t.idleDimMinutes, 0);
    EXPECT_EQ(t.remoteHostCount, 1);
    EXPECT_EQ(t.approveFromKeypad, (std::vector<std::string>{"claude-code", "codex", "zcode", "antigravity", "kimi-code"}));
    EXPECT_EQ(t.agentHues->at("codex"), 200);
    EXPECT_EQ(t.agentHues->size(), 5u);
    EXPECT_EQ(t.agentKeypadThemes, (std::map<std::string, std::string>{{"zcode", "dew"}}));
    EXPECT_EQ(t.brightness, 0.8);
    EXPECT_EQ(t.lockedMode, "all");
    EXPECT_EQ(t.pressAction, "openSession");
    EXPECT_EQ(t.menuBarWaitingDot, true);
    EXPECT_EQ(t.hideOnClickElsewhere, true);

    const std::pair<int64_t, int64_t> fps[] = {{0, 30}, {-5, 30}, {1, 1}, {45, 30}};
    for (const auto& [stored, reported] : fps) {
        store->set("targetFPS", stored);
        EXPECT_EQ(prefs.telemetrySettings().targetFPS, reported);
    }
    store->set("recencyMinutes", 0);
    EXPECT_EQ(prefs.telemetrySettings().recencyMinutes, 120);
}

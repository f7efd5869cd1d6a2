// Settings transfer over a real preferences file in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsTransfer.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::readFile;
using testing::TempFolder;
using Key = VazadarSettingsKey;

const std::set<SettingsCategory> everything{SettingsCategory::look, SettingsCategory::keys, SettingsCategory::menubar};

JSONValue json(std::string_view text) {
    auto value = JSONValue::decode(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : JSONValue();
}

class SettingsTransferTest : public ::testing::Test {
protected:
    SettingsTransferTest() { store = open(); }

    // The store as the application opens it: both default dictionaries registered.
    std::shared_ptr<PreferencesStore> open() {
        auto opened = std::make_shared<PreferencesStore>(folder / "config" / "preferences.json");
        Key::Default::registerIn(*opened);
        opened->registerDefaults(AppPrefs::defaultValues());
        return opened;
    }
    std::string file() const { return readFile(folder / "config" / "preferences.json"); }
    // Records every notified key, and whether the file already held its new value then.
    void watch() {
        store->addObserver([this](const std::string& key) {
            auto tree = parseJSON(file());
            notified.push_back(key);
            const JSON* inFile = tree && tree->contains(key) ? &tree->at(key) : nullptr;
            fileWasCurrent.push_back(inFile && *inFile == *store->object(key));
        });
    }
    static SettingsDocument document(SettingsDocument::Values values) { return SettingsDocument(values, "7.0", Date{}); }

    TempFolder folder{"vzxfer"};
    std::shared_ptr<PreferencesStore> store;
    std::vector<std::string> notified;
    std::vector<bool> fileWasCurrent;
};

TEST_F(SettingsTransferTest, DefaultSyncValuesAreTheRegisteredDefaultOfEveryRuleNormalised) {
    const auto defaults = SettingsTransfer::defaultSyncValues();
    JSON registered = AppPrefs::defaultValues();
    const JSON dictionary = Key::Default::registrationDictionary();
    for (const auto& [key, value] : dictionary.items()) registered[key] = value;
    EXPECT_EQ(defaults.size(), SettingsDocument::rules().size());
    for (const auto& rule : SettingsDocument::rules()) {
        ASSERT_TRUE(registered.contains(rule.storeKey)) << rule.storeKey;
        auto expected = rule.normalized(*JSONValue::fromJSON(registered.at(rule.storeKey)));
        ASSERT_TRUE(expected) << rule.storeKey;
        EXPECT_EQ(defaults.at(rule.storeKey), *expected) << rule.storeKey;
    }
    EXPECT_EQ(defaults.at("targetFPS"), JSONValue(30));
    EXPECT_EQ(defaults.at("textSpeed"), JSONValue(18));
    EXPECT_EQ(defaults.at("keypadTheme"), JSONValue("frosted"));
    EXPECT_EQ(defaults.at("vazadar.app.pressAction"), JSONValue("openSession"));
    EXPECT_FALSE(defaults.contains("hookPort"));
}

TEST_F(SettingsTransferTest, TheExportOfAFixedStoreIsPrettySortedWithSlashesUnescaped) {
    auto plain = std::make_shared<PreferencesStore>(folder / "plain.json");
    plain->set("textSpeed", 18.5);
    plain->set("recencyMinutes", 30);
    plain->set("keypadTheme", "ember");
    plain->set("agentHues", JSON{{"com.example.tool", 12}, {"codex", 200.25}});
    plain->set("disabledAgents", JSON{"zcode", "com.example.tool"});
    plain->set("vazadar.app.menuHotKey", false);
    plain->set("hookToken", "never travels");
    auto bytes = captureSettingsSnapshot(*plain, "1.2/beta", Date::fromUnix(1738311300)).encoded();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, R"({
  "appVersion" : "1.2/beta",
  "categories" : {
    "keys" : {
      "disabledBuiltIns" : [
        "zcode"
      ],
      "recencyMinutes" : 30
    },
    "look" : {
      "agentHues" : {
        "codex" : 200.25,
        "com.example.tool" : 12
      },
      "keypadTheme" : "frosted",
      "textSpeed" : 18.5
    },
    "menubar" : {
      "menuHotKey" : false
    }
  },
  "exportedAt" : "2025-01-31T08:15:00Z",
  "schema" : 1
})");
}

TEST_F(SettingsTransferTest, ThePlanHoldsOnlyWhatWouldChangeAndWritesNothing) {
    store->set(Key::recencyMinutes, 10);
    store->set(Key::disabledAgents, JSON{"com.example.agent", "codex"});
    const std::string before = file();
    watch();
    auto incoming = document({
        {"targetFPS", 30.0},      // the registered default
        {"recencyMinutes", 10.0},  // stored as the integer 10
        {"textSpeed", 24},
        {"brightness", 7},         // refused
        {"disabledAgents", json(R"(["zcode"])")},
        {"restoreOnQuit", false},
    });
    auto plan = settingsChanges(incoming, {SettingsCategory::look, SettingsCategory::keys}, *store);
    EXPECT_EQ(plan.values, (SettingsDocument::Values{{"disabledAgents", json(R"(["com.example.agent", "zcode"])")},
                                                     {"textSpeed", 24}}));
    EXPECT_TRUE(plan.rejectedKeys.empty());  // a refused value is never built into a document
    incoming.categories["look"]["brightness"] = 7;
    plan = settingsChanges(incoming, everything, *store);
    EXPECT_EQ(plan.values.size(), 3u);
    EXPECT_EQ(plan.values.at("restoreOnQuit"), JSONValue(false));
    EXPECT_EQ(plan.rejectedKeys, std::vector<std::string>{"brightness"});
    EXPECT_EQ(file(), before);
    EXPECT_TRUE(notified.empty());
}

TEST_F(SettingsTransferTest, ApplyWritesOnceAfterTakingTheRestorePoint) {
    store->set(Key::textSpeed, 40);
    store->set(Key::disabledAgents, JSON{"com.example.agent", "claude-code"});
    watch();
    auto incoming = document({
        {"targetFPS", 24},
        {"textSpeed", 40},
        {"disabledAgents", json(R"(["codex"])")},
        {"vazadar.app.menuHotKey", false},
    });
    incoming.categories["look"]["keyGlyphs"] = "yes";
    auto result = applySettingsValues(incoming, {SettingsCategory::look, SettingsCategory::keys}, *store);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changedKeys, (std::vector<std::string>{"disabledAgents", "targetFPS"}));
    EXPECT_EQ(result->rejectedKeys, std::vector<std::string>{"keyGlyphs"});
    EXPECT_EQ(result->categories, (std::set<SettingsCategory>{SettingsCategory::look, SettingsCategory::keys}));
    // Numbers are stored as doubles; outside agents switched off here stay off.
    ASSERT_TRUE(store->object(Key::targetFPS));
    EXPECT_TRUE(store->object(Key::targetFPS)->is_number_float());
    EXPECT_EQ(store->stringArray(Key::disabledAgents), (std::vector<std::string>{"codex", "com.example.agent"}));
    EXPECT_EQ(store->boolean("vazadar.app.menuHotKey"), true);  // menubar was not chosen
    // One replace of the file, after which each changed key is told once.
    EXPECT_EQ(notified, result->changedKeys);
    EXPECT_EQ(fileWasCurrent, (std::vector<bool>{true, true}));

    // The restore point: every travelling setting as it was, stamped with the document's version.
    const auto& backup = result->backup;
    EXPECT_EQ(backup.appVersion, "7.0");
    EXPECT_EQ(backup.categories.at("look").at("targetFPS"), JSONValue(30));
    EXPECT_EQ(backup.categories.at("look").at("textSpeed"), JSONValue(40));
    EXPECT_EQ(backup.categories.at("keys").at("disabledBuiltIns"), json(R"(["claude-code"])"));
    EXPECT_EQ(backup.categories.at("menubar").size(), 8u);

    // Applying the backup for the same categories undoes the transfer.
    auto undone = applySettingsValues(backup, result->categories, *store);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->changedKeys, result->changedKeys);
    EXPECT_EQ(store->integer(Key::targetFPS), 30);
    EXPECT_EQ(store->stringArray(Key::disabledAgents), (std::vector<std::string>{"claude-code", "com.example.agent"}));

    // A document equal to what is stored writes nothing, yet still takes its restore point.
    notified.clear();
    auto same = applySettingsValues(backup, everything, *store);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->changedKeys.empty());
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(same->backup.categories, backup.categories);
}

TEST_F(SettingsTransferTest, ANullValueInADocumentIsRejectedAndNeverWritten) {
    auto incoming = document({{"textSpeed", 30}});
    for (const auto* key : {"targetFPS", "keyGlyphs"}) incoming.categories["look"][key] = JSONValue();
    incoming.categories["keys"]["disabledBuiltIns"] = JSONValue();
    EXPECT_EQ(settingsChanges(incoming, everything, *store).values.count("targetFPS"), 0u);
    auto result = applySettingsValues(incoming, everything, *store);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changedKeys, std::vector<std::string>{"textSpeed"});
    for (const auto* key : {"targetFPS", "keyGlyphs", "disabledBuiltIns"})
        EXPECT_NE(std::find(result->rejectedKeys.begin(), result->rejectedKeys.end(), key), result->rejectedKeys.end())
            << key;
    const auto written = parseJSON(file()).value_or(JSON::object());
    EXPECT_FALSE(written.contains("targetFPS"));
    EXPECT_FALSE(written.contains("disabledAgents"));
    EXPECT_EQ(open()->integer(Key::targetFPS), 30) << "the registered default, nothing stored";
}

TEST_F(SettingsTransferTest, ACharacterThemeChosenHereIsKeptYetReported) {
    struct Case {
        std::optional<std::string> stored;
        std::string after;
        bool listed;
    } cases[] = {
        {std::nullopt, "frosted", false},  // the registered default equals the document's
        {"frosted", "frosted", false},
        {"ember", "ember", true},
        {"mochi", "neko", true},
        {"sparkle", "frosted", true},  // a name this version does not know
    };
    for (const auto& c : cases) {
        if (c.stored) store->set(Key::keypadTheme, *c.stored);
        else store->remove(Key::keypadTheme);
        auto result = applySettingsValues(document({{"keypadTheme", "dew"}}), everything, *store);
        ASSERT_TRUE(result);
        EXPECT_EQ(store->string(Key::keypadTheme), c.after) << c.stored.value_or("(none)");
        EXPECT_EQ(result->changedKeys == std::vector<std::string>{"keypadTheme"}, c.listed) << c.stored.value_or("(none)");
    }
}

TEST_F(SettingsTransferTest, AnEarlierValueTheRulesRefuseStaysImportedAfterTheUndo) {
    store->set(Key::textSpeed, 300);  // written outside the application
    store->set(Key::brightness, 0.2);
    auto result = applySettingsValues(document({{"textSpeed", 20}, {"brightness", 0.9}}), everything, *store);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changedKeys, (std::vector<std::string>{"brightness", "textSpeed"}));
    ASSERT_TRUE(applySettingsValues(result->backup, result->categories, *store));
    EXPECT_EQ(store->number(Key::brightness), 0.2);
    EXPECT_EQ(store->number(Key::textSpeed), 20);
}

TEST_F(SettingsTransferTest, AStoreThatCannotBeWrittenKeepsItsFileAndReportsTheFailure) {
    store->set(Key::targetFPS, 12);
    const std::string before = file();
    // A folder others may write to is refused for the preferences.
    ASSERT_EQ(::chmod((folder / "config").c_str(), 0777), 0);
    watch();
    auto result = applySettingsValues(document({{"targetFPS", 20}, {"textSpeed", 30}}), everything, *store);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(store->integer(Key::targetFPS), 12);
    EXPECT_EQ(store->number(Key::textSpeed), 18);
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(open()->integer(Key::targetFPS), 12);
}

TEST_F(SettingsTransferTest, StoredValuesWithoutAJSONFormCountAsChanged) {
    store->setData(Key::textSpeed, "\x01\x02");
    EXPECT_FALSE(storedSettingsValue(*store, Key::textSpeed));
    EXPECT_FALSE(captureSettingsSnapshot(*store, "x", Date{}).categories.at("look").contains("textSpeed"));
    auto plan = settingsChanges(document({{"textSpeed", 18}}), everything, *store);
    EXPECT_EQ(plan.values, (SettingsDocument::Values{{"textSpeed", 18}}));
    EXPECT_EQ(settingsPropertyListValue(json(R"({"a": [true, 1.5, "x"]})")), (JSON{{"a", {true, 1.5, "x"}}}));
    EXPECT_FALSE(settingsPropertyListValue(json(R"({"a": [null]})")));
}

}  // namespace
}  // namespace vazadar

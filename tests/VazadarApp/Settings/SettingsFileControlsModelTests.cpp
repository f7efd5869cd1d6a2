// Settings files end to end: export from one temporary profile, import into another, the
// import's undo and every outcome line, over real preferences files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsFileControlsModel.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using Key = VazadarSettingsKey;

const std::set<SettingsCategory> everything{SettingsCategory::look, SettingsCategory::keys, SettingsCategory::menubar};

// One profile: its preferences file with the defaults registered, the host and the controls' model.
struct Profile {
    explicit Profile(const std::filesystem::path& folder)
        : defaults(std::make_shared<PreferencesStore>(folder / "preferences.json")) {
        Key::Default::registerIn(*defaults);
        defaults->registerDefaults(AppPrefs::defaultValues());
        host = std::make_shared<SettingsFileHost>(defaults, "3.1", [this](const std::vector<std::string>& keys) {
            applied.push_back(keys);
        });
        model = std::make_unique<SettingsFileControlsModel>(host);
        model->addObserver([this] { ++changes; });
    }

    std::shared_ptr<PreferencesStore> defaults;
    std::shared_ptr<SettingsFileHost> host;
    std::unique_ptr<SettingsFileControlsModel> model;
    std::vector<std::vector<std::string>> applied;
    int changes = 0;
};

std::string documentWith(std::string_view look) {
    return R"({"schema": 1, "exportedAt": "2025-01-31T08:15:00Z", "appVersion": "3.0", "categories": {"look": )" +
           std::string(look) + "}}";
}

class SettingsFilesTest : public ::testing::Test {
protected:
    // Reads `bytes` from a file into the profile's pending import.
    void read(Profile& profile, std::string_view bytes) {
        writeFile(folder / "incoming.json", bytes);
        profile.model->finishImport(folder / "incoming.json");
    }

    TempFolder folder{"vzfiles"};
};

TEST_F(SettingsFilesTest, AFileExportedFromOneProfileImportsIntoAnother) {
    Profile source(folder / "source");
    source.defaults->set(Key::targetFPS, 20);
    source.defaults->set(Key::keypadTheme, "puff");
    source.defaults->set(Key::disabledAgents, JSON{"codex", "com.example.agent"});
    source.defaults->set(AppPrefs::handoverOnSleepKey, false);
    source.defaults->set(Key::hookToken, "0123");
    const auto exported = folder / "Vazadar Settings.json";
    source.model->finishExport(std::nullopt);  // cancelled: nothing happens
    EXPECT_EQ(source.model->status(), std::nullopt);
    source.model->finishExport(exported);
    EXPECT_EQ(source.model->status(), "Settings exported.");
    auto written = SettingsDocument::read(readFile(exported));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->appVersion, "3.1");
    EXPECT_EQ(readFile(exported).find("0123"), std::string::npos);

    Profile target(folder / "target");
    target.defaults->set(Key::disabledAgents, JSON{"org.example.other"});
    target.model->finishImport(exported);
    ASSERT_TRUE(target.model->pending());
    EXPECT_EQ(target.model->pending()->document, *written);
    EXPECT_EQ(target.model->status(), std::nullopt);
    EXPECT_EQ(target.model->preview(everything).values.size(), 3u);  // the theme stays frosted
    EXPECT_EQ(target.model->preview({SettingsCategory::menubar}).values.size(), 1u);
    target.model->applyImport(everything);
    EXPECT_FALSE(target.model->pending());
    EXPECT_EQ(target.model->status(), "Imported 3 settings.");
    EXPECT_EQ(target.defaults->integer(Key::targetFPS), 20);
    EXPECT_EQ(target.defaults->boolean(AppPrefs::handoverOnSleepKey), false);
    EXPECT_EQ(target.defaults->stringArray(Key::disabledAgents), (std::vector<std::string>{"codex", "org.example.other"}));
    EXPECT_EQ(target.defaults->string(Key::keypadTheme), "frosted");
    EXPECT_FALSE(target.defaults->hasStoredValue(Key::hookToken));
    EXPECT_TRUE(target.model->undoAvailable());
    EXPECT_EQ(target.applied, (std::vector<std::vector<std::string>>{
                                  {"disabledAgents", "targetFPS", "vazadar.app.handoverOnSleep"}}));
    // A second reading of the same file changes nothing.
    target.model->finishImport(exported);
    EXPECT_EQ(target.model->preview(everything).values.size(), 0u);
}

TEST_F(SettingsFilesTest, FilesThatCannotBeImportedSayWhyAndOpenNoSheet) {
    Profile profile(folder / "profile");
    const std::string valid = documentWith("{}");
    struct Case {
        std::string bytes;
        std::string status;
    } cases[] = {
        {valid + std::string(SettingsDocument::maximumBytes + 1 - valid.size(), ' '),
         "Could not import settings: This settings file is too large. Export a new file from Vazadar."},
        {std::string(1 << 20, 'x'),
         "Could not import settings: This settings file is too large. Export a new file from Vazadar."},
        {"", "Could not import settings: This file is not an Vazadar settings document."},
        {R"({"schema": 2, "exportedAt": "2025-01-31T08:15:00Z", "appVersion": "3.0", "categories": {}})",
         "Could not import settings: This settings file uses a newer format. Update Vazadar to import it."},
    };
    for (const auto& c : cases) {
        read(profile, c.bytes);
        EXPECT_EQ(profile.model->status(), c.status) << c.bytes.size();
        EXPECT_FALSE(profile.model->pending());
    }
    profile.model->finishImport(folder / "missing.json");
    EXPECT_EQ(profile.model->status(), "Could not import settings: The file " + (folder / "missing.json").string() +
                                           " could not be read: No such file or directory.");
    profile.model->finishImport(folder.path());
    EXPECT_EQ(profile.model->status(),
              "Could not import settings: The file " + folder.string() + " is not a regular file; it was not read.");
    profile.model->finishExport(folder / "no-such-folder" / "out.json");
    EXPECT_EQ(profile.model->status(), "Could not export settings: The file " +
                                           (folder / "no-such-folder" / "out.json").string() +
                                           " could not be written: No such file or directory.");
    EXPECT_FALSE(profile.model->undoAvailable());
}

TEST_F(SettingsFilesTest, UndoPutsBackWhatTheLastChangingImportReplaced) {
    Profile profile(folder / "profile");
    // The first import changes one setting and names its invalid values.
    read(profile, documentWith(R"({"textSpeed": 30, "brightness": 4, "keyGlyphs": "yes"})"));
    EXPECT_EQ(profile.model->preview(everything).rejectedKeys, (std::vector<std::string>{"brightness", "keyGlyphs"}));
    profile.model->applyImport(everything);
    EXPECT_EQ(profile.model->status(), "Imported 1 settings. Ignored invalid values: brightness, keyGlyphs.");

    read(profile, documentWith(R"({"textSpeed": 40, "targetFPS": 10})"));
    profile.model->applyImport(everything);
    EXPECT_EQ(profile.model->status(), "Imported 2 settings.");

    // One that changes nothing keeps the undo of the one before.
    read(profile, documentWith(R"({"textSpeed": 40})"));
    profile.model->applyImport(everything);
    EXPECT_EQ(profile.model->status(), "No settings changed.");
    ASSERT_TRUE(profile.model->undoAvailable());
    EXPECT_EQ(profile.host->settingsImportBackup()->changedKeys, (std::vector<std::string>{"targetFPS", "textSpeed"}));

    // Cancelling a sheet changes nothing at all.
    read(profile, documentWith(R"({"textSpeed": 50})"));
    const int before = profile.changes;
    profile.model->cancelImport();
    EXPECT_FALSE(profile.model->pending());
    EXPECT_EQ(profile.changes, before + 1);
    EXPECT_EQ(profile.defaults->number(Key::textSpeed), 40);

    // Undo restores the state before the second import only, and then has nothing left.
    profile.model->undoImport();
    EXPECT_EQ(profile.model->status(), "Import undone.");
    EXPECT_EQ(profile.defaults->number(Key::textSpeed), 30);
    EXPECT_EQ(profile.defaults->integer(Key::targetFPS), 30);
    EXPECT_FALSE(profile.model->undoAvailable());
    EXPECT_EQ(profile.applied.back(), (std::vector<std::string>{"targetFPS", "textSpeed"}));
    const auto applications = profile.applied.size();
    profile.model->undoImport();
    EXPECT_EQ(profile.applied.size(), applications);
    EXPECT_EQ(profile.defaults->number(Key::textSpeed), 30);
}

TEST_F(SettingsFilesTest, AnImportThatCannotBeWrittenKeepsTheEarlierUndo) {
    Profile profile(folder / "profile");
    read(profile, documentWith(R"({"textSpeed": 30})"));
    profile.model->applyImport(everything);
    ASSERT_TRUE(profile.model->undoAvailable());
    ASSERT_EQ(::chmod((folder / "profile").c_str(), 0777), 0);
    read(profile, documentWith(R"({"textSpeed": 60})"));
    profile.model->applyImport(everything);
    ASSERT_TRUE(profile.model->status());
    EXPECT_TRUE(profile.model->status()->starts_with("Could not import settings: ")) << *profile.model->status();
    EXPECT_FALSE(profile.model->pending());
    EXPECT_EQ(profile.defaults->number(Key::textSpeed), 30);
    profile.model->undoImport();
    EXPECT_TRUE(profile.model->status()->starts_with("Could not undo the import: ")) << *profile.model->status();
    EXPECT_TRUE(profile.model->undoAvailable());
}

TEST(SettingsImportSummary, CountsChangesAndInvalidValues) {
    struct Case {
        size_t changes, invalid;
        std::string_view text;
    } cases[] = {
        {0, 0, "0 settings will change."},
        {1, 0, "1 setting will change."},
        {4, 1, "4 settings will change; 1 invalid value will be ignored."},
        {0, 2, "0 settings will change; 2 invalid values will be ignored."},
        {12345, 0, "12345 settings will change."},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsFileControlsModel::importSummary(c.changes, c.invalid), c.text);
}

}  // namespace
}  // namespace vazadar

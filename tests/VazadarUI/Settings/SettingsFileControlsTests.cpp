// The settings file block and its import sheet offscreen, over a real preferences file, with a
// chooser that answers with paths instead of showing a file dialog.
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsCheckbox.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsFileChooser.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsFileControls.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;
using Key = VazadarSettingsKey;

class ScriptedChooser final : public SettingsFileChooser {
public:
    void choose(QWidget* window, const Request& request, Done done) override {
        asked.push_back(request);
        windows.push_back(window);
        ASSERT_FALSE(answers.empty());
        auto answer = answers.front();
        answers.pop_front();
        done(answer);
    }

    std::deque<std::optional<fs::path>> answers;
    std::vector<Request> asked;
    std::vector<QWidget*> windows;
};

class SettingsFileControlsTest : public ::testing::Test {
protected:
    SettingsFileControlsTest() {
        defaults = std::make_shared<PreferencesStore>(folder / "config" / "preferences.json");
        Key::Default::registerIn(*defaults);
        defaults->registerDefaults(AppPrefs::defaultValues());
        host = std::make_shared<SettingsFileHost>(defaults, "4.2");
        auto* column = new QVBoxLayout(&window);
        controls = new SettingsFileControls(host, false, chooser);
        column->addWidget(controls);
        window.resize(760, 320);
        window.show();
    }

    // Answers the next open panel with a file holding `bytes`, and presses "Import settings…".
    void importFile(std::string_view bytes) {
        writeFile(folder / "incoming.json", bytes);
        chooser->answers.push_back(folder / "incoming.json");
        QTest::mouseClick(controls->importButton(), Qt::LeftButton);
    }
    QString status() const { return controls->statusText()->isVisibleTo(&window) ? controls->statusText()->text() : QString(); }

    // Before any widget member.
    QApplication& app = testing::qtTestApplication();
    TempFolder folder{"vzfilesui"};
    std::shared_ptr<PreferencesStore> defaults;
    std::shared_ptr<SettingsFileHost> host;
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    QWidget window;
    SettingsFileControls* controls;
};

TEST_F(SettingsFileControlsTest, ExportWritesTheFileThePanelChose) {
    ASSERT_NE(controls->findChild<Section_*>(), nullptr);  // standalone: its own section
    EXPECT_EQ(status(), QString());
    EXPECT_FALSE(controls->undoButton()->isEnabled());

    chooser->answers.push_back(std::nullopt);  // cancelled
    QTest::mouseClick(controls->exportButton(), Qt::LeftButton);
    EXPECT_EQ(status(), QString());
    chooser->answers.push_back(folder / "Vazadar Settings.json");
    QTest::mouseClick(controls->exportButton(), Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("Settings exported."));
    auto document = SettingsDocument::read(testing::readFile(folder / "Vazadar Settings.json"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->appVersion, "4.2");

    ASSERT_EQ(chooser->asked.size(), 2u);
    EXPECT_EQ(chooser->asked[1].purpose, SettingsFileChooser::Purpose::save);
    EXPECT_EQ(chooser->asked[1].title, QStringLiteral("Export settings"));
    EXPECT_EQ(chooser->asked[1].proposedName, QStringLiteral("Vazadar Settings.json"));
    EXPECT_EQ(chooser->windows[1], &window);
}

TEST_F(SettingsFileControlsTest, RefusedFilesOpenNoSheet) {
    importFile(std::string(SettingsDocument::maximumBytes + 100, ' '));
    EXPECT_EQ(status(), QStringLiteral("Could not import settings: This settings file is too large. Export a new file "
                                       "from Vazadar."));
    EXPECT_EQ(controls->sheet(), nullptr);
    importFile(R"({"schema": 3, "exportedAt": "2025-01-31T08:15:00Z", "appVersion": "9.0", "categories": {}})");
    EXPECT_EQ(status(), QStringLiteral("Could not import settings: This settings file uses a newer format. Update "
                                       "Vazadar to import it."));
    EXPECT_EQ(controls->sheet(), nullptr);
    EXPECT_EQ(chooser->asked.back().purpose, SettingsFileChooser::Purpose::open);
    EXPECT_EQ(chooser->asked.back().title, QStringLiteral("Import settings"));
}

TEST_F(SettingsFileControlsTest, TheSheetPreviewsAppliesAndTheUndoPutsItBack) {
    importFile(R"({"schema": 1, "exportedAt": "2025-01-31T08:15:00Z", "appVersion": "9.0", "categories": {
        "look": {"targetFPS": 24, "textSpeed": 30, "brightness": 4},
        "keys": {"lockedMode": "sometimes"},
        "menubar": {"restoreOnQuit": false}}})");
    EXPECT_EQ(status(), QString());
    SettingsImportSheet* sheet = controls->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 480);
    EXPECT_EQ(sheet->summaryText()->text(), QStringLiteral("3 settings will change; 2 invalid values will be ignored."));
    EXPECT_TRUE(sheet->importButton()->isEnabled());

    // Unchecking a category takes its changes and invalid values out of both counts at once.
    QTest::mouseClick(sheet->checkbox(SettingsCategory::look), Qt::LeftButton);
    EXPECT_EQ(sheet->summaryText()->text(), QStringLiteral("1 setting will change; 1 invalid value will be ignored."));
    QTest::mouseClick(sheet->checkbox(SettingsCategory::menubar), Qt::LeftButton);
    EXPECT_EQ(sheet->summaryText()->text(), QStringLiteral("0 settings will change; 1 invalid value will be ignored."));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    QTest::mouseClick(sheet->checkbox(SettingsCategory::keys), Qt::LeftButton);
    EXPECT_EQ(sheet->summaryText()->text(), QStringLiteral("0 settings will change."));
    QTest::keyClick(sheet, Qt::Key_Return);  // nothing to import: Return does nothing
    EXPECT_EQ(controls->sheet(), sheet);
    for (auto category : {SettingsCategory::look, SettingsCategory::menubar})
        QTest::mouseClick(sheet->checkbox(category), Qt::LeftButton);
    EXPECT_EQ(sheet->selected(), (std::set<SettingsCategory>{SettingsCategory::look, SettingsCategory::menubar}));

    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    EXPECT_EQ(controls->sheet(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Imported 3 settings. Ignored invalid values: brightness."));
    EXPECT_EQ(defaults->integer(Key::targetFPS), 24);
    EXPECT_EQ(defaults->boolean(Key::restoreOnQuit), false);
    EXPECT_TRUE(controls->undoButton()->isEnabled());

    // Escape closes the next sheet without importing anything.
    importFile(R"({"schema": 1, "exportedAt": "2025-01-31T08:15:00Z", "appVersion": "9.0", "categories": {
        "look": {"targetFPS": 12}}})");
    ASSERT_NE(controls->sheet(), nullptr);
    EXPECT_EQ(controls->sheet()->summaryText()->text(), QStringLiteral("1 setting will change."));
    QTest::keyClick(controls->sheet(), Qt::Key_Escape);
    EXPECT_EQ(controls->sheet(), nullptr);
    EXPECT_EQ(defaults->integer(Key::targetFPS), 24);
    EXPECT_EQ(status(), QStringLiteral("Imported 3 settings. Ignored invalid values: brightness."));

    QTest::mouseClick(controls->undoButton(), Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("Import undone."));
    EXPECT_EQ(defaults->integer(Key::targetFPS), 30);
    EXPECT_EQ(defaults->number(Key::textSpeed), 18);
    EXPECT_EQ(defaults->boolean(Key::restoreOnQuit), true);
    EXPECT_FALSE(controls->undoButton()->isEnabled());
}

TEST_F(SettingsFileControlsTest, EmbeddedTheHostPageSuppliesSectionAndCard) {
    SettingsFileControls embedded(host, true, chooser);
    // Section_ has no meta-object of its own: findChild would match any widget.
    auto children = embedded.findChildren<QWidget*>();
    EXPECT_TRUE(std::ranges::none_of(children, [](QWidget* w) { return dynamic_cast<Section_*>(w) != nullptr; }));
    auto standalone = controls->findChildren<QWidget*>();
    EXPECT_TRUE(std::ranges::any_of(standalone, [](QWidget* w) { return dynamic_cast<Section_*>(w) != nullptr; }));
    EXPECT_NE(embedded.exportButton(), nullptr);
}

}  // namespace
}  // namespace vazadar

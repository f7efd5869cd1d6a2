// The settings file block on its own (after an import that named an invalid value, so the
// outcome line and the undo show), and the import sheet of a file with two invalid values;
// dark and light.
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsFileControls.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

const std::set<SettingsCategory> everything{SettingsCategory::look, SettingsCategory::keys, SettingsCategory::menubar};

class Pane final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::of(this).window);
    }
};

std::shared_ptr<SettingsFileHost> host(const WindowShotContext& context, std::string_view name) {
    auto defaults = std::make_shared<PreferencesStore>(context.home / std::string(name) / "preferences.json");
    VazadarSettingsKey::Default::registerIn(*defaults);
    defaults->registerDefaults(AppPrefs::defaultValues());
    return std::make_shared<SettingsFileHost>(defaults, "shots");
}

// A file from another computer: three changes here and two values this version refuses.
SettingsDocument incoming() {
    SettingsDocument document({{"targetFPS", 24}, {"textSpeed", 30}, {"restoreOnQuit", false}}, "1.0", Date{});
    document.categories["look"]["brightness"] = 4;
    document.categories["keys"]["lockedMode"] = "sometimes";
    return document;
}

std::unique_ptr<QWidget> controls(const WindowShotContext& context, bool dark) {
    auto pane = std::make_unique<Pane>();
    if (context.fonts) AppFonts::install(pane.get(), context.fonts);
    auto* column = new QVBoxLayout(pane.get());
    column->setContentsMargins(28, 24, 28, 24);
    const std::string name = dark ? "controls-dark" : "controls-light";
    auto* block = new SettingsFileControls(host(context, name), false);
    column->addWidget(block);
    column->addStretch(1);
    // Read and import a file, as "Import settings…" and the sheet's "Import" do.
    const auto file = context.home / name / "incoming.json";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (auto bytes = incoming().encoded()) (void)writeFileAtomically(file, *bytes);
    block->model().finishImport(file);
    block->model().applyImport(everything);
    SystemThemed::apply(pane.get(), dark, std::nullopt, context.fonts);
    return pane;
}

std::unique_ptr<QWidget> sheet(const WindowShotContext& context, bool dark) {
    auto files = host(context, dark ? "sheet-dark" : "sheet-light");
    auto document = incoming();
    auto window = std::make_unique<SettingsImportSheet>(
        document, [files, document](const std::set<SettingsCategory>& c) { return files->importPlan(document, c); },
        [] {}, [](const std::set<SettingsCategory>&) {});
    if (context.fonts) AppFonts::install(window.get(), context.fonts);
    SystemThemed::apply(window.get(), dark, std::nullopt, context.fonts);
    return window;
}

}  // namespace

std::vector<WindowShot> settingsFilesShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false}) {
        const std::string theme = dark ? "-dark" : "-light";
        shots.push_back({"settings-file-controls" + theme, QSize(760, 320),
                         [dark](const WindowShotContext& context) { return controls(context, dark); }});
        shots.push_back({"settings-import-sheet" + theme, QSize(SettingsImportSheet::sheetWidth, 400),
                         [dark](const WindowShotContext& context) { return sheet(context, dark); }});
    }
    return shots;
}

}  // namespace vazadar

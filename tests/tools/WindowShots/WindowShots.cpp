// vazadar-window-shots --out <folder> [window…]: draws each window at its default size on
// the offscreen platform (taller where its content needs more height at that width), in a
// temporary HOME, and writes <window>.png into the folder.
// Without names it draws every window it knows.
#include <QApplication>
#include <QLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/AppFontRegistry.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Render/WindowCapture.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

int usage() {
    std::cerr << "usage: vazadar-window-shots --out <folder> [window…]\n";
    return 2;
}

std::vector<WindowShot> allShots() {
    std::vector<WindowShot> shots = settingsWindowShots();
    for (auto& shot : keypadPageShots()) shots.push_back(std::move(shot));
    for (auto& shot : kitGalleryShots()) shots.push_back(std::move(shot));
    for (auto& shot : settingsFilesShots()) shots.push_back(std::move(shot));
    for (auto& shot : servicesShots()) shots.push_back(std::move(shot));
    for (auto& shot : remotePageShots()) shots.push_back(std::move(shot));
    for (auto& shot : agentsPageShots()) shots.push_back(std::move(shot));
    for (auto& shot : updateHelperShots()) shots.push_back(std::move(shot));
    for (auto& shot : feedbackWindowShots()) shots.push_back(std::move(shot));
    for (auto& shot : acknowledgementsShots()) shots.push_back(std::move(shot));
    return shots;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> out;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc) out = fs::absolute(argv[++i]);
        else if (!argument.empty() && argument[0] == '-') return usage();
        else names.push_back(argument);
    }
    if (!out) return usage();

    // The shipped fonts and symbols are found before HOME moves to the temporary one.
    const auto fontFolders = AppFontRegistry::fontDirectories(ResourceLocations::process());
    KitSymbols::useFolder(KitSymbols::folder());
    testing::TempHome home;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    QApplication application(argc, argv);
    AppFonts fonts;
    fonts.registerBundledFonts(fontFolders, std::nullopt);

    std::error_code error;
    fs::create_directories(*out, error);
    if (error) {
        std::cerr << "vazadar-window-shots: " << out->string() << " could not be created: " << error.message() << "\n";
        return 1;
    }
    const WindowShotContext context{vazadar::testing::fixturesDir() / "ui", home.root(), &fonts};
    const auto shots = allShots();
    int failures = 0;
    int written = 0;
    for (const auto& name : names) {
        bool known = false;
        for (const auto& shot : shots) known = known || shot.name == name || shot.name.rfind(name + "-", 0) == 0;
        if (!known) {
            std::cerr << "vazadar-window-shots: no window is called " << name << "\n";
            ++failures;
        }
    }
    for (const auto& shot : shots) {
        if (!names.empty()) {
            bool wanted = false;
            for (const auto& name : names) wanted = wanted || shot.name == name || shot.name.rfind(name + "-", 0) == 0;
            if (!wanted) continue;
        }
        auto window = shot.build(context);
        const auto file = *out / (shot.name + ".png");
        // A window taller at its width than the default size is drawn whole.
        QSize size = shot.size;
        window->ensurePolished();
        if (auto* layout = window->layout(); layout && layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
        if (auto saved = WindowCapture::savePNG(*window, size, file); !saved) {
            std::cerr << "vazadar-window-shots: " << shot.name << ": " << saved.error() << "\n";
            ++failures;
            continue;
        }
        ++written;
        std::cout << file.string() << "\n";
    }
    std::cout << written << " pictures in " << out->string() << "\n";
    return failures ? 1 : 0;
}

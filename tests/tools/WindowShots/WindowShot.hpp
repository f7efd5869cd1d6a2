#pragma once
// One picture the window-shots tool can take: its file name (without ".png"), the window's
// default size, and how the window is built from the fixtures.
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vazadar {

class AppFonts;

struct WindowShotContext {
    std::filesystem::path fixtures;  // tests/fixtures/ui
    std::filesystem::path home;      // the temporary HOME the tool runs in
    AppFonts* fonts = nullptr;
};

struct WindowShot {
    std::string name;
    QSize size;
    std::function<std::unique_ptr<QWidget>(const WindowShotContext&)> build;
};

// Every window's pictures; each window adds its own list here.
std::vector<WindowShot> settingsWindowShots();
std::vector<WindowShot> kitGalleryShots();
std::vector<WindowShot> keypadPageShots();
std::vector<WindowShot> settingsFilesShots();
std::vector<WindowShot> servicesShots();
std::vector<WindowShot> remotePageShots();
std::vector<WindowShot> agentsPageShots();
std::vector<WindowShot> updateHelperShots();
std::vector<WindowShot> feedbackWindowShots();
std::vector<WindowShot> acknowledgementsShots();

}  // namespace vazadar

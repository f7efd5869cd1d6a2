#pragma once
// The shell's Qt surfaces over the real controller, with a tray host that records what it
// was given.
#include <QCoreApplication>
#include <QIcon>
#include <QRect>

#include <functional>
#include <memory>
#include <string>

#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"
#include "Vazadar/VazadarUI/Shell/TrayBackend.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar::testing {

// The tray host as the status item sees it: what it was given.
class RecordingTray final : public TrayBackend {
public:
    explicit RecordingTray(bool available) : available_(available) {}
    bool available() const override { return available_; }
    void show() override { ++shows; }
    void setIcon(const QIcon& icon) override {
        ++icons;
        lastIcon = icon;
    }
    void setToolTip(const QString& text) override { toolTip = text.toStdString(); }
    QRect geometry() const override { return QRect(900, 0, 22, 22); }
    void setOnActivated(std::function<void()> handler) override { click = std::move(handler); }

    int shows = 0;
    int icons = 0;
    QIcon lastIcon;
    std::string toolTip;
    std::function<void()> click;

private:
    bool available_;
};

struct ShellRig {
    explicit ShellRig(bool trayAvailable = true, AppFonts* fonts = nullptr, ControllerRigOptions options = {})
        : rig(std::move(options)) {
        qtTestApplication();
        rig.make();
        auto recording = std::make_unique<RecordingTray>(trayAvailable);
        tray = recording.get();
        surfaces = std::make_unique<QtShellSurfaces>(rig.controller, std::move(recording), fonts);
    }
    ~ShellRig() {
        surfaces.reset();
        QCoreApplication::processEvents();
    }
    StatusItemController& item() { return surfaces->statusItem(); }

    ControllerRig rig;
    RecordingTray* tray = nullptr;
    std::unique_ptr<QtShellSurfaces> surfaces;
};

}  // namespace vazadar::testing

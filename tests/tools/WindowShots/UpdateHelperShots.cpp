// The update helper's panel while it installs and after the exchange, when it says it restarts.
#include "VazadarUpdateHelper/UpdateHelperWindow.hpp"
#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

std::vector<WindowShot> updateHelperShots() {
    const QSize size(320, 110);
    return {
        {"update-helper-panel", size,
         [](const WindowShotContext&) -> std::unique_ptr<QWidget> {
             return std::make_unique<UpdateHelperWindow>(UpdateProgressCopy::installingHeading("2.4.0"));
         }},
        {"update-helper-restarting", size,
         [](const WindowShotContext&) -> std::unique_ptr<QWidget> {
             auto window = std::make_unique<UpdateHelperWindow>(UpdateProgressCopy::installingHeading("2.4.0"));
             window->showRestartingLabel();
             return window;
         }},
    };
}

}  // namespace vazadar

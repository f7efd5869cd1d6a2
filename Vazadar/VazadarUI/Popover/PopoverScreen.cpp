#include "Vazadar/VazadarUI/Popover/PopoverScreen.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace vazadar::PopoverScreen {

std::optional<double> visibleHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->availableGeometry().height();
}

}  // namespace vazadar::PopoverScreen

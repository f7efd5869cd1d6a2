// vazadar-update-helper: installs a verified release over the installed tree (see
// VazadarUpdates/Helper/UpdateHelperProgram.hpp). Exit status 0, 1 or 2.
#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "VazadarUpdateHelper/UpdateHelperPanel.hpp"
#include "VazadarUpdates/Helper/UpdateHelperProgram.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> entries(argv, argv + argc);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vazadar::UpdateHelperPanel panel;
    return vazadar::UpdateHelperProgram::run(entries, vazadar::UpdateHelperProgram::Environment::standard(panel));
}

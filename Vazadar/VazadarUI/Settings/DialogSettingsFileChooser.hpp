#pragma once
// The settings file chooser of the application: Qt's file dialog, modal to the window that
// asked, showing JSON files only.
#include "Vazadar/VazadarUI/Settings/SettingsFileChooser.hpp"

namespace vazadar {

class DialogSettingsFileChooser final : public SettingsFileChooser {
public:
    void choose(QWidget* window, const Request& request, Done done) override;
};

}  // namespace vazadar

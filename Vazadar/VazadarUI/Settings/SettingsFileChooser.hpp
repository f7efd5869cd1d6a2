#pragma once
// Asks the user for a settings file to save or open. The application shows a file dialog;
// tests answer with a path.
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace vazadar {

class SettingsFileChooser {
public:
    enum class Purpose { save, open };
    struct Request {
        Purpose purpose = Purpose::open;
        QString title;
        QString proposedName;  // save only
    };
    // Called once: the chosen file, or nothing when the user cancelled.
    using Done = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~SettingsFileChooser() = default;
    // Asks over `window` (modal to it) for a JSON file.
    virtual void choose(QWidget* window, const Request& request, Done done) = 0;
};

}  // namespace vazadar

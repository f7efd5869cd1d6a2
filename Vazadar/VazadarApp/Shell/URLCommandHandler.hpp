#pragma once
// Carries out the application's URL commands ("vazadar://on", "vazadar://settings/keypad",
// ...) on the controller and the shell's surfaces. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

class AppController;

class URLCommandHandler {
public:
    // `surfaces` may be empty (before the tray exists); those commands then show nothing.
    URLCommandHandler(std::shared_ptr<AppController> controller, std::function<ShellSurfaces*()> surfaces);

    static const std::set<std::string>& commandNames();

    // True when `url` named a command that was carried out. Logs "url: <command>[/<argument>]"
    // for every URL of our scheme.
    bool handle(const std::string& url, const std::optional<std::filesystem::path>& snapshotFolder = std::nullopt);

    // Whether a keypad in these states can show anything.
    static bool keypadUsable(const TakeoverState& takeover, const TakeoverState& deviceState, bool hasIdentity);

private:
    void takeOver();
    void showMainSurface();

    std::shared_ptr<AppController> controller_;
    std::function<ShellSurfaces*()> surfaces_;
};

}  // namespace vazadar

// The settings window's Remote Hosts page over the real application controller, its hosts
// reached through a stand-in ssh in the temporary home: one connected with a finished Codex
// install, one unreachable, one busy installing, and one whose alias is refused. Dark and light.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/ControllerSettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

namespace fs = std::filesystem;

template <class F>
bool runUntil(F done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Streams: "buildfarm" ends at once with status 255, every other host stays up. Scripts:
// "gpu-box" waits for the release file (5 s at most), every script succeeds.
void writeStandInSSH(const fs::path& folder) {
    const auto release = (folder / "release").string();
    testing::writeFile(folder / "ssh",
              "#!/bin/sh\n"
              "while [ \"$1\" = -o ]; do shift 2; done\n"
              "[ \"$1\" = -T ] && shift\n"
              "[ \"$1\" = -- ] || exit 255\n"
              "shift\n"
              "host=\"$1\"; command=\"$2\"\n"
              "if [ \"$command\" = 'sh -s' ]; then\n"
              "  cat > /dev/null\n"
              "  if [ \"$host\" = gpu-box ]; then\n"
              "    i=0; while [ $i -lt 100 ] && [ ! -e '" + release + "' ]; do sleep 0.05; i=$((i+1)); done\n"
              "  fi\n"
              "  echo 'VAZADAR-PLUGIN-LIST [{\"id\":\"vazadar@vazadar\",\"version\":\"2.0.1\",\"enabled\":true}]'\n"
              "  exit 0\n"
              "fi\n"
              "[ \"$host\" = buildfarm ] && exit 255\n"
              "echo '{}'\n"
              "exec sleep 600\n",
              fs::perms(0755));
}

class LiveRemoteWindow final : public QWidget {
public:
    LiveRemoteWindow(const WindowShotContext& context, bool dark) : folder_(context.home / "stand-in-ssh") {
        fs::create_directories(folder_);
        writeStandInSSH(folder_);
        auto defaults = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
        defaults->set(AppPrefs::onboardingDoneKey, true);
        defaults->set(VazadarSettingsKey::autoTakeOverOnLaunch, false);
        defaults->set(VazadarSettingsKey::remoteHosts,
                      JSON::array({"devbox", "buildfarm", "gpu-box", "-oProxyCommand=touch x"}));
        AppController::Arguments arguments;
        arguments.defaults = defaults;
        arguments.mainQueue = main_;
        arguments.requiresAccount = false;
        AppController::TestConfiguration test;
        test.remoteSSH = folder_ / "ssh";
        arguments.testConfiguration = std::move(test);
        controller_ = AppController::create(std::move(arguments));
        controller_->start();

        auto selection = std::make_shared<SettingsSelection>(true);
        selection->select(SettingsTab::remote, std::nullopt, std::nullopt, controller_->accountAvailable());
        SettingsRoot::Environment env;
        env.controller = controller_;
        env.host = std::make_shared<ControllerSettingsHost>(controller_);
        env.selection = selection;
        env.defaults = defaults;
        env.fonts = context.fonts;
        env.prefersDark = [dark] { return dark; };
        env.scrolls = false;
        env.version = QString::fromStdString(appShortVersion());
        root_ = new SettingsRoot(std::move(env), this);
        if (context.fonts) AppFonts::install(root_, context.fonts);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root_);
        root_->retheme();
    }

    ~LiveRemoteWindow() override {
        delete root_;
        testing::writeFile(folder_ / "release", "");
        runUntil([&] { return controller_->remoteBusy().empty(); });
        controller_->shutdown();
    }

    // Brings each host to the state the picture shows.
    void drive() {
        setAttribute(Qt::WA_DontShowOnScreen);
        show();
        const auto kind = [&](const std::string& host) {
            const auto& states = controller_->remoteStates();
            const auto found = states.find(host);
            return found == states.end() ? RemoteStreamState::Kind::stopped : found->second.kind;
        };
        runUntil([&] {
            return kind("devbox") == RemoteStreamState::Kind::connected &&
                   kind("buildfarm") == RemoteStreamState::Kind::disconnected;
        });
        bool installed = false;
        controller_->installRemoteCodexHooks("devbox", [&] { installed = true; });
        runUntil([&] { return installed; });
        controller_->installRemoteClaudePlugin("gpu-box");
        runUntil([&] { return controller_->remoteBusy().contains("gpu-box"); });
        // The page reads the last publication.
        QCoreApplication::processEvents();
    }

private:
    fs::path folder_;
    std::shared_ptr<QtMainQueue> main_ = std::make_shared<QtMainQueue>();
    std::shared_ptr<AppController> controller_;
    SettingsRoot* root_ = nullptr;
};

}  // namespace

std::vector<WindowShot> remotePageShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false}) {
        shots.push_back({std::string("settings-remote") + (dark ? "-dark" : "-light"), QSize(1040, 820),
                         [dark](const WindowShotContext& context) -> std::unique_ptr<QWidget> {
                             auto window = std::make_unique<LiveRemoteWindow>(context, dark);
                             window->drive();
                             return window;
                         }});
    }
    return shots;
}

}  // namespace vazadar

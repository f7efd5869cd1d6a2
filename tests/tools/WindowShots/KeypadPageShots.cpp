// The settings window's Keypad page over the real application controller driving a simulated
// keypad: four Claude Code sessions posted to the hook server, the keypad taken over, and the
// keypad card showing the live preview, dark and light.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/ControllerSettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

// Runs Qt's loop until `done` holds or 20 seconds passed.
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

// The window and what drives it: the simulated keypad, the controller and the hook posts.
class LiveKeypadWindow final : public QWidget {
public:
    LiveKeypadWindow(const WindowShotContext& context, bool dark) {
        auto defaults = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
        defaults->set(AppPrefs::onboardingDoneKey, true);
        defaults->set(VazadarSettingsKey::autoTakeOverOnLaunch, true);
        sim_ = std::make_shared<KeypadSim>();
        KeypadDevice::Parts parts;
        auto source = std::make_shared<SimHIDSource>(sim_);
        parts.transport = std::make_shared<HIDRawTransport>(source, nullptr);
        parts.usbRecovery = std::make_shared<SimUSBReenumerator>(source, 0, true);
        AppController::Arguments arguments;
        arguments.defaults = defaults;
        arguments.mainQueue = main_;
        arguments.device = KeypadDevice::create(std::move(parts));
        controller_ = AppController::create(std::move(arguments));
        controller_->start();

        auto selection = std::make_shared<SettingsSelection>(true);
        selection->select(SettingsTab::keypad, std::nullopt, std::nullopt, controller_->accountAvailable());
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

    ~LiveKeypadWindow() override {
        delete root_;
        held_.closeNow();
        controller_->shutdown();
        runUntil([&] { return !sim_->connected() || !controller_->device()->state().isSeized(); });
    }

    // Posts the sessions and waits until the keypad shows them in the page's preview.
    void drive() {
        root_->setAttribute(Qt::WA_DontShowOnScreen);
        setAttribute(Qt::WA_DontShowOnScreen);
        show();
        if (!runUntil([&] { return controller_->takeover().isSeized(); })) return;
        const auto token = controller_->prefs().defaults->string(VazadarSettingsKey::hookToken).value_or("");
        const auto socket = controller_->hookSocketPath();
        post(socket, "/h/" + token + "/UserPromptSubmit",
             R"({"session_id":"shot-1","cwd":"/home/you/src/vazadar","prompt":"Tidy the settings page"})");
        post(socket, "/h/" + token + "/PreToolUse",
             R"({"session_id":"shot-2","cwd":"/home/you/src/relay","tool_name":"Bash","tool_input":{"command":"make test"}})");
        post(socket, "/h/" + token + "/Stop", R"({"session_id":"shot-3","cwd":"/home/you/src/site"})");
        // Held until the window goes: the session waits for a decision meanwhile.
        held_ = testing::HookSocketClient::unixSocket(socket);
        held_.write(testing::postRequest(
            "/h/" + token + "/PermissionRequest?wait=1",
            R"({"session_id":"shot-4","cwd":"/home/you/src/docs","tool_name":"Bash","tool_input":{"command":"rm -rf build"}})"));
        if (!runUntil([&] { return controller_->sessions().size() == 4 && controller_->waitingSessionCount() == 1; }))
            return;
        // A few preview frames into the orbs' motion.
        int frames = 0;
        PadImageRef last = controller_->preview();
        const auto observer = controller_->addChangeObserver([&] {
            if (controller_->preview() && controller_->preview() != last) {
                last = controller_->preview();
                ++frames;
            }
        });
        runUntil([&] { return frames >= 20; });
        controller_->removeChangeObserver(observer);
    }

private:
    static void post(const std::string& socket, const std::string& path, const std::string& body) {
        auto client = testing::HookSocketClient::unixSocket(socket);
        client.write(testing::postRequest(path, body));
        client.readToEnd(5);
    }

    std::shared_ptr<QtMainQueue> main_ = std::make_shared<QtMainQueue>();
    std::shared_ptr<KeypadSim> sim_;
    std::shared_ptr<AppController> controller_;
    SettingsRoot* root_ = nullptr;
    testing::HookSocketClient held_;
};

}  // namespace

std::vector<WindowShot> keypadPageShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false}) {
        shots.push_back({std::string("settings-keypad") + (dark ? "-dark" : "-light"), QSize(1040, 820),
                         [dark](const WindowShotContext& context) -> std::unique_ptr<QWidget> {
                             auto window = std::make_unique<LiveKeypadWindow>(context, dark);
                             window->drive();
                             return window;
                         }});
    }
    return shots;
}

}  // namespace vazadar

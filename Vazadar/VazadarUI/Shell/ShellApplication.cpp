#include "Vazadar/VazadarUI/Shell/ShellApplication.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Shell/AppDelegate.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Icons/ProviderAppIcons.hpp"
#include "Vazadar/VazadarUI/Prompts/BackgroundSessionsAlert.hpp"
#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"
#include "Vazadar/VazadarUI/Shell/QtTrayBackend.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarDevice/Keypad/KeypadDeviceFactory.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

namespace {

std::shared_ptr<AppController> makeController(const std::shared_ptr<MainQueue>& main,
                                              const std::shared_ptr<PreferencesStore>& defaults) {
    AppController::Arguments arguments;
    arguments.defaults = defaults;
    arguments.providerIcons = std::make_shared<ProviderAppIcons>();
    arguments.mainQueue = main;
    if (const char* sim = std::getenv("VAZADAR_KEYPAD_SIM"); sim && *sim) {
        std::weak_ptr<PreferencesStore> store = arguments.defaults;
        arguments.device = KeypadDeviceFactory::makeSimulated(sim, [store]() -> std::optional<int64_t> {
            if (auto s = store.lock()) return s->integer(VazadarSettingsKey::targetFPS);
            return std::nullopt;
        });
        AppLog::info(std::string("keypad: the simulator at ") + sim);
    }
    auto controller = AppController::create(std::move(arguments));
    // Without a screen nobody could answer the alert; the question then stays unasked.
    if (QGuiApplication::platformName() != "offscreen")
        controller->setBackgroundSessionsPresenter(BackgroundSessionsAlert::presenter(main));
    return controller;
}

}  // namespace

int ShellApplication::run(int argc, char** argv, const std::vector<std::string>& arguments) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    application.setApplicationName("Vazadar");
    application.setQuitOnLastWindowClosed(false);
    auto main = std::make_shared<QtMainQueue>();
    auto defaults = PreferencesStore::standard();
    // The shipped fonts reach Qt and the render core before the first widget.
    AppFonts fonts(std::make_shared<AppFontRegistry>(), [](const std::string& line) { AppLog::info(line); });
    fonts.registerBundledFonts(AppFontRegistry::fontDirectories(ResourceLocations::process()),
                               defaults->string(AppPrefs::desktopMobileTypefaceKey));

    AppDelegate::Environment environment;
    environment.main = main;
    environment.arguments = arguments;
    environment.instanceDirectory = AppPaths::runtimeDirectory();
    environment.makeController = [main, defaults] { return makeController(main, defaults); };
    environment.makeSurfaces = [&fonts](const std::shared_ptr<AppController>& controller) -> std::unique_ptr<ShellSurfaces> {
        return std::make_unique<QtShellSurfaces>(controller, std::make_unique<QtTrayBackend>(), &fonts);
    };
    environment.terminate = [] { QCoreApplication::quit(); };
    environment.registerSchemeHandler = std::getenv("VAZADAR_NO_URL_HANDLER") == nullptr;
    AppDelegate delegate(std::move(environment));
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&delegate] { delegate.willTerminate(); });
    QTimer::singleShot(0, [&delegate] { delegate.didFinishLaunching(); });
    return application.exec();
}

}  // namespace vazadar

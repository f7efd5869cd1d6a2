#include "Vazadar/VazadarApp/Shell/AppDelegate.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/KeyInput/HotKeyRegistry.hpp"
#include "Vazadar/VazadarApp/Shell/InstanceChannel.hpp"
#include "Vazadar/VazadarApp/Shell/SchemeHandlerRegistration.hpp"
#include "Vazadar/VazadarApp/Shell/URLCommand.hpp"
#include "Vazadar/VazadarApp/Shell/URLCommandHandler.hpp"
#include "Vazadar/VazadarApp/Shell/UpdateAcknowledgement.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarDevice/Keypad/KeypadEmergency.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Net/UnixSocketProbe.hpp"
#include "VazadarPlatform/Process/TerminationSignalWatcher.hpp"
#include "VazadarPlatform/System/LogindMonitor.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/ThreadName.hpp"
#include "VazadarSessions/Tracker/HookSocketPath.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Install/PrevBundleCleaner.hpp"

namespace vazadar {

namespace {

void releaseKeypadAtExit() { (void)KeypadEmergency::releaseNow(); }

// Blocks the main thread until the process ends; returns once it is blocked, or after `limit`.
void parkMainThread(MainQueue& main, double limit) {
    struct Park {
        std::mutex lock;
        std::condition_variable changed;
        bool parked = false;
    };
    auto park = std::make_shared<Park>();
    main.post([park] {
        std::unique_lock guard(park->lock);
        park->parked = true;
        park->changed.notify_all();
        park->changed.wait(guard, [] { return false; });
    });
    std::unique_lock guard(park->lock);
    park->changed.wait_for(guard, std::chrono::duration<double>(limit), [&] { return park->parked; });
}

}  // namespace

AppDelegate::AppDelegate(Environment environment) : environment_(std::move(environment)) {}

AppDelegate::~AppDelegate() {
    *alive_ = false;
    if (preferencesObserver_ && controller_) controller_->prefs().defaults->removeObserver(preferencesObserver_);
    channel_.reset();
    if (background_) background_->stop();
}

std::vector<std::string> AppDelegate::launchURLs(const std::vector<std::string>& arguments) {
    std::vector<std::string> urls;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--update-ack") {
            ++i;
            continue;
        }
        if (URLCommand::isOwnScheme(arguments[i])) urls.push_back(arguments[i]);
    }
    return urls;
}

bool AppDelegate::claimInstance() {
    if (!instanceGate_) {
        auto legacyOwner = environment_.legacyOwner;
        if (!legacyOwner) legacyOwner = [] { return unixSocketServed(HookSocketPath::resolve()); };
        instanceGate_ = std::make_unique<SingleInstanceGate>(environment_.instanceDirectory, std::move(legacyOwner));
    }
    if (instanceGate_->claim()) {
        ownsInstance_ = true;
        return true;
    }
    AppLog::info("passive second instance: " + instanceGate_->failure().value_or("owner exists"));
    return false;
}

void AppDelegate::didFinishLaunching() {
    const auto urls = launchURLs(environment_.arguments);
    if (!claimInstance()) {
        // A second instance hands its URLs, or a reopen, to the owner and ends. It ends even
        // when a later callback could claim the gate: a half-started owner would serve nobody.
        if (auto sent = InstanceChannel::forward(environment_.instanceDirectory, urls); !sent)
            AppLog::info("second instance URL handoff failed: " + sent.error());
        if (!urls.empty()) {
            environment_.terminate();
            return;
        }
        environment_.main->postAfter(passiveExitDelay, [weak = std::weak_ptr<bool>(alive_), this] {
            if (weak.lock() && !launched_) environment_.terminate();
        });
        return;
    }
    launchOwner();
    if (!urls.empty()) openURLs(urls);
}

// Leftovers of earlier updates beside the install, once per start, off the main thread; only
// when this program runs from the install folder.
void AppDelegate::cleanUpdateLeftovers() {
    const auto installed = UpdateChannel::standard().installedAppPath();
    const auto prefix = UpdateSigningIdentity::installPrefix(AppPaths::executable());
    if (!prefix || *prefix != installed) return;
    std::thread([cleaner = PrevBundleCleaner{installed.parent_path(), installed.filename().string(), VazadarVariant::bundleIdentifier()}] {
        setCurrentThreadName("prev-clean");
        cleaner.run();
    }).detach();
}

void AppDelegate::launchOwner() {
    launched_ = true;
    TerminationSignalWatcher::ignoreBrokenPipe();
    installExitHandler();
    if (environment_.handleSignals)
        signals_ = std::make_unique<TerminationSignalWatcher>([main = environment_.main](int signal) {
            handleSignal(signal, *main);
        });
    // The exit record notes a power-off, restart or log-out announced during the run.
    LogindMonitor::Handlers powerOff;
    powerOff.willPowerOff = [] { ExitRecorder::markPowerOff(); };
    powerOffMonitor_ = LogindMonitor::start(std::move(powerOff), {});
    if (!powerOffMonitor_) AppLog::info("power-off: logind is not available; the exit record does not note a power-off");
    cleanUpdateLeftovers();
    // Seam: the what's-new check comes with the updater.

    controller_ = environment_.makeController();
    controller_->start();
    acknowledgeUpdate();
    urlCommands_ = std::make_unique<URLCommandHandler>(controller_, [this] { return surfaces_.get(); });

    auto channel = InstanceChannel::listen(
        environment_.instanceDirectory, *environment_.main,
        {.openURLs = [weak = std::weak_ptr<bool>(alive_), this](std::vector<std::string> urls) {
             if (weak.lock()) openURLs(urls);
         },
         .reopen = [weak = std::weak_ptr<bool>(alive_), this] {
             if (weak.lock()) shouldHandleReopen();
         }});
    if (channel) channel_ = std::move(*channel);
    else AppLog::info("instance channel: " + channel.error());

    if (environment_.makeSurfaces) surfaces_ = environment_.makeSurfaces(controller_);
    registerHotKeys();
    preferencesObserver_ = controller_->prefs().defaults->addObserver(
        [main = environment_.main, weak = std::weak_ptr<bool>(alive_), this](const std::string& key) {
            const bool hotKeySetting = key == AppPrefs::toggleHotKeyKey || key == AppPrefs::menuHotKeyKey;
            main->post([weak, this, hotKeySetting] {
                if (!weak.lock()) return;
                // Every change registers them again (one taken by another client may be free
                // now), unless there is no display to register them on.
                if (hotKeySetting || (hotKeys_ && hotKeys_->isListening())) registerHotKeys();
                if (surfaces_) surfaces_->refresh();
            });
        });
    if (!controller_->onboardingDone() && surfaces_) surfaces_->showOnboarding();

    if (environment_.registerSchemeHandler) {
        background_ = std::make_unique<SerialQueue>("com.vazadar.app.scheme-handler");
        background_->async([] {
            if (auto registered = SchemeHandlerRegistration::forCurrentUser().ensure(); !registered)
                AppLog::info("url handler: " + registered.error());
        });
    }
}

void AppDelegate::acknowledgeUpdate() {
    auto path = UpdateAcknowledgement::requested(environment_.arguments);
    if (!path) return;
    if (!UpdateAcknowledgement::write(*path, UpdateAcknowledgement::updatesFolder()))
        AppLog::info("update-ack: refused or failed for " + path->string());
    // Seams: AppController.refreshLivePermissions and reportUpdateRelaunch come with the updater.
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
    if (!claimInstance()) {
        if (auto sent = InstanceChannel::forward(environment_.instanceDirectory, urls); !sent)
            AppLog::info("second instance URL handoff failed: " + sent.error());
        environment_.terminate();
        return;
    }
    if (!urlCommands_) return;
    for (const auto& url : urls) urlCommands_->handle(url);
}

bool AppDelegate::shouldHandleReopen() {
    if (!claimInstance()) {
        environment_.terminate();
        return false;
    }
    // Seam: the notification click router's 0.3 s debounce comes with the updater.
    if (surfaces_) surfaces_->showPopover();
    return true;
}

void AppDelegate::willTerminate() {
    if (!ownsInstance_ || !controller_) return;
    channel_.reset();
    controller_->shutdown();
}

void AppDelegate::registerHotKeys() {
    if (!controller_) return;
    const auto& store = *controller_->prefs().defaults;
    if (!hotKeys_) {
        auto keys = environment_.connectHotKeys ? environment_.connectHotKeys() : X11HotKeys::connect();
        hotKeys_ = std::make_unique<HotKeyRegistry>(*environment_.main, std::move(keys));
        hotKeys_->setHandler(HotKeyRegistry::toggleID, [weak = std::weak_ptr<bool>(alive_), this] {
            if (!weak.lock() || !controller_) return;
            controller_->recordUIEvent(UICounter::hotkeyToggle);
            controller_->toggleTakeover();
        });
        hotKeys_->setHandler(HotKeyRegistry::menuID, [weak = std::weak_ptr<bool>(alive_), this] {
            if (!weak.lock()) return;
            if (controller_) controller_->recordUIEvent(UICounter::hotkeyMenu);
            if (surfaces_) surfaces_->showPopover();
        });
    }
    hotKeys_->apply(store.boolean(AppPrefs::toggleHotKeyKey).value_or(true),
                    store.boolean(AppPrefs::menuHotKeyKey).value_or(true));
}

void AppDelegate::installExitHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(releaseKeypadAtExit);
        std::at_quick_exit(releaseKeypadAtExit);
    });
}

void AppDelegate::handleSignal(int signal, MainQueue& main) {
    ExitRecorder::markTerminationSignal(signal);
    AppLog::info("signal " + std::to_string(signal) + ": releasing the keypad");
    parkMainThread(main, parkMainLimit);
    const bool released = KeypadEmergency::releaseNow();
    AppLog::info("signal " + std::to_string(signal) + ": " + (released ? "released" : "release incomplete") +
                 ", exiting");
    // Never exit() here: Qt runs on the main thread and static destructors would race it.
    std::quick_exit(released ? 0 : 1);
}

}  // namespace vazadar

#pragma once
// The application's life in a normal launch: decides whether this process is the one
// instance, starts the application in the owner, hands a second instance's URLs to the owner
// and ends the second instance, makes sure the keypad is handed back however the process
// ends, and keeps the hot keys in step with the settings. Main thread only, except the
// signal handler.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "Vazadar/VazadarApp/Shell/SingleInstanceGate.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/X11/X11HotKeys.hpp"

namespace vazadar {

class AppController;
class HotKeyRegistry;
class InstanceChannel;
class LogindMonitor;
class SerialQueue;
class TerminationSignalWatcher;
class URLCommandHandler;

class AppDelegate {
public:
    // A passive instance without URLs ends this long after launching.
    static constexpr double passiveExitDelay = 0.25;

    struct Environment {
        std::shared_ptr<MainQueue> main;
        std::vector<std::string> arguments;
        // Where owner.lock and open.sock live.
        std::filesystem::path instanceDirectory;
        // True while another process serves the hook socket; none: probe the hook socket.
        SingleInstanceGate::LegacyOwnerTest legacyOwner;
        std::function<std::shared_ptr<AppController>()> makeController;
        // The tray icon, popover, overlay and windows; none in a build without them.
        std::function<std::unique_ptr<ShellSurfaces>(const std::shared_ptr<AppController>&)> makeSurfaces;
        // Ends the event loop (the application then runs willTerminate).
        std::function<void()> terminate;
        // None: X11 on $DISPLAY.
        std::function<std::expected<std::unique_ptr<X11HotKeys>, int32_t>()> connectHotKeys;
        // Writes the URL handler entry and runs xdg-mime in the background.
        bool registerSchemeHandler = true;
        // Whether signals end the process (the shipped application); tests leave them alone.
        bool handleSignals = true;
    };

    explicit AppDelegate(Environment environment);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch sequence.
    void didFinishLaunching();
    // URL commands in the owner; a passive instance forwards them and ends at once.
    void openURLs(const std::vector<std::string>& urls);
    // In the owner only: the controller's shutdown (the keypad is handed back).
    void willTerminate();
    // A reopen request: the popover; a passive instance ends. True when this instance owns.
    bool shouldHandleReopen();

    bool claimInstance();
    void registerHotKeys();
    bool ownsInstance() const { return ownsInstance_; }
    bool launched() const { return launched_; }
    const std::shared_ptr<AppController>& controller() const { return controller_; }
    ShellSurfaces* surfaces() const { return surfaces_.get(); }

    // The URLs of our scheme among the arguments, the value of --update-ack excepted.
    static std::vector<std::string> launchURLs(const std::vector<std::string>& arguments);
    // The main thread is parked for at most this long before a signal releases the keypad.
    static constexpr double parkMainLimit = 2.0;
    // The signal handler: notes the signal in the exit record, parks the main thread (so the
    // controller cannot take the keypad again behind the release), releases the keypad and
    // ends the process (0 released, else 1).
    [[noreturn]] static void handleSignal(int signal, MainQueue& main);
    // Registers the exit handler that hands the keypad back (atexit and at_quick_exit).
    static void installExitHandler();

private:
    void launchOwner();
    static void cleanUpdateLeftovers();
    void acknowledgeUpdate();

    Environment environment_;
    std::unique_ptr<SingleInstanceGate> instanceGate_;
    bool ownsInstance_ = false;
    bool launched_ = false;
    std::shared_ptr<AppController> controller_;
    std::unique_ptr<ShellSurfaces> surfaces_;
    std::unique_ptr<URLCommandHandler> urlCommands_;
    std::unique_ptr<InstanceChannel> channel_;
    std::unique_ptr<TerminationSignalWatcher> signals_;
    std::unique_ptr<LogindMonitor> powerOffMonitor_;
    std::unique_ptr<HotKeyRegistry> hotKeys_;
    std::unique_ptr<SerialQueue> background_;
    uint64_t preferencesObserver_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar

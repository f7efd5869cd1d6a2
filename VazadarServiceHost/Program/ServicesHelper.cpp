#include "VazadarServiceHost/Program/ServicesHelper.hpp"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/TerminationSignalWatcher.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Dispatch/CoreDrainDelegate.hpp"
#include "VazadarServiceHost/Dispatch/HostFollowUps.hpp"
#include "VazadarServiceHost/Index/IndexDriver.hpp"
#include "VazadarServiceHost/Program/ServicesHelperArguments.hpp"
#include "VazadarServiceHost/Program/ServicesInstallLayout.hpp"
#include "VazadarServiceHost/Runtime/CoreBundle.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Server/CallParker.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "VazadarServiceHost/Server/ServicesServer.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"
#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"

namespace vazadar::ServicesHelper {

namespace fs = std::filesystem;

namespace {

constexpr double indexTimerSeconds = 600;
constexpr double sweepSeconds = 60;

void logLine(const std::string& message) { CurrentProcess::writeStandardError("vazadar-services: " + message + "\n"); }

std::string label(const char* suffix) { return std::string(kApplicationIdentifierPrefix) + suffix; }

// Calls a core function whose result and failure do not matter.
void callIgnoring(CoreRuntime& runtime, const std::string& name, const std::string& arguments) {
    (void)runtime.callSynchronized(name, arguments);
}

// Everything start-up builds; it lives until the process ends.
struct Helper {
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<RegistrationStore> registrations;
    std::shared_ptr<CoreDispatcher> dispatcher;
    std::shared_ptr<IndexDriver> index;
    std::shared_ptr<SpawnDispatchLauncher> spawnDriver;
    std::shared_ptr<ServicesServer> server;
    std::unique_ptr<SerialQueue> indexTimerQueue;
    std::unique_ptr<SerialQueue> sweepQueue;
    std::shared_ptr<QueueTimer> indexTimer;
    std::shared_ptr<QueueTimer> sweepTimer;
    std::unique_ptr<SerialQueue> drainQueue;
    std::unique_ptr<TerminationSignalWatcher> signals;
    // The server as the drain sees it: set once it listens.
    std::mutex drainMutex;
    std::shared_ptr<ServicesServer> serverToDrain;

    // Stops accepting first (the socket goes, so a replacement helper can bind), then ends the
    // live runs and lets the core drain, bounded, then exits. A signal during start-up, before
    // the server listens, has nothing to drain.
    [[noreturn]] void drainAndExit() {
        logLine("signal received: draining before exit");
        std::shared_ptr<ServicesServer> listening;
        {
            std::lock_guard lock(drainMutex);
            listening = serverToDrain;
        }
        if (listening) listening->drainForUpdate();
        CurrentProcess::exitNow(0);
    }
};

}  // namespace

int run(const std::vector<std::string>& arguments) {
    const ServicesHelperArguments options = ServicesHelperArguments::parse(arguments);
    const fs::path executable = AppPaths::executable();
    const std::string productVersion = ServicesInstallLayout::productVersion(executable);
    if (options.version) {
        CurrentProcess::writeStandardOutput("vazadar-services " + productVersion + " protocol " + std::to_string(protocolVersion) +
                                            "\n");
        return 0;
    }
    // One closed client must not end the helper.
    TerminationSignalWatcher::ignoreBrokenPipe();
    // Orphans of a spawn run come back to us, so the run's whole tree stays ours to end.
    if (!ChildSpawn::becomeChildSubreaper()) logLine("cannot become a child subreaper: spawn runs are tracked by their process groups only");

    fs::path services;
    if (options.servicesDirectory) {
        services = fs::absolute(*options.servicesDirectory);
    } else if (auto folder = AppPaths::servicesDirectory()) {
        services = *folder;
    } else {
        logLine("cannot locate the Application Support directory");
        return 1;
    }
    if (auto made = openOwnedFolderPath(services, 0700); !made) {
        logLine("cannot create " + services.string() + ": " + std::error_code(made.error(), std::generic_category()).message());
        return 73;
    }

    // SIGTERM and SIGINT drain from here on; SIGHUP keeps its default action.
    Helper helper;
    helper.drainQueue = std::make_unique<SerialQueue>(label(".services.signal"));
    helper.signals = std::make_unique<TerminationSignalWatcher>(
        [&helper](int) { helper.drainQueue->async([&helper] { helper.drainAndExit(); }); }, false);

    helper.indexTimerQueue = std::make_unique<SerialQueue>(label(".services.index-timer"));
    auto script = CoreBundle::locate();
    if (!script) {
        logLine(script.error().description());
        return 74;
    }
    auto runtime = CoreRuntime::create(*script, services / "vazadar.db", services / "memory-index.db");
    if (!runtime) {
        logLine(CoreRuntime::describe(runtime.error()));
        return 74;
    }
    helper.runtime = std::move(*runtime);
    auto store = RegistrationStore::open(services / "registrations");
    if (!store) {
        logLine(store.error().description());
        return 74;
    }
    helper.registrations = std::make_shared<RegistrationStore>(std::move(*store));

    const fs::path realHome = AppPaths::home();
    const std::string homeDirectory = options.homeDirectory.value_or(realHome.string());
    helper.dispatcher = std::make_shared<CoreDispatcher>(helper.runtime, helper.registrations, homeDirectory, productVersion, logLine);
    HostFollowUps::install(*helper.dispatcher, helper.registrations);
    (void)helper.dispatcher->applyConfig();
    helper.dispatcher->setRunRoot(SpawnLauncher::runsRoot(services, realHome, SpawnLauncher::userCacheDirectory()));

    helper.index = IndexDriver::create(helper.runtime, {.log = logLine});
    helper.dispatcher->setOnIndexWork([index = helper.index] { index->kick(); });
    helper.index->kick();
    helper.indexTimer = helper.indexTimerQueue->repeating(indexTimerSeconds, [index = helper.index] { index->kick(); });

    // No spawn driver is built into this helper yet; the core still reconciles its runs.
    callIgnoring(*helper.runtime, "service.spawnSupervisor", R"(["reconcile",{}])");

    // A relative services folder keeps a relative socket path, within the address limit.
    std::string socketPath = (services / "vazadar.sock").string();
    if (options.servicesDirectory && !options.servicesDirectory->starts_with("/"))
        socketPath = (fs::path(*options.servicesDirectory) / "vazadar.sock").string();

    ServicesServer::Settings settings;
    settings.socketPath = socketPath;
    settings.registrations = helper.registrations;
    settings.productVersion = productVersion;
    settings.protocolVersion = protocolVersion;
    settings.dispatcher = helper.dispatcher;
    settings.drainDelegate = std::make_shared<CoreDrainDelegate>(helper.runtime, helper.dispatcher->spawnDriver());
    settings.drainTimeoutMs = ServicesServer::defaultDrainTimeoutMs;
    settings.parker = CallParker::create();
    settings.queue = std::make_shared<SerialQueue>(label(".services"));
    auto server = ServicesServer::create(std::move(settings));
    if (!server) {
        logLine(server.error().description());
        return 74;
    }
    helper.server = std::move(*server);
    {
        std::lock_guard lock(helper.drainMutex);
        helper.serverToDrain = helper.server;
    }
    if (auto prefix = ServicesInstallLayout::prefix(executable))
        helper.server->setNativePeerCheck(ServicesInstallLayout::nativePeerCheck(*prefix));

    if (auto native = helper.registrations->nativeRegistration(); !native)
        logLine("cannot create the native registration: " + native.error().description());

    helper.sweepQueue = std::make_unique<SerialQueue>(label(".services.sweep"));
    helper.sweepTimer = helper.sweepQueue->repeating(sweepSeconds, [runtime = helper.runtime] {
        callIgnoring(*runtime, "service.spawnSupervisor", R"(["sweep",{}])");
    });

    logLine("listening on " + helper.server->socketPath() + " (version " + productVersion + ", protocol " +
            std::to_string(protocolVersion) + ")");

    // Everything runs on the queues from here on; a signal ends the process.
    std::mutex idle;
    std::condition_variable never;
    std::unique_lock lock(idle);
    while (true) never.wait(lock);
}

}  // namespace vazadar::ServicesHelper

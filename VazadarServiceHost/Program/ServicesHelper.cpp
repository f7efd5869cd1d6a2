#include "VazadarServiceHost/Program/ServicesHelper.hpp"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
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
    std::unique_ptr<TerminationSignalWatcher> signals;
    std::unique_ptr<SerialQueue> drainQueue;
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

    Helper helper;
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
    helper.dispatcher->setRunRoot(SpawnLauncher::runRoot(services, realHome, SpawnLauncher::userCacheDirectory()));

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

    // The drain: stop accepting first (the socket goes, so a replacement helper can bind),
    // then end the live runs and let the core drain, bounded, then exit.
    helper.drainQueue = std::make_unique<SerialQueue>(label(".services.signal"));
    std::mutex mutex;
    std::condition_variable drained;
    bool done = false;
    helper.signals = std::make_unique<TerminationSignalWatcher>(
        [&](int) {
            helper.drainQueue->async([&] {
                logLine("signal received: draining before exit");
                helper.server->drainForUpdate();
                std::lock_guard lock(mutex);
                done = true;
                drained.notify_all();
            });
        },
        false);

    std::unique_lock lock(mutex);
    drained.wait(lock, [&] { return done; });
    CurrentProcess::exitNow(0);
}

}  // namespace vazadar::ServicesHelper

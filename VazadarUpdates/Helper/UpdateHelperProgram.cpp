#include "VazadarUpdates/Helper/UpdateHelperProgram.hpp"


#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/ProcessLiveness.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"
#include "VazadarUpdates/Handoff/UpdateAcknowledgementWaits.hpp"
#include "VazadarUpdates/Handoff/UpdateHandoffArguments.hpp"
#include "VazadarUpdates/Helper/UpdateHelperSurface.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Install/UpdateInstaller.hpp"
#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"
#include "VazadarUpdates/Process/UpdateProcess.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::unexpected<UpdateFailure> refuse(std::string text) { return std::unexpected(UpdateFailure(UpdateError::invalid(std::move(text)))); }

std::expected<void, UpdateFailure> spawnDetached(const fs::path& executable, const std::vector<std::string>& arguments) {
    auto pid = ChildSpawn::spawn(executable, arguments, std::nullopt, -1, -1, -1);
    if (!pid) return refuse(executable.filename().string() + " failed to start (errno " + std::to_string(pid.error()) + ")");
    return {};
}

}  // namespace

UpdateHelperProgram::Environment UpdateHelperProgram::Environment::standard(UpdateHelperSurface& surface) {
    Environment environment;
    environment.surface = &surface;
    environment.installedAppPath = UpdateChannel::standard().installedAppPath();
    // Taken at start, on the first look: a reused process id is never mistaken for the application.
    environment.isRunning = [liveness = std::shared_ptr<ProcessLiveness>()](int32_t pid) mutable {
        if (!liveness) liveness = std::make_shared<ProcessLiveness>(pid);
        return liveness->isRunning();
    };
    environment.relaunch = [](const fs::path& installed, const fs::path& acknowledgement) {
        return spawnDetached(installed / "bin" / "vazadar", {"--update-ack", acknowledgement.string()});
    };
    environment.openDownloadPage = [] { (void)spawnDetached("/usr/bin/xdg-open", {"https://" + UpdateService::downloadPage()}); };
    return environment;
}

int UpdateHelperProgram::run(const std::vector<std::string>& entries, const Environment& env) {
    const auto handoff = UpdateHandoffArguments::parse(entries);
    if (!handoff) {
        AppLog::log("update: helper refused because handoff arguments are invalid");
        return 2;
    }
    const UpdateWorkspace workspace{handoff->cacheFolder()};
    const std::string bundleName = UpdateChannel::standard().appBundleName;
    AppLog::log("update: helper install started");
    env.surface->showPanel(UpdateProgressCopy::installingHeading(handoff->version));
    env.surface->pump(0.05);

    std::optional<fs::path> rollback;
    auto install = [&]() -> std::expected<void, UpdateFailure> {
        if (!handoff->pathsAreValid(env.installedAppPath)) return refuse("Invalid updater handoff paths");
        if (auto valid = workspace.validateRoot(); !valid) return valid;
        if (auto valid = workspace.validateSnapshot(handoff->snapshot); !valid) return valid;
        const bool released = UpdateQuitAcknowledgement::wait(
            env.quitAttempts, [&] { return env.isRunning(handoff->applicationPID); },
            [&] { return UpdateQuitAcknowledgement::isValid(handoff->quitAcknowledgement, handoff->applicationPID); },
            [&] { env.surface->pump(env.pumpSeconds); });
        if (!released) return refuse("Vazadar did not release the keypad and quit; installation cancelled");
        auto identity = UpdateSigningIdentity::requirement(handoff->installed);
        if (!identity) return std::unexpected(identity.error());
        if (*identity != handoff->identity) return std::unexpected(UpdateError::of(UpdateError::Kind::unstableIdentity));
        if (auto mounted = workspace.verifyMount(handoff->mountPoint, handoff->candidate, bundleName); !mounted) return mounted;
        auto capacity = workspace.availableCapacity(handoff->installed.parent_path());
        if (!capacity) return std::unexpected(capacity.error());
        if (auto space = workspace.checkStagingSpace(handoff->candidate, *capacity); !space) return space;
        if (auto candidate = UpdateInstaller::verifyCandidate(handoff->candidate, handoff->version, handoff->identity); !candidate)
            return candidate;

        const auto installer = UpdateInstaller::standard(handoff->version, handoff->identity);
        auto afterSwap = [&](const fs::path& installed) -> std::expected<void, UpdateFailure> {
            if (!UpdateWorkspace::detach(handoff->mountPoint)) return refuse("Cannot detach installer volume; previous app restored");
            (void)workspace.removeSnapshot(handoff->snapshot);
            env.surface->showRestartingLabel();
            return env.relaunch(installed, handoff->launchAcknowledgement);
        };
        std::optional<std::expected<fs::path, UpdateFailure>> outcome;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            outcome = installer.replace(handoff->candidate, handoff->installed, workspace.root, bundleName, afterSwap);
            done = true;
        });
        while (!done) env.surface->pump(0.05);
        worker.join();
        if (!*outcome) return std::unexpected(outcome->error());
        rollback = **outcome;
        const bool acknowledged = UpdateLaunchAcknowledgement::wait(
            env.launchAttempts, [&] { return fs::exists(handoff->launchAcknowledgement); }, [&] { env.surface->pump(env.pumpSeconds); });
        if (!acknowledged)
            return refuse("Updated app did not acknowledge launch. Previous app retained at " + rollback->string() +
                          ". Open the app manually or restore that bundle.");
        return {};
    };

    if (auto installed = install(); !installed) {
        env.surface->hidePanel();
        const std::string text = UpdateFailure::describeStatusFailure(installed.error());
        AppLog::log("update: install failed because " + text);
        if (UpdateWorkspace::detach(handoff->mountPoint)) (void)workspace.removeSnapshot(handoff->snapshot);
        (void)writeFileAtomically(workspace.root.parent_path() / "failure.txt", "Update failed: " + text);
        env.openDownloadPage();
        env.surface->showFailureAlert(std::string(alertTitle),
                                      text + "\nUse the download page to update manually. Your previous bundle has been retained.");
        return 1;
    }
    env.surface->hidePanel();
    std::error_code ignored;
    fs::remove(handoff->launchAcknowledgement, ignored);
    fs::remove(handoff->quitAcknowledgement, ignored);
    UpdateInstaller::removeRollbackCopy(*rollback);
    if (handoff->helper.parent_path() == workspace.root && handoff->helper.filename().string().starts_with("helper-")) fs::remove(handoff->helper, ignored);
    AppLog::log("update: install finished; replacement app acknowledged launch");
    return 0;
}

}  // namespace vazadar

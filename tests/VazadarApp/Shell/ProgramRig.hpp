#pragma once
// A temporary home, a simulated keypad, and runs of the vazadar program in them (the build's
// program, or another copy such as an installed one).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarDevice/Sim/KeypadSimControl.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

using ProgramOutput = std::expected<ProcessOutput, ProcessRunnerError>;

class ProgramRig {
public:
    explicit ProgramRig(bool onboarded = true, std::filesystem::path program = vazadarProgram()) : program_(std::move(program)) {
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
        environment_ = {
            {"HOME", root_.string()},
            {"XDG_RUNTIME_DIR", (root_ / "run").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_DATA_HOME", (root_ / "data").string()},
            {"XDG_STATE_HOME", (root_ / "state").string()},
            {"XDG_CACHE_HOME", (root_ / "cache").string()},
            {"PATH", (root_ / "bin").string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"VAZADAR_NO_URL_HANDLER", "1"},
            {"VAZADAR_KEYPAD_SIM", simSocket().string()},
        };
        PreferencesStore store(root_ / "config" / "Vazadar" / "preferences.json");
        store.set(AppPrefs::onboardingDoneKey, onboarded);
        store.set(VazadarSettingsKey::autoTakeOverOnLaunch, false);
    }
    ~ProgramRig() { stopOwner(); }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path instanceFolder() const { return root_ / "run" / "vazadar"; }
    std::filesystem::path simSocket() const { return root_ / "run" / "k.sock"; }
    std::map<std::string, std::string>& environment() { return environment_; }

    void startSimulator() {
        const std::string simulator = keypadSimProgram().string();
        sim_ = std::make_unique<ChildProcess>(simulator, std::vector<std::string>{simulator, "--socket", simSocket().string()},
                                              std::vector<std::string>{});
        ASSERT_TRUE(waitFor([&] { return simStatus().has_value(); }));
    }
    std::optional<std::string> simStatus() {
        auto answer = KeypadSimControl::request(simSocket().string() + ".control", "status");
        if (!answer) return std::nullopt;
        return *answer;
    }
    std::optional<std::string> sim(const std::string& request) {
        auto answer = KeypadSimControl::request(simSocket().string() + ".control", request);
        if (!answer) return std::nullopt;
        return *answer;
    }
    bool simShows(const std::string& part) {
        return waitFor([&] { return simStatus().value_or("").find(part) != std::string::npos; });
    }

    ProcessRunRequest request(std::vector<std::string> arguments, double timeout = neverTimesOut) const {
        ProcessRunRequest request;
        request.executable = program_;
        request.arguments = std::move(arguments);
        request.environment = environment_;
        request.timeout = timeout;
        return request;
    }
    ProgramOutput run(std::vector<std::string> arguments) const { return ProcessRunner::runBlocking(request(std::move(arguments))); }

    // The owning instance in the background; ready once it listens for second instances (the
    // controller has started by then).
    // Its log goes to a file the test reads while it runs.
    void startOwner(std::vector<std::string> arguments = {}) {
        auto owner = request({}, 120);
        owner.executable = "/bin/sh";
        owner.arguments = {"-c", "exec \"$0\" \"$@\" 2>>\"$VAZADAR_TEST_LOG\"", program_.string()};
        owner.arguments.insert(owner.arguments.end(), arguments.begin(), arguments.end());
        (*owner.environment)["VAZADAR_TEST_LOG"] = ownerLogFile().string();
        owner.shouldCancel = [flag = terminate_] { return flag->load(); };
        owner.terminateGrace = 20;
        owner_ = ProcessRunner::run(std::move(owner));
        const bool ready = waitFor([&] { return std::filesystem::exists(instanceFolder() / "open.sock"); });
        if (!ready) {
            auto output = stopOwner();
            FAIL() << "the owner did not start: " << ownerLog();
        }
    }
    std::filesystem::path ownerLogFile() const { return root_ / "owner.log"; }
    std::string ownerLog() const { return std::filesystem::exists(ownerLogFile()) ? readFile(ownerLogFile()) : std::string(); }
    bool ownerLogged(const std::string& text) const {
        return waitFor([&] { return ownerLog().find(text) != std::string::npos; });
    }
    // SIGTERM to the owner; its exit status once it ended.
    ProgramOutput stopOwner() {
        if (!owner_.valid()) return std::unexpected(ProcessRunnerError{});
        terminate_->store(true);
        return owner_.get();
    }

private:
    std::filesystem::path program_;
    TempFolder folder_{"vzp"};
    std::filesystem::path root_ = folder_.path();
    std::map<std::string, std::string> environment_;
    std::unique_ptr<ChildProcess> sim_;
    std::shared_ptr<std::atomic<bool>> terminate_ = std::make_shared<std::atomic<bool>>(false);
    std::future<ProgramOutput> owner_;
};


}  // namespace vazadar::testing

#pragma once
// The real vazadar-services for a test: a temporary HOME (so the application's services
// folder lies inside it), the built program and the joined core script copied into a
// temporary install (<prefix>/libexec/vazadar, <prefix>/share/vazadar; no bin/vazadar, so any
// local process may present the native registration), and the helper started from there.
// Only in test programs given the services program and the core script.
#include <atomic>
#include <expected>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempHome.hpp"

namespace vazadar::testing {

class ServicesHelperFixture {
public:
    ServicesHelperFixture();
    ~ServicesHelperFixture();
    ServicesHelperFixture(const ServicesHelperFixture&) = delete;
    ServicesHelperFixture& operator=(const ServicesHelperFixture&) = delete;

    // Starts the helper and waits until it listens and the native registration is written;
    // false when it did not.
    bool start();
    // SIGTERM to the helper this fixture started, then its exit.
    void stop();
    // SIGTERM to whatever helper answers on the socket (one another part of the test
    // started), and waits until it is gone; false when it would not go.
    bool stopAnswering();

    const std::filesystem::path& home() const { return home_.root(); }
    std::filesystem::path prefix() const { return home_.root() / "p"; }
    std::filesystem::path helperExecutable() const { return prefix() / "libexec" / "vazadar" / "vazadar-services"; }
    std::filesystem::path servicesDirectory() const;
    std::filesystem::path socketPath() const { return servicesDirectory() / "vazadar.sock"; }
    TempHome& tempHome() { return home_; }
    // The helper's standard error, once stopped.
    std::string log() const { return log_; }

private:
    TempHome home_;
    std::shared_ptr<std::atomic<bool>> terminate_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::future<std::expected<ProcessOutput, ProcessRunnerError>>> helper_;
    std::string log_;
};

}  // namespace vazadar::testing

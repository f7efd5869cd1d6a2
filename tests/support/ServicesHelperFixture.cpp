#include "tests/support/ServicesHelperFixture.hpp"

#include <csignal>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Net/BlockingUnixSocket.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

namespace fs = std::filesystem;

namespace {

bool hasNativeRegistration(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "registrations", error)) {
        if (entry.path().extension() == ".json") return true;
    }
    return false;
}

}  // namespace

ServicesHelperFixture::ServicesHelperFixture() {
    fs::create_directories(prefix() / "libexec" / "vazadar");
    fs::create_directories(prefix() / "share" / "vazadar");
    fs::copy_file(servicesProgram(), helperExecutable());
    fs::copy_file(coreScript(), prefix() / "share" / "vazadar" / "vazadar-core.js");
}

ServicesHelperFixture::~ServicesHelperFixture() {
    stop();
    stopAnswering();
}

fs::path ServicesHelperFixture::servicesDirectory() const { return *AppPaths::servicesDirectory(); }

bool ServicesHelperFixture::start() {
    ProcessRunRequest request;
    request.executable = helperExecutable();
    request.timeout = 3600;
    request.terminateGrace = 30;
    request.shouldCancel = [flag = terminate_] { return flag->load(); };
    terminate_->store(false);
    helper_ = ProcessRunner::run(std::move(request));
    return waitFor([&] {
        return BlockingUnixSocket::connect(socketPath().string()).has_value() && hasNativeRegistration(servicesDirectory());
    });
}

void ServicesHelperFixture::stop() {
    if (!helper_) return;
    terminate_->store(true);
    auto output = helper_->get();
    helper_.reset();
    if (output) log_ = output->stderr;
}

bool ServicesHelperFixture::stopAnswering() {
    auto connected = BlockingUnixSocket::connect(socketPath().string());
    if (!connected) return true;
    auto pid = connected->peerProcessID();
    connected->close();
    if (!pid) return false;
    signalProcess(*pid, SIGTERM);
    // A helper another part of the test launched is our child: collect it once it ends.
    return waitFor([&] {
        ChildSpawn::reapIfEnded(*pid);
        return !processExists(*pid);
    });
}

}  // namespace vazadar::testing

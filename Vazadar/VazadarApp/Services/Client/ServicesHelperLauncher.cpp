#include "Vazadar/VazadarApp/Services/Client/ServicesHelperLauncher.hpp"

#include <csignal>
#include <array>
#include <chrono>
#include <thread>

#include "Vazadar/VazadarApp/Services/Client/ServicesRegistration.hpp"
#include "Vazadar/VazadarApp/Services/Client/UnixSocketServicesTransport.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Net/BlockingUnixSocket.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/OwnLiveProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view placeholder = "@APP_BUNDLE_PATH@";
constexpr double startTimeSlack = 1;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

}  // namespace

ServicesHelperLauncher::ServicesHelperLauncher(fs::path installPrefix, fs::path servicesDirectory,
                                               std::string productVersion, Timing timing)
    : prefix_(std::move(installPrefix)), servicesDirectory_(std::move(servicesDirectory)),
      productVersion_(std::move(productVersion)), timing_(timing),
      queue_(std::make_unique<SerialQueue>("com.vazadar.services-launcher")) {}

// Jobs already queued finish first: they use the launcher.
ServicesHelperLauncher::~ServicesHelperLauncher() {
    queue_->sync([] {});
    queue_.reset();
}

fs::path ServicesHelperLauncher::helperExecutable() const { return prefix_ / "libexec" / "vazadar" / "vazadar-services"; }
fs::path ServicesHelperLauncher::mcpExecutable() const { return prefix_ / "libexec" / "vazadar" / "vazadar-mcp"; }
fs::path ServicesHelperLauncher::launcherTemplate() const { return prefix_ / "share" / "vazadar" / "vazadar-mcp-launcher.sh"; }
fs::path ServicesHelperLauncher::socketPath() const { return servicesDirectory_ / "vazadar.sock"; }
fs::path ServicesHelperLauncher::installedLauncher() const {
    return servicesDirectory_.parent_path() / "bin" / "vazadar-mcp";
}

void ServicesHelperLauncher::ensureRunning(std::function<void(std::string)> completion) {
    queue_->async([this, completion = std::move(completion)] {
        std::string message = checkAndStart();
        installMCPLauncher();
        if (completion) completion(std::move(message));
    });
}

std::string ServicesHelperLauncher::checkAndStart() {
    VAZADAR_DCHECK_ON(*queue_);
    const fs::path helper = helperExecutable();
    if (!isExecutableFile(helper)) return "no bundled helper at " + helper.string();
    auto result = probe();
    switch (result.kind) {
        case ProbeResult::Kind::answering:
            if (!result.peer || !isOwnHelperProcess(*result.peer) || !isStale(*result.peer, helper)) return "helper running";
            signalProcess(*result.peer, SIGTERM);
            waitForExit(*result.peer);
            return "replaced stale helper: " + start();
        case ProbeResult::Kind::mismatch:
            if (!result.peer || !isOwnHelperProcess(*result.peer))
                return "a helper of another build is running; not ours to stop";
            signalProcess(*result.peer, SIGTERM);
            waitForExit(*result.peer);
            return start();
        case ProbeResult::Kind::notAnswering: return start();
    }
    return start();
}

// Until the process is gone and the socket file with it (the old helper unlinks it as its
// drain starts), so the replacement can bind; at most the stop wait.
void ServicesHelperLauncher::waitForExit(int32_t pid) {
    const auto deadline = after(timing_.stopWait);
    for (;;) {
        const bool reaped = child_ == pid && ChildSpawn::reapIfEnded(pid);
        const bool alive = !reaped && processExists(pid);
        if (!alive && !entryExists(socketPath())) return;
        if (Clock::now() >= deadline) return;
        pause(timing_.stopPoll);
    }
}

ServicesHelperLauncher::ProbeResult ServicesHelperLauncher::probe() {
    auto connected = BlockingUnixSocket::connect(socketPath().string());
    if (!connected) return {};
    BlockingUnixSocket socket = std::move(*connected);
    std::optional<int32_t> peer = socket.peerProcessID();
    if (peer && *peer <= 0) peer.reset();
    auto registration = ServicesRegistration::native(servicesDirectory_ / "registrations");
    if (!registration) return {ProbeResult::Kind::answering, peer};
    const std::string hello = UnixSocketServicesTransport::helloLine(*registration, productVersion_);
    if (hello.empty()) return {};
    (void)socket.writeOnce(hello + "\n");
    std::string reply;
    std::array<char, 4096> chunk;
    while (reply.find('\n') == std::string::npos) {
        auto read = socket.readSome(chunk, timing_.probeReplyMs);
        if (read.status != BlockingUnixSocket::Read::Status::data) break;
        reply.append(chunk.data(), read.count);
    }
    if (auto end = reply.find('\n'); end != std::string::npos) reply.resize(end);
    auto answer = JSONValue::decode(reply);
    if (answer && answer->objectValue()) {
        const JSONValue* type = answer->member("type");
        const JSONValue* code = answer->member("code");
        const auto codeText = code ? code->stringValue() : std::nullopt;
        if (type && type->stringValue() == "error" && (codeText == "version_mismatch" || codeText == "protocol_mismatch"))
            return {ProbeResult::Kind::mismatch, peer};
    }
    return {ProbeResult::Kind::answering, peer};
}

bool ServicesHelperLauncher::childRunning() {
    if (!child_) return false;
    return !ChildSpawn::reapIfEnded(*child_);
}

std::string ServicesHelperLauncher::start() {
    VAZADAR_DCHECK_ON(*queue_);
    if (childRunning()) return "helper starting";
    auto launched = ChildSpawn::spawnDetached(helperExecutable(), {});
    if (!launched) return "helper launch failed: " + std::error_code(launched.error(), std::generic_category()).message();
    child_ = *launched;
    const auto deadline = after(timing_.startWait);
    for (;;) {
        if (Clock::now() >= deadline) return "helper started; socket not answering yet";
        if (probe().kind == ProbeResult::Kind::answering) return "helper started";
        pause(timing_.startPoll);
    }
}

bool ServicesHelperLauncher::isOwnHelperProcess(int32_t pid) {
    if (auto path = processExecutablePath(pid)) {
        if (path->ends_with("/libexec/vazadar/vazadar-services")) return true;
    }
    auto name = processExecutableName(pid);
    if (!name || *name != "vazadar-services") return false;
    auto owner = processOwnerID(pid);
    return owner && *owner == realUserID();
}

bool ServicesHelperLauncher::isStale(int32_t pid, const fs::path& helperExecutable) {
    auto replaced = processExecutableReplaced(pid);
    if (!replaced) return false;
    if (*replaced) return true;
    auto started = processStartTimeUnix(pid);
    if (!started) return false;
    auto status = EntryStatus::of(helperExecutable.c_str(), true);
    if (!status) return false;
    const double modified = double(status->modifiedSeconds) + double(status->modifiedNanoseconds) / 1e9;
    // The kernel's boot time has whole seconds, so a start time reads up to a second early.
    return *started + startTimeSlack < modified;
}

void ServicesHelperLauncher::installMCPLauncher() {
    if (!isExecutableFile(mcpExecutable())) return;
    auto templateText = readRegularFile(launcherTemplate());
    if (!templateText) return;
    const size_t at = templateText->find(placeholder);
    if (at == std::string::npos || templateText->find(placeholder, at + 1) != std::string::npos) return;
    const std::string prefix = prefix_.string();
    if (prefix.find('\'') != std::string::npos) return;
    std::string text = *templateText;
    text.replace(at, placeholder.size(), prefix);

    const fs::path target = installedLauncher();
    if (!ensurePrivateDirectory(target.parent_path())) return;
    if (auto current = readRegularFile(target); current && *current == text) return;
    WriteOptions options;
    options.mode = 0755;
    options.temporaryName = ".vazadar-mcp." + std::to_string(currentProcessID()) + ".tmp";
    (void)writeFileAtomically(target, text, options);
}

}  // namespace vazadar

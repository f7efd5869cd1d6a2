#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace fs = std::filesystem;

ExitRecorder::State& ExitRecorder::state() {
    // Lives for the process: a completion may still run while the process exits.
    static auto* state = new State;
    return *state;
}

SerialQueue& ExitRecorder::queue() {
    static auto* queue = new SerialQueue("com.vazadar.telemetry.exit-recorder");
    return *queue;
}

namespace {

constexpr std::array<std::string_view, 4> systemLibraryFolders{"/usr/lib/", "/lib/", "/usr/lib64/", "/lib64/"};

std::optional<std::string> releaseBuild(const std::string& build) {
    if (TelemetryEnvironment::isReleaseBuildNumber(build)) return build;
    return std::nullopt;
}

fs::path executablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

// The application's private folders of its install prefix (the executable in <prefix>/bin).
std::vector<std::string> bundleFolders(const fs::path& executable) {
    if (executable.empty() || executable.parent_path().filename() != "bin") return {};
    const fs::path prefix = executable.parent_path().parent_path();
    return {(prefix / "lib" / "vazadar").string() + "/", (prefix / "libexec" / "vazadar").string() + "/"};
}

std::optional<ExitRun::LoadedImage> describeImage(size_t index, const std::string& executable,
                                                  const std::vector<std::string>& bundles, bool alwaysOwn) {
    uint64_t header = 0, textSize = 0;
    std::array<uint8_t, 16> uuid{};
    std::array<char, 4096> path{};
    if (exit_capture_image_info(index, &header, &textSize, uuid.data(), path.data(), path.size()) != 0)
        return std::nullopt;
    const std::string_view imagePath(path.data());
    const bool own = alwaysOwn || (!executable.empty() && imagePath == executable) ||
                     std::ranges::any_of(bundles, [&](const std::string& folder) { return imagePath.starts_with(folder); });
    return ExitRun::LoadedImage{ExitRecorder::uuidString(uuid), ExitRecorder::imageName(imagePath, own), header,
                                textSize, own};
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string uppercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void removeQuietly(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
}

}  // namespace

void ExitRecorder::begin(const fs::path& directory, const TelemetryEnvironment& environment, std::string_view edition,
                         SigningCheck checkSigning) {
    const fs::path runURL = directory / runFileName;
    const fs::path recordURL = directory / recordFileName;
    Run run;
    run.marker = std::string(marker);
    run.ver = environment.appVersion;
    run.build = releaseBuild(environment.build);
    run.ed = std::string(edition);
    run.os = environment.osVersion;
    if (auto own = ownImage()) run.images.push_back(std::move(*own));

    if (!OwnerOnlyFile::makeFolder(directory)) {
        removeQuietly(runURL);
        return;
    }
    if (!removeIfPresent(recordURL)) {
        removeQuietly(runURL);
        return;
    }
    if (!removeIfPresent(runURL)) return;
    auto bytes = encodeJSON(toJSON(run));
    if (!bytes) return;
    // Load addresses describe this process's address space: owner-only.
    if (!writeFileAtomically(runURL, *bytes, WriteOptions{.mode = 0600, .fsync = true})) return;
    if (exit_capture_install(recordURL.c_str()) != 0) {
        removeQuietly(runURL);
        return;
    }

    uint64_t generation = 0;
    bool check = false;
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        if (s.generation == UINT64_MAX) std::abort();
        generation = ++s.generation;
        check = !s.signingChecked;
        s.signingChecked = true;
    }
    queue().async([run = std::move(run), generation, runURL, check, checkSigning = std::move(checkSigning)]() mutable {
        completeRun(std::move(run), generation, runURL, check, checkSigning);
    });
}

void ExitRecorder::completeRun(Run run, uint64_t generation, const fs::path& runURL, bool checkSigning,
                               const SigningCheck& check) {
    run.images = loadedImages();
    if (auto bytes = encodeJSON(toJSON(run))) {
        State& s = state();
        std::lock_guard guard(s.lock);
        // After an end or a newer begin the file is no longer this run's.
        if (s.generation == generation)
            (void)writeFileAtomically(runURL, *bytes, WriteOptions{.mode = 0600, .fsync = true});
    }
    if (!checkSigning) return;
    int status = 0;
    if (check) {
        if (auto signedByMaker = check()) status = *signedByMaker ? 1 : 2;
    }
    exit_capture_set_signing(status);
}

void ExitRecorder::end(const fs::path& directory) {
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        if (s.generation == UINT64_MAX) std::abort();
        ++s.generation;
    }
    exit_capture_close();
    removeQuietly(directory / recordFileName);
    removeQuietly(directory / runFileName);
}

std::optional<ExitRecord> ExitRecorder::collect(const fs::path& directory, const std::string& day,
                                                const std::optional<TelemetryEnvironment>& environment) {
    std::optional<Run> run;
    if (auto bytes = readRegularFile(directory / runFileName, ReadOptions{.maxBytes = maxRunFileBytes, .requireOwner = true}))
        if (auto decoded = decodeJSON<Run>(*bytes)) run = std::move(*decoded);
    exit_capture_record captured{};
    const bool readable = exit_capture_read((directory / recordFileName).c_str(), &captured) == 0;

    ExitRecord record;
    record.id = ExitRecord::makeID();
    record.day = day;
    record.reason = "unknown";
    if (!run) {
        if (!environment) return std::nullopt;
        record.app = {environment->appVersion, releaseBuild(environment->build), std::string(defaultEdition)};
        record.os = environment->osVersion;
        return record;
    }
    record.app = {run->ver, run->build ? releaseBuild(*run->build) : std::nullopt, run->ed};
    record.os = run->os;
    if (!readable) return record;

    const bool powerOff = captured.power_off == 1;
    switch (captured.kind) {
    case exit_capture_kind_clean:
        return std::nullopt;
    case exit_capture_kind_crash:
        record.reason = "crash";
        if (auto name = signalName(captured.signal)) record.signal = std::string(*name);
        resolveFrames(captured, *run, record);
        break;
    case exit_capture_kind_signal:
        record.reason = powerOff ? "system" : "signal";
        if (auto name = signalName(captured.signal)) record.signal = std::string(*name);
        break;
    default:
        if (powerOff) record.reason = "system";
        break;
    }
    record.dbg = captured.debugger == 1 ? 1 : 0;
    if (captured.signing == 1) record.sig = 1;
    else if (captured.signing == 2) record.sig = 0;
    return record;
}

void ExitRecorder::resolveFrames(const exit_capture_record& record, const Run& run, ExitRecord& into) {
    std::vector<ExitRecord::Image> images;
    std::vector<ExitRecord::Frame> frames;
    const uint32_t count = std::min<uint32_t>(record.frame_count, maxFrames);
    for (uint32_t n = 0; n < count; ++n) {
        const uint64_t address = record.frames[n];
        auto image = std::ranges::find_if(run.images, [&](const LoadedImage& candidate) {
            return candidate.load <= address && address - candidate.load < std::max<uint64_t>(candidate.size, 1);
        });
        if (image == run.images.end()) {
            frames.push_back({std::nullopt, std::nullopt, "unknown"});
            continue;
        }
        if (!image->own) {
            frames.push_back({std::nullopt, std::nullopt, image->name});
            continue;
        }
        auto entry = std::ranges::find_if(images, [&](const ExitRecord::Image& e) { return e.id == image->id; });
        if (entry == images.end()) entry = images.insert(images.end(), {image->id, image->name, image->load});
        frames.push_back({static_cast<int64_t>(entry - images.begin()), address - image->load, std::nullopt});
    }
    if (!images.empty()) into.images = std::move(images);
    if (!frames.empty()) into.frames = std::move(frames);
}

void ExitRecorder::markTerminationSignal(int32_t signal) { exit_capture_mark_signal(signal); }

void ExitRecorder::markPowerOff() { exit_capture_mark_power_off(); }

void ExitRecorder::markCleanExit() { exit_capture_mark_clean(); }

std::optional<ExitRecorder::LoadedImage> ExitRecorder::ownImage() {
    const fs::path executable = executablePath();
    return describeImage(0, executable.string(), {}, true);
}

std::vector<ExitRecorder::LoadedImage> ExitRecorder::loadedImages() {
    const fs::path executable = executablePath();
    const auto bundles = bundleFolders(executable);
    std::vector<LoadedImage> images;
    const size_t count = exit_capture_image_count();
    for (size_t index = 0; index < count; ++index)
        if (auto image = describeImage(index, executable.string(), bundles, false)) images.push_back(std::move(*image));
    return images;
}

std::string ExitRecorder::imageName(std::string_view path, bool own) {
    const bool system = std::ranges::any_of(systemLibraryFolders, [&](std::string_view f) { return path.starts_with(f); });
    if (!system && !own) return "other";
    const size_t slash = path.rfind('/');
    const std::string_view candidate = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (candidate.empty() || candidate.size() > 64 || hasUnsafeCharacters(candidate)) return "other";
    return std::string(candidate);
}

bool ExitRecorder::hasUnsafeCharacters(std::string_view name) {
    return std::ranges::any_of(name, [](char c) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                          c == '-' || c == '.' || c == '_';
        return !safe;
    });
}

ExitRecorder::ImageIdentity ExitRecorder::imageIdentity(std::string_view uuid, std::string_view binaryName,
                                                        const std::vector<LoadedImage>& images,
                                                        const std::optional<std::string>& executableName) {
    auto image = std::ranges::find_if(images, [&](const LoadedImage& i) { return equalIgnoringCase(i.id, uuid); });
    if (image != images.end()) {
        if (image->own) return {image->id, image->name};
        return {std::nullopt, image->name};
    }
    if (executableName && !uuid.empty() && binaryName == *executableName)
        return {uppercased(uuid), imageName("/" + *executableName, true)};
    return {std::nullopt, "other"};
}

std::optional<std::string_view> ExitRecorder::signalName(int32_t signal) {
    switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGKILL: return "SIGKILL";
    case SIGSEGV: return "SIGSEGV";
    case SIGPIPE: return "SIGPIPE";
    case SIGTERM: return "SIGTERM";
    case SIGSYS: return "SIGSYS";
    default: return std::nullopt;
    }
}

std::string ExitRecorder::uuidString(std::span<const uint8_t> bytes) { return uppercaseUUIDText(bytes); }

bool ExitRecorder::removeIfPresent(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    std::error_code statusError;
    return fs::symlink_status(path, statusError).type() == fs::file_type::not_found;
}

}  // namespace vazadar

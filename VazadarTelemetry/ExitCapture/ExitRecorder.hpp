#pragma once
// How each run ended. At the start of a run `begin` saves what a crash needs to be read later
// (the application's identity and loaded images, exit-run.json) and arms the exit capture on
// exit-record.bin; at the next launch `collect` turns both files into at most one anonymous
// ExitRecord. Only the application's own images carry addresses; other code is named by a
// system library's file name, "other" or "unknown".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRun.hpp"

namespace vazadar {

struct exit_capture_record;
class SerialQueue;

class ExitRecorder {
public:
    using Run = ExitRun;
    using LoadedImage = ExitRun::LoadedImage;
    // Whether the running code carries the maker's release signature; nothing when the check
    // cannot run.
    using SigningCheck = std::function<std::optional<bool>()>;

    static constexpr std::string_view marker = "VazadarCrashCaptureV1";
    static constexpr size_t maxFrames = 32;
    static constexpr std::string_view runFileName = "exit-run.json";
    static constexpr std::string_view recordFileName = "exit-record.bin";
    static constexpr std::string_view defaultEdition = "standard";
    // A larger exit-run.json is not ours to read.
    static constexpr size_t maxRunFileBytes = 1024 * 1024;

    // Replaces the previous run's files and arms recording for this run. The full image list
    // and, on the first begin of the process, the signing check follow in the background.
    // Any failure leaves recording off for this run and reports nothing.
    static void begin(const std::filesystem::path& directory, const TelemetryEnvironment& environment,
                      std::string_view edition, SigningCheck checkSigning = {});
    // Stops recording and removes both files; a pending background completion writes nothing.
    static void end(const std::filesystem::path& directory);
    // The previous run's end, read from the files it left; removes nothing. Without a run file,
    // a record of reason "unknown" from `environment`, or nothing without one.
    static std::optional<ExitRecord> collect(const std::filesystem::path& directory, const std::string& day,
                                             const std::optional<TelemetryEnvironment>& environment);

    // The application ends through its own handling of `signal`; never replaces a crash.
    static void markTerminationSignal(int32_t signal);
    // The system announced power-off, restart or log-out; keeps the kind.
    static void markPowerOff();
    static void markCleanExit();

    // Every image loaded in this process, the executable first.
    static std::vector<LoadedImage> loadedImages();
    // The file name of an own image or of one under the system library folders, when it is 1
    // to 64 bytes of letters, digits, "+", "-", "." and "_"; else "other".
    static std::string imageName(std::string_view path, bool own);

    struct ImageIdentity {
        // The own image's id; none for every other image.
        std::optional<std::string> id;
        std::string name;
        bool operator==(const ImageIdentity&) const = default;
    };
    // A crash report's image (build id and file name) among the loaded images.
    static ImageIdentity imageIdentity(std::string_view uuid, std::string_view binaryName,
                                       const std::vector<LoadedImage>& images,
                                       const std::optional<std::string>& executableName);
    static std::optional<std::string_view> signalName(int32_t signal);
    // 16 bytes as upper-case 8-4-4-4-12; empty for any other length.
    static std::string uuidString(std::span<const uint8_t> bytes);

private:
    friend class ExitRecorderTestAccess;
    struct State {
        std::mutex lock;
        // Raised by every begin that armed the capture and by every end.
        uint64_t generation = 0;
        bool signingChecked = false;
    };

    // The lock, generation and signing flag of the process.
    static State& state();
    // Where completions run, one after another.
    static SerialQueue& queue();

    static std::optional<LoadedImage> ownImage();
    static void completeRun(Run run, uint64_t generation, const std::filesystem::path& runURL, bool checkSigning,
                            const SigningCheck& check);
    static void resolveFrames(const exit_capture_record& record, const Run& run, ExitRecord& into);
    // True when nothing is left at `path`.
    static bool removeIfPresent(const std::filesystem::path& path);
    static bool hasUnsafeCharacters(std::string_view name);
};

}  // namespace vazadar

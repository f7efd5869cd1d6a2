#pragma once
// Crash reports that an operating system's diagnostics service delivers after the fact, each
// turned into one anonymous ExitRecord (source "mk") and handed to the telemetry service.
// Linux has no such service: start keeps the service and subscribes to nothing, so records
// arrive only through receive.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Diagnostics/CrashDiagnosticPayload.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"

namespace vazadar {

class ExitRecordIntake;
class MainQueue;

class CrashDiagnostics {
public:
    // The one instance of the process.
    static CrashDiagnostics& shared();

    // Keeps `telemetry` weakly (replacing the one before) for deliveries on `main`.
    void start(std::weak_ptr<ExitRecordIntake> telemetry, std::shared_ptr<MainQueue> main);
    bool started() const;

    // Any thread. One record per crash of the payloads, delivered in order on the main queue to
    // the service held then; nothing is kept for later.
    void receive(const std::vector<CrashDiagnosticPayload>& payloads);

    // One crash and the day key of its payload to a record, its frames summarised against the
    // images loaded in this process.
    static ExitRecord makeRecord(const CrashDiagnosticPayload::Crash& crash, const std::string& day);
    static ExitRecord makeRecord(const CrashDiagnosticPayload::Crash& crash, const std::string& day,
                                 const std::vector<ExitRecorder::LoadedImage>& images,
                                 const std::optional<std::string>& executableName);
    // Fills `images` and `frames` of `into` from the crashing (else the first) call stack: from
    // its first root frame along each first sub-frame, at most 32 frames; own images by id and
    // offset, other code by library name.
    static void summarize(const JSON& callStackTree, ExitRecord& into,
                          const std::vector<ExitRecorder::LoadedImage>& images,
                          const std::optional<std::string>& executableName);
    static std::string exceptionName(int32_t type);
    // The first "dd.d" or "dd.dd" in `text`.
    static std::optional<std::string> osVersion(std::string_view text);

private:
    CrashDiagnostics() = default;

    mutable std::mutex mutex_;
    std::weak_ptr<ExitRecordIntake> telemetry_;
    std::shared_ptr<MainQueue> main_;
    bool started_ = false;
};

}  // namespace vazadar

#pragma once
// Reaches the exit recorder's internals: its completion queue, its process-wide state and the
// steps begin and collect are made of.
#include <functional>
#include <mutex>

#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"

namespace vazadar {

class ExitRecorderTestAccess {
public:
    // Returns once every completion queued so far has run.
    static void settle() {
        ExitRecorder::queue().sync([] {});
    }
    // Runs `work` on the completion queue ahead of every completion queued after this call.
    static void onCompletionQueue(std::function<void()> work) { ExitRecorder::queue().async(std::move(work)); }
    // As if no begin of this process had checked the signing yet.
    static void forgetSigningCheck() {
        std::lock_guard guard(ExitRecorder::state().lock);
        ExitRecorder::state().signingChecked = false;
    }
    static ExitRecord resolveFrames(const exit_capture_record& record, const ExitRecorder::Run& run) {
        ExitRecord into;
        ExitRecorder::resolveFrames(record, run, into);
        return into;
    }
    static std::optional<ExitRecorder::LoadedImage> ownImage() { return ExitRecorder::ownImage(); }
    static bool removeIfPresent(const std::filesystem::path& path) { return ExitRecorder::removeIfPresent(path); }
};

}  // namespace vazadar

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vazadar {

// What a submission of key images to the device returns.
enum class SubmitResult {
    accepted,     // taken for sending
    droppedBusy,  // dropped because the device was busy
    notReady,     // nothing taken: not seized, or no running writer
};

// A submitted image that was refused, and why.
struct RefusedKeyImage {
    int64_t index = 0;
    std::string reason;
    bool operator==(const RefusedKeyImage&) const = default;
};

// The answer to a batch of images. `result` is accepted only when at least one image was
// queued; `refused` names every image that failed validation, so the caller can render
// those keys again.
struct SubmitReport {
    SubmitResult result = SubmitResult::notReady;
    std::vector<RefusedKeyImage> refused;
    bool operator==(const SubmitReport&) const = default;
};

}  // namespace vazadar

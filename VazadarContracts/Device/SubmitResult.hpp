#pragma once

namespace vazadar {

// What a submission of key images to the device returns.
enum class SubmitResult {
    accepted,     // taken for sending
    droppedBusy,  // dropped because the device was busy
    notReady,     // nothing taken: not seized, or no running writer
};

}  // namespace vazadar

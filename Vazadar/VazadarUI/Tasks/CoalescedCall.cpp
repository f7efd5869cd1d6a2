#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"

namespace vazadar {

void CoalescedCall::request() {
    if (pending_) return;
    pending_ = true;
    // Queued calls to an owner that went are dropped with it.
    QMetaObject::invokeMethod(owner_, [this] {
        pending_ = false;
        work_();
    }, Qt::QueuedConnection);
}

void CoalescedCall::requestFromAnyThread() {
    QMetaObject::invokeMethod(guard_.data(), [this, owner = guard_] {
        if (owner) request();
    }, Qt::QueuedConnection);
}

}  // namespace vazadar

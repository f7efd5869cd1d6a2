#pragma once
// Runs a piece of work once on a later turn of the owner's event loop, however often it was
// asked for meanwhile; never after the owner is gone. A member of the owner.
#include <QObject>
#include <QPointer>

#include <functional>

namespace vazadar {

class CoalescedCall {
public:
    CoalescedCall(QObject* owner, std::function<void()> work) : owner_(owner), guard_(owner), work_(std::move(work)) {}

    // On the owner's thread.
    void request();
    // From any thread: the request is handed to the owner's thread.
    void requestFromAnyThread();
    bool pending() const { return pending_; }

private:
    QObject* owner_;
    QPointer<QObject> guard_;
    std::function<void()> work_;
    bool pending_ = false;
};

}  // namespace vazadar

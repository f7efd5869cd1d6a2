#pragma once
// A stand-in for systemd-logind on a private bus: it owns org.freedesktop.login1, answers
// Inhibit with a pipe whose far end tells when the inhibitor is let go, knows one session, and
// emits PrepareForSleep, PrepareForShutdown, Lock, Unlock and property changes on request.
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace vazadar {
class SDBusConnection;
}

namespace vazadar::testing {

class FakeLogind {
public:
    static constexpr const char* sessionPath = "/org/freedesktop/login1/session/_31";

    // Connects to the bus at `address` and claims the name; check `ready()`.
    FakeLogind(const std::string& address, bool lockedHint, bool active);
    ~FakeLogind();

    bool ready() const { return ready_; }
    size_t inhibitCalls();
    // Whether the holder of the `index`th inhibitor (from 0) has closed it.
    bool inhibitorReleased(size_t index);

    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);
    void lock();
    void unlock();
    void setLockedHint(bool locked);
    void setActive(bool active);
    // A change announced without its value, so the holder reads it back.
    void invalidateLockedHint(bool locked);
    // Stops answering (as a hung logind would) until thawed or gone.
    void freeze();
    void thaw();

    struct Peer;

private:
    std::unique_ptr<SDBusConnection> connection_;
    std::unique_ptr<Peer> peer_;
    bool ready_ = false;
    std::optional<std::promise<void>> frozen_;
};

}  // namespace vazadar::testing

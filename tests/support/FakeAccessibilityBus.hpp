#pragma once
// A stand-in for the accessibility bus launcher on a private session bus: it owns
// org.a11y.Bus, answers GetAddress with a given address and reports org.a11y.Status IsEnabled.
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace vazadar {
class SDBusConnection;
}

namespace vazadar::testing {

class FakeAccessibilityBus {
public:
    // Connects to the bus at `address` and claims the name; check `ready()`.
    FakeAccessibilityBus(const std::string& address, std::string busAddress, bool enabled);
    ~FakeAccessibilityBus();

    bool ready() const { return ready_; }
    void setEnabled(bool enabled);
    // Stops answering (as a hung launcher would) until thawed or gone.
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

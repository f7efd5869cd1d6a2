#pragma once
// When the Kimi Code page was last reloaded (uptime seconds), shared by every focus run so
// that reloads are at least 30 seconds apart.
#include <mutex>
#include <optional>

namespace vazadar {

class KimiReloadGate {
public:
    static constexpr double interval = 30.0;

    // Whether a reload at `now` is allowed.
    bool allows(double now) const {
        std::lock_guard guard(lock_);
        return !last_ || now - *last_ >= interval;
    }
    void note(double now) {
        std::lock_guard guard(lock_);
        last_ = now;
    }
    std::optional<double> last() const {
        std::lock_guard guard(lock_);
        return last_;
    }

private:
    mutable std::mutex lock_;
    std::optional<double> last_;
};

}  // namespace vazadar

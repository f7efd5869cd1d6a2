#pragma once
// An exclusive flock on a lock file, waited for and held until the value goes, so that
// processes sharing a file take turns with it.
#include <cstdint>
#include <expected>
#include <string>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class ExclusiveFileLock {
public:
    struct Failure {
        enum class Step { open, lock };
        Step step = Step::open;
        int errnoValue = 0;
        bool operator==(const Failure&) const = default;
    };

    // Opens `name` in the open folder `folder` read-write (created with `mode`, never through
    // a link), sets its mode (a failure there is ignored) and waits for the lock, retrying
    // when a signal interrupts the wait. The file is never removed.
    static std::expected<ExclusiveFileLock, Failure> acquire(int folder, const std::string& name, uint32_t mode = 0600);

    ExclusiveFileLock(ExclusiveFileLock&&) noexcept = default;
    ExclusiveFileLock& operator=(ExclusiveFileLock&&) = delete;
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    // Unlocks, then closes.
    ~ExclusiveFileLock();

private:
    explicit ExclusiveFileLock(UniqueFD fd) : fd_(std::move(fd)) {}
    UniqueFD fd_;
};

}  // namespace vazadar

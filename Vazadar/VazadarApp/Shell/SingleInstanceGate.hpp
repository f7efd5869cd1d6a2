#pragma once
// Whether this process may act as the one running instance for the user: an exclusive lock
// on "owner.lock" in the instance folder, held for the gate's life, refused while another
// process serves the hook socket. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class SingleInstanceGate {
public:
    static constexpr const char* lockFileName = "owner.lock";
    using LegacyOwnerTest = std::function<bool()>;

    // Without a test, the gate probes "hooks.sock" inside `directory`. Touches no file.
    explicit SingleInstanceGate(std::filesystem::path directory, LegacyOwnerTest legacyOwner = nullptr);
    SingleInstanceGate(const SingleInstanceGate&) = delete;
    SingleInstanceGate& operator=(const SingleInstanceGate&) = delete;

    // True when this process holds the lock afterwards; on false `failure()` says why. A
    // refusal changes nothing on disk and may be tried again.
    bool claim();
    bool holds() const { return fd_.valid(); }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::filesystem::path& directory() const { return directory_; }

private:
    bool refuse(std::string reason);

    std::filesystem::path directory_;
    LegacyOwnerTest legacyOwner_;
    UniqueFD fd_;
    std::optional<std::string> failure_;
};

}  // namespace vazadar

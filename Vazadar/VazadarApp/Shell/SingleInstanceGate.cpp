#include "Vazadar/VazadarApp/Shell/SingleInstanceGate.hpp"

#include "VazadarPlatform/Files/InstanceLockFile.hpp"
#include "VazadarPlatform/Net/UnixSocketProbe.hpp"

namespace vazadar {

namespace {
constexpr const char* hookSocketOwned = "another instance owns the hook socket";
}  // namespace

SingleInstanceGate::SingleInstanceGate(std::filesystem::path directory, LegacyOwnerTest legacyOwner)
    : directory_(std::move(directory)), legacyOwner_(std::move(legacyOwner)) {
    if (!legacyOwner_)
        legacyOwner_ = [socket = (directory_ / "hooks.sock").string()] { return unixSocketServed(socket); };
}

bool SingleInstanceGate::refuse(std::string reason) {
    failure_ = std::move(reason);
    return false;
}

bool SingleInstanceGate::claim() {
    if (fd_) return true;
    if (legacyOwner_()) return refuse(hookSocketOwned);
    auto locked = lockInstanceFile(directory_, lockFileName);
    if (!locked) {
        switch (locked.error().kind) {
        case InstanceLockError::Kind::folderNotCreated: return refuse(locked.error().message);
        case InstanceLockError::Kind::folderNotOwned: return refuse("instance directory is not owned by this user");
        case InstanceLockError::Kind::cannotOpen: return refuse("cannot open instance lock");
        case InstanceLockError::Kind::unavailable:
            return refuse("another instance owns the lock, or the lock is unavailable");
        }
    }
    if (legacyOwner_()) return refuse(hookSocketOwned);  // the descriptor closes, dropping the lock
    fd_ = std::move(*locked);
    failure_.reset();
    return true;
}

}  // namespace vazadar

#pragma once
// An exclusive whole-file flock on a file in a private per-user folder, held through an
// open descriptor for as long as the descriptor lives.
#include <expected>
#include <filesystem>
#include <string>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

struct InstanceLockError {
    enum class Kind {
        folderNotCreated,  // `message` holds the reason
        folderNotOwned,    // missing, not a real folder, or another user's
        cannotOpen,        // a link, a folder, no permission
        unavailable,       // not a regular file of ours, or another process holds the lock
    };
    Kind kind = Kind::unavailable;
    std::string message;
};

// Creates `folder` (missing components 0700), checks it without following a final link,
// opens `name` in it (created 0600, never through a link, close-on-exec) and takes the
// lock without waiting. Nothing is written into the file.
std::expected<UniqueFD, InstanceLockError> lockInstanceFile(const std::filesystem::path& folder,
                                                            const std::string& name);

}  // namespace vazadar

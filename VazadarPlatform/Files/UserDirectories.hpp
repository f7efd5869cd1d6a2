#pragma once
// The user's well-known folders as the XDG user directories name them.
#include <filesystem>

namespace vazadar {

struct UserDirectories {
    // $XDG_PICTURES_DIR, else its line in ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, else
    // ~/Pictures. Read at call time.
    static std::filesystem::path pictures();
};

}  // namespace vazadar

#pragma once
// A folder only its owner may enter, opened for the files kept in it.
#include <expected>
#include <filesystem>
#include <string>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

// Creates `dir` and its missing parents with mode 0700, opens it without following a link
// as its last component, refuses it unless it is a folder owned by this user, and sets its
// mode to 0700. The error is a whole sentence.
std::expected<UniqueFD, std::string> openPrivateFolder(const std::filesystem::path& dir);

}  // namespace vazadar

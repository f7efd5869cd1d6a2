#pragma once
// Renaming that never replaces what is already at the destination.
#include <expected>
#include <filesystem>

namespace vazadar {

// Moves `from` to `to` within one file system (a link is moved as the link). EEXIST when
// something is at `to`, which is left as it was; errno on any other failure.
std::expected<void, int> moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vazadar

#pragma once
// Files only their owner may read: trust lists and pending decisions.
#include <filesystem>
#include <string_view>

namespace vazadar {

// Writes `bytes` to `path` atomically as a 0600 file, making missing folders 0700 first (the
// file's own folder must be ours; it loses any group or other access).
// The file and its folder are synced, so the new content survives a crash; a link or
// anything but a regular file at `path` is refused. The process umask is never touched.
// False on any failure.
bool writePrivateFile(std::string_view bytes, const std::filesystem::path& path);

}  // namespace vazadar

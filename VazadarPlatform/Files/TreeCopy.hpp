#pragma once
// An in-process copy of a folder tree of folders and regular files: every piece opened without
// following a link, file bytes moved with copy_file_range, the source's permission bits kept
// (set-id bits dropped), each file and folder flushed. A link or special file stops the copy
// with ELOOP or EINVAL. The destination must not exist. Errors are errno.
#include <expected>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vazadar {

std::expected<void, int> copyTree(const std::filesystem::path& source, const std::filesystem::path& destination);

// Copies the open regular file `source` from its start into a new file `name` of the open
// folder `folder` (exclusive creation, no link, mode 0600) in chunks of 1 MiB, flushes and
// closes it; EFBIG as soon as more than `limit` bytes arrive. Returns the bytes copied.
std::expected<uint64_t, int> copyIntoNewFile(int source, int folder, const std::string& name, uint64_t limit);
// Sets the permission bits of every folder and file of the tree (no link is followed):
// `add` bits set, `remove` bits cleared.
std::expected<void, int> changeTreePermissions(const std::filesystem::path& root, uint32_t add, uint32_t remove);

}  // namespace vazadar

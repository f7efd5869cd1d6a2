#pragma once
// An in-process copy of a folder tree of folders and regular files: every piece opened without
// following a link, file bytes moved with copy_file_range, the source's permission bits kept
// (set-id bits dropped), each file and folder flushed. A link or special file stops the copy
// with ELOOP or EINVAL. The destination must not exist. Errors are errno.
#include <expected>
#include <filesystem>

namespace vazadar {

std::expected<void, int> copyTree(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace vazadar

#pragma once
// Two directory entries swapped in one step (renameat2 with RENAME_EXCHANGE), then both
// parent folders flushed. Errors are errno; EINVAL where the file system cannot exchange.
#include <expected>
#include <filesystem>

namespace vazadar {

std::expected<void, int> exchangeEntries(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace vazadar

#pragma once
// Codex's small side files beside its rollouts: thread names from the session index, the
// threads that imports produced, and the codex://threads/<id> link of a thread.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vazadar {

inline constexpr size_t codexSideFileLimit = 8 * 1024 * 1024;

// The whole file when its size is at most 8 MiB; nothing otherwise or on any error.
std::optional<std::string> readCodexFileIfSmall(const std::filesystem::path& path);
// Thread id to name from "session_index.jsonl" (later lines win); empty on any failure.
std::map<std::string, std::string> readCodexSessionIndex(const std::filesystem::path& home);
// The "imported_thread_id" values of "external_agent_session_imports.json".
std::set<std::string> readCodexSessionImports(const std::filesystem::path& home);

// 36 bytes, hyphens at 8, 13, 18 and 23, lowercase hexadecimal digits elsewhere.
bool isCanonicalLowercaseUUID(std::string_view text);
std::optional<std::string> codexThreadURL(const std::string& threadID);

}  // namespace vazadar

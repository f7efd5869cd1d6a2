#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FileCopy.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarServiceHost/Spawn/BoundedOutput.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"

namespace vazadar::WorkspaceReport {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readWhole(const std::string& path, int64_t limit) {
    auto bytes = readRegularFile(path, {.maxBytes = static_cast<size_t>(limit)});
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// Pieces between line feeds; a CR LF pair does not end a piece.
std::vector<std::string_view> lineFeedPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

struct Diff {
    std::string text;
    int64_t additions = 0;
    int64_t deletions = 0;
};

std::optional<Diff> runDiff(const std::string& aFile, const std::string& aLabel, const std::string& bFile, const std::string& bLabel,
                            const std::string& scratch, const BuildSettings& settings) {
    const fs::path output = fs::path(scratch) / ("diff-" + randomUUIDText() + ".txt");
    SpawnRequest request;
    request.executablePath = settings.diff;
    request.arguments = {"-u", "--label", aLabel, "--label", bLabel, aFile, bFile};
    request.homePath = scratch;
    request.tempPath = scratch;
    request.outputPath = output;
    request.outputLimitBytes = maximumDiffBytes;
    auto record = ProcessHost::spawn(request);
    if (!record) return std::nullopt;
    std::error_code ignored;
    const auto status = ProcessHost::waitForExit(*record, settings.diffTimeoutSeconds);
    if (!status) ProcessHost::terminate(*record, TerminationPolicy::standard);
    if (!status || (*status != 0 && *status != 1)) {
        fs::remove(output, ignored);
        return std::nullopt;
    }
    const BoundedOutput read = BoundedOutput::read(output, maximumDiffBytes);
    fs::remove(output, ignored);
    if (read.truncated) return std::nullopt;
    Diff diff{read.text};
    for (std::string_view line : lineFeedPieces(diff.text)) {
        if (line.starts_with("+") && !line.starts_with("+++")) ++diff.additions;
        if (line.starts_with("-") && !line.starts_with("---")) ++diff.deletions;
    }
    return diff;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) { return vazadar::sha256Hex(bytes); }

std::optional<std::string> fileSHA256(const std::string& path) {
    auto bytes = readWhole(path, std::numeric_limits<int32_t>::max());
    if (!bytes) return std::nullopt;
    return sha256Hex(*bytes);
}

Snapshot snapshot(const std::string& root) {
    Snapshot out;
    std::error_code error;
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    if (error) return out;
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        const fs::path relative = walk->path().lexically_relative(root);
        const std::string path = relative.generic_string();
        if (*relative.begin() == ".git") {
            if (walk.depth() == 0) walk.disable_recursion_pending();
            continue;
        }
        const auto status = EntryStatus::of(walk->path().c_str(), false);
        if (!status) continue;
        if (status->kind == EntryStatus::Kind::directory) continue;
        if (status->kind == EntryStatus::Kind::link) {
            out.excluded.push_back({path, "symlink"});
        } else if (status->kind != EntryStatus::Kind::regular) {
            out.excluded.push_back({path, "not_a_file"});
        } else if (status->size > maximumHashedBytes) {
            out.excluded.push_back({path, "too_large"});
        } else if (auto bytes = readWhole(walk->path().string(), maximumHashedBytes)) {
            out.files[path] = sha256Hex(*bytes);
        } else {
            out.excluded.push_back({path, "unreadable"});
        }
    }
    std::sort(out.excluded.begin(), out.excluded.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
}

JSONValue build(const std::string& attemptId, const std::string& workspaceRoot, const std::string& targetRoot,
                const std::string& stagingRoot, const std::map<std::string, std::string>& baseManifest,
                const std::string& scratchDirectory, const BuildSettings& settings) {
    const Snapshot workspace = snapshot(workspaceRoot);
    std::vector<std::string> paths;
    for (const auto& [path, digest] : baseManifest) paths.push_back(path);
    for (const auto& [path, digest] : workspace.files) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    JSONValue::Array files;
    std::string patch;
    std::vector<std::string> changeLines;
    for (const auto& path : paths) {
        const auto base = baseManifest.find(path);
        const auto now = workspace.files.find(path);
        const bool hasBase = base != baseManifest.end(), hasNow = now != workspace.files.end();
        if (hasBase && hasNow && base->second == now->second) continue;
        const std::string op = !hasBase ? "create" : !hasNow ? "delete" : "modify";
        JSONValue::Object entry{{"path", path},
                                {"op", op},
                                {"base_sha256", hasBase ? JSONValue(base->second) : JSONValue()},
                                {"new_sha256", hasNow ? JSONValue(now->second) : JSONValue()}};
        changeLines.push_back(path + std::string(1, '\0') + op + std::string(1, '\0') + (hasNow ? now->second : "-"));

        std::optional<std::pair<std::string, std::string>> aSide;
        if (hasBase) {
            const std::string targetFile = targetRoot + "/" + path;
            // The user's repository changed since the clone: no diff against it.
            if (fileSHA256(targetFile) == base->second) aSide = std::pair{targetFile, "a/" + path};
        } else {
            aSide = std::pair{std::string("/dev/null"), std::string("/dev/null")};
        }
        if (aSide) {
            const auto bSide = hasNow ? std::pair{workspaceRoot + "/" + path, "b/" + path}
                                      : std::pair{std::string("/dev/null"), std::string("/dev/null")};
            if (auto diff = runDiff(aSide->first, aSide->second, bSide.first, bSide.second, scratchDirectory, settings)) {
                entry["diff"] = diff->text;
                entry["additions"] = diff->additions;
                entry["deletions"] = diff->deletions;
                patch += "diff --git a/" + path + " b/" + path + "\n" + diff->text;
            }
        }
        files.emplace_back(std::move(entry));
    }
    std::vector<std::string> baseLines;
    for (const auto& [path, digest] : baseManifest) baseLines.push_back(path + std::string(1, '\0') + digest);
    JSONValue::Array excluded;
    for (const auto& item : workspace.excluded) excluded.emplace_back(JSONValue::Object{{"path", item.path}, {"reason", item.reason}});

    return JSONValue(JSONValue::Object{
        {"attempt_id", attemptId},
        {"workspace_root", workspaceRoot},
        {"target_root", targetRoot},
        {"staging_root", stagingRoot},
        {"base_hash", sha256Hex(joinLines(baseLines))},
        {"content_hash", sha256Hex(joinLines(changeLines))},
        {"target_dirty_paths", JSONValue::Array{}},
        {"files", std::move(files)},
        {"excluded_paths", std::move(excluded)},
        {"patch", patch.empty() ? JSONValue() : JSONValue(patch)},
        {"artifact_refs", JSONValue::Array{}},
    });
}

namespace {

std::string resolvedOrSelf(const std::string& path) {
    auto real = resolvedRealPath(path.c_str());
    return real ? *real : fs::path(path).lexically_normal().string();
}

bool isStrictlyInside(const fs::path& path, const fs::path& folder) {
    auto [folderAt, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderAt == folder.end() && pathAt != path.end();
}

// The path itself when it lies strictly inside one of the roots once every folder above it
// that exists is resolved; its last component is left as it is (opened without following).
std::optional<fs::path> confined(const std::string& text, const std::vector<std::string>& roots) {
    const fs::path path(text);
    if (!path.is_absolute() || path.filename().empty()) return std::nullopt;
    for (const auto& part : path)
        if (part == ".." || part == ".") return std::nullopt;
    fs::path existing = path.parent_path();
    fs::path rest;
    std::error_code error;
    while (!fs::exists(fs::symlink_status(existing, error)) && existing.has_relative_path()) {
        rest = existing.filename() / rest;
        existing = existing.parent_path();
    }
    const fs::path resolved = fs::path(resolvedOrSelf(existing.string())) / rest / path.filename();
    for (const auto& root : roots)
        if (!root.empty() && isStrictlyInside(resolved.lexically_normal(), fs::path(resolvedOrSelf(root)))) return resolved.lexically_normal();
    return std::nullopt;
}

std::optional<std::string> textMember(const JSONValue& step, std::string_view key) {
    const JSONValue* member = step.member(key);
    auto value = member ? member->stringValue() : std::nullopt;
    if (!value) return std::nullopt;
    return std::string(*value);
}

bool copyConfined(const fs::path& from, const fs::path& to, const std::vector<std::string>& writable) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (error) return false;
    // A link planted among the folders on the way would lead the copy elsewhere.
    auto again = confined(to.string(), writable);
    if (!again || *again != to) return false;
    return atomicCopy(from.string(), to.string());
}

}  // namespace

bool atomicCopy(const std::string& from, const std::string& to) {
    const fs::path folder = fs::path(to).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    const fs::path temporary = folder / (".vazadar-apply-" + randomUUIDText());
    if (!copyRegularFileExclusive(from, temporary)) return false;
    fs::rename(temporary, to, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

bool performStep(const JSONValue& step, const ApplyRoots& roots) {
    const std::vector<std::string> readable{roots.workspaceRoot, roots.targetRoot, roots.stagingRoot};
    const std::vector<std::string> writable{roots.targetRoot, roots.stagingRoot};
    const auto kind = textMember(step, "kind");
    if (!kind) return false;
    if (*kind == "stage" || *kind == "preserve_original" || *kind == "replace") {
        auto fromText = textMember(step, "from");
        auto toText = textMember(step, "to");
        if (!fromText || !toText) return false;
        auto from = confined(*fromText, readable);
        auto to = confined(*toText, writable);
        if (!from || !to) return false;
        auto sourceDigest = textMember(step, "sha256");
        if (*kind != "replace" && !sourceDigest) return false;
        if (sourceDigest && fileSHA256(from->string()) != *sourceDigest) return false;
        if (*kind == "replace") {
            std::error_code error;
            if (auto expected = textMember(step, "expectedSha256")) {
                if (fileSHA256(to->string()) != *expected) return false;
            } else if (fs::exists(fs::symlink_status(*to, error))) {
                return false;
            }
        }
        return copyConfined(*from, *to, writable);
    }
    if (*kind == "remove") {
        auto targetText = textMember(step, "target");
        auto expected = textMember(step, "expectedSha256");
        if (!targetText || !expected) return false;
        auto target = confined(*targetText, writable);
        if (!target || fileSHA256(target->string()) != *expected) return false;
        std::error_code error;
        return fs::remove(*target, error) && !error;
    }
    return false;
}

std::optional<std::string> jsonFragmentText(const JSONValue& value) {
    auto text = value.sortedJSONData({.escapeSlashes = true});
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::optional<std::string> canonicalStepText(const JSONValue& step) {
    static constexpr std::array<const char*, 8> order{"kind", "index", "from", "to", "target", "sha256", "expectedSha256", "entries"};
    const JSONValue::Object* members = step.objectValue();
    if (!members) return std::nullopt;
    for (const auto& [key, value] : *members)
        if (std::find_if(order.begin(), order.end(), [&](const char* name) { return key == name; }) == order.end()) return std::nullopt;
    std::string text = "{";
    bool first = true;
    for (const char* key : order) {
        const JSONValue* value = step.member(key);
        if (!value) continue;
        auto keyText = jsonFragmentText(JSONValue(key));
        auto valueText = jsonFragmentText(*value);
        if (!keyText || !valueText) return std::nullopt;
        text += (first ? "" : ",") + *keyText + ":" + *valueText;
        first = false;
    }
    return text + "}";
}

}  // namespace vazadar::WorkspaceReport

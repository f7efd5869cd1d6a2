#include "VazadarUpdates/Identity/CodeManifest.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr size_t maximumManifestBytes = 16 * 1048576;

std::optional<std::string> readBeneath(const std::filesystem::path& root, std::string_view relative, size_t limit) {
    auto folder = openFolderPath(root);
    if (!folder) return std::nullopt;
    auto file = RegularFile::openBeneath(folder->get(), std::string(relative));
    if (!file) return std::nullopt;
    auto bytes = file->readAll(limit);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

TreeScan manifestScan() { return TreeScan{{std::string(CodeManifest::manifestPath), std::string(CodeManifest::signaturePath)}, true}; }

bool sameContent(const std::vector<TreeEntry>& a, const std::vector<TreeEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].directory != b[i].directory || a[i].mode != b[i].mode || a[i].size != b[i].size ||
            a[i].sha256 != b[i].sha256)
            return false;
    return true;
}

}  // namespace

std::expected<CodeManifest, UpdateFailure> CodeManifest::of(const std::filesystem::path& root) {
    auto entries = manifestScan().scan(root);
    if (!entries) return std::unexpected(entries.error());
    return CodeManifest{std::move(*entries)};
}

std::string CodeManifest::encode() const {
    JSON list = JSON::array();
    for (const auto& e : entries) {
        JSONObjectOut out;
        out.put("path", e.path).put("type", std::string(e.directory ? "directory" : "file")).put("mode", static_cast<int64_t>(e.mode));
        if (!e.directory) out.put("size", e.size).put("sha256", e.sha256);
        list.push_back(out.take());
    }
    JSON document = JSON::object();
    document["version"] = 1;
    document["entries"] = std::move(list);
    return encodeJSON(document).value_or("");
}

std::optional<CodeManifest> CodeManifest::decode(std::string_view bytes) {
    auto tree = parseJSON(bytes);
    if (!tree || !tree->is_object()) return std::nullopt;
    const JSONIn in(*tree);
    auto version = in.decode<int64_t>("version");
    auto list = in.member("entries");
    if (!version || *version != 1 || !list) return std::nullopt;
    auto elements = list->elements();
    if (!elements) return std::nullopt;
    CodeManifest manifest;
    for (const auto& element : *elements) {
        auto path = element.decode<std::string>("path");
        auto type = element.decode<std::string>("type");
        auto mode = element.decode<uint32_t>("mode");
        if (!path || !type || !mode || (*type != "file" && *type != "directory")) return std::nullopt;
        TreeEntry entry{*path, *type == "directory", *mode, 0, {}, 0, 0};
        if (!entry.directory) {
            auto size = element.decode<int64_t>("size");
            auto sha256 = element.decode<std::string>("sha256");
            if (!size || !sha256) return std::nullopt;
            entry.size = *size;
            entry.sha256 = *sha256;
        }
        manifest.entries.push_back(std::move(entry));
    }
    return manifest;
}

std::optional<std::string> CodeManifest::signingKey(const std::filesystem::path& root) {
    auto text = readBeneath(root, keyPath, 1024);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
    return text;
}

std::expected<void, CodeManifest::Problem> CodeManifest::verify(const std::filesystem::path& root, std::string_view publicKey) {
    const auto manifestBytes = readBeneath(root, manifestPath, maximumManifestBytes);
    const auto signatureText = readBeneath(root, signaturePath, 1024);
    if (!manifestBytes || !signatureText) return std::unexpected(Problem::unsigned_);
    const auto signature = base64Decode(*signatureText);
    if (!signature || !Ed25519Key::verify(publicKey, std::string(signedPrefix) + *manifestBytes, *signature))
        return std::unexpected(Problem::badSignature);
    const auto manifest = decode(*manifestBytes);
    if (!manifest) return std::unexpected(Problem::unreadable);
    auto present = manifestScan().scan(root);
    if (!present || !sameContent(manifest->entries, *present)) return std::unexpected(Problem::mismatch);
    return {};
}

std::expected<void, UpdateFailure> CodeManifest::sign(const std::filesystem::path& root, const Ed25519Key& key) {
    std::error_code ignored;
    std::filesystem::create_directories(root / "META", ignored);
    if (auto written = writeFileAtomically(root / std::string(keyPath), base64Encode(key.publicKey()) + "\n"); !written)
        return std::unexpected(SystemFailure{"errno", EIO});
    auto manifest = of(root);
    if (!manifest) return std::unexpected(manifest.error());
    const std::string bytes = manifest->encode();
    auto signature = key.sign(std::string(signedPrefix) + bytes);
    if (!signature) return std::unexpected(SystemFailure{"crypto", static_cast<int>(signature.error().kind)});
    if (!writeFileAtomically(root / std::string(manifestPath), bytes) || !writeFileAtomically(root / std::string(signaturePath), base64Encode(*signature)))
        return std::unexpected(SystemFailure{"errno", EIO});
    return {};
}

std::expected<void, UpdateFailure> CodeManifest::applyModes(const std::filesystem::path& root) {
    const auto bytes = readBeneath(root, manifestPath, maximumManifestBytes);
    const auto manifest = bytes ? decode(*bytes) : std::nullopt;
    if (!manifest) return std::unexpected(UpdateError::of(UpdateError::Kind::unstableIdentity));
    // Folders last and deepest first, so a folder's own mode never blocks its contents.
    for (auto it = manifest->entries.rbegin(); it != manifest->entries.rend(); ++it) {
        const auto path = root / it->path;
        if (std::filesystem::is_symlink(path) || it->path.find("..") != std::string::npos) continue;
        std::error_code error;
        std::filesystem::permissions(path, std::filesystem::perms(it->mode & 0777), error);
        if (error && error != std::errc::no_such_file_or_directory) return std::unexpected(SystemFailure{"errno", error.value()});
    }
    return {};
}

}  // namespace vazadar

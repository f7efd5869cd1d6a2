#include "VazadarSessions/Pane/PaneDiscovery.hpp"

#include <array>
#include <system_error>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Files/StagedFile.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

SessionTrackerError failed(std::string message) { return SessionTrackerError::listenerFailed(std::move(message)); }

}  // namespace

std::string PaneDiscovery::socketPath(const std::filesystem::path& supportFolder) {
    return (supportFolder / socketName).string();
}

std::filesystem::path PaneDiscovery::discoveryPath(const std::filesystem::path& supportFolder) {
    return supportFolder / fileName;
}

std::optional<std::string> PaneDiscovery::makeToken() {
    std::array<unsigned char, 32> bytes{};
    if (!secureRandomBytes(bytes)) return std::nullopt;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(64);
    for (unsigned char byte : bytes) {
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 0xf]);
    }
    return token;
}

std::expected<std::string, SessionTrackerError> PaneDiscovery::discoveryData(const std::string& socketPath,
                                                                             const std::string& token) {
    JSONValue object = JSONValue::Object{{"path", socketPath}, {"token", token}, {"transport", "unix"}, {"v", 1}};
    auto encoded = object.sortedJSONData();
    if (!encoded) return std::unexpected(failed("cannot encode the pane discovery data"));
    return *encoded;
}

std::expected<void, SessionTrackerError> PaneDiscovery::writeDiscoveryFile(const std::filesystem::path& path,
                                                                           const std::string& socketPath,
                                                                           const std::string& token, uint32_t ownUser) {
    const std::filesystem::path folder = path.parent_path();
    const std::string folderText = folder.string();
    if (auto made = ensurePrivateDirectory(folder); !made) return std::unexpected(failed("cannot create " + folderText + ": " + made.error()));
    auto folderStatus = PathStatus::of(folder, false);
    if (!folderStatus || folderStatus->kind != PathStatus::Kind::directory || folderStatus->owner != ownUser)
        return std::unexpected(failed(folderText + " is not a directory owned by this user"));
    if (folderStatus->permissions != 0700) {
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
        if (error) return std::unexpected(failed("chmod " + folderText + ": " + error.message()));
    }
    auto existing = PathStatus::of(path, false);
    if (existing && existing->kind != PathStatus::Kind::regular)
        return std::unexpected(failed(path.string() + " exists and is not a regular file"));

    auto data = discoveryData(socketPath, token);
    if (!data) return std::unexpected(data.error());
    auto staged = StagedFile::create(path, *data, 0600);
    if (!staged) return std::unexpected(failed("write " + folderText + "/." + fileName + ".*.tmp: " + errorText(staged.error())));
    if (auto committed = staged->commit(); !committed)
        return std::unexpected(failed("rename " + path.string() + ": " + errorText(committed.error())));
    return {};
}

void PaneDiscovery::removeDiscoveryFile(const std::filesystem::path& path, const std::string& token) {
    auto bytes = readRegularFile(path, ReadOptions{.maxBytes = 65536, .requireOwner = true});
    if (!bytes) return;
    auto object = JSONValue::decode(*bytes);
    if (!object) return;
    const JSONValue* stored = object->member("token");
    auto text = stored ? stored->stringValue() : std::nullopt;
    if (!text || !constantTimeEqual(*text, token)) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace vazadar

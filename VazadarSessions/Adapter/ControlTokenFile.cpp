#include "VazadarSessions/Adapter/ControlTokenFile.hpp"

#include <array>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarSessions/Adapter/OwnerOnlyFiles.hpp"

namespace vazadar::ControlTokenFile {

std::filesystem::path fileURL(const std::string& socketPath) {
    return std::filesystem::path(socketPath).parent_path() / fileName;
}

std::optional<std::string> makeToken() { return makeToken(secureRandomBytes); }

std::optional<std::string> makeToken(const RandomSource& source) {
    std::array<unsigned char, 32> bytes{};
    if (!source || !source(bytes)) return std::nullopt;
    return lowercaseHex(bytes);
}

std::expected<void, AdapterAPIError> write(const std::string& token, const std::filesystem::path& file) {
    return write(token, file, OwnerOnlyFiles::applicationFolders());
}

std::expected<void, AdapterAPIError> write(const std::string& token, const std::filesystem::path& file,
                                           const std::vector<std::filesystem::path>& ownFolders) {
    return OwnerOnlyFiles::write(token, file, ownFolders);
}

void remove(const std::filesystem::path& file, const std::string& token) {
    if (token.empty()) return;
    OwnerOnlyFiles::removeIf(file, [&](std::string_view contents) { return constantTimeEqual(contents, token); });
}

}  // namespace vazadar::ControlTokenFile

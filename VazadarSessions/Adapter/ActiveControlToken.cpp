#include "VazadarSessions/Adapter/ActiveControlToken.hpp"

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarSessions/Adapter/OwnerOnlyFiles.hpp"

namespace vazadar {

ActiveControlToken::ActiveControlToken()
    : ActiveControlToken(OwnerOnlyFiles::applicationFolders(), secureRandomBytes) {}

ActiveControlToken::ActiveControlToken(std::vector<std::filesystem::path> ownFolders, ControlTokenFile::RandomSource source)
    : ownFolders_(std::move(ownFolders)), source_(std::move(source)) {}

std::expected<std::string, std::string> ActiveControlToken::renew(const std::string& socketPath) {
    release();
    auto token = ControlTokenFile::makeToken(source_);
    if (!token) return std::unexpected(std::string("No secure random bytes were available, so no control token was made."));
    const auto file = ControlTokenFile::fileURL(socketPath);
    if (auto written = ControlTokenFile::write(*token, file, ownFolders_); !written)
        return std::unexpected(written.error().description());
    token_ = *token;
    file_ = file;
    return *token;
}

void ActiveControlToken::release() {
    if (token_ && file_) ControlTokenFile::remove(*file_, *token_);
    token_.reset();
    file_.reset();
}

}  // namespace vazadar

#include "VazadarIntegration/Core/IntegrationFiles.hpp"

#include <system_error>

#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar::IntegrationFiles {

namespace fs = std::filesystem;

std::optional<std::string> read(const fs::path& path) {
    auto bytes = readReporting(path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::expected<std::string, std::string> readReporting(const fs::path& path) {
    ReadOptions options;
    options.maxBytes = 64 * 1024 * 1024;
    auto bytes = readRegularFile(resolved(path), options);
    if (!bytes) return std::unexpected(bytes.error().message);
    return std::move(*bytes);
}

std::expected<void, std::string> writeAtomically(const fs::path& path, std::string_view bytes, unsigned mode) {
    WriteOptions options;
    options.mode = static_cast<mode_t>(mode);
    options.fsync = true;
    auto written = writeFileAtomically(path, bytes, options);
    if (!written) return std::unexpected(written.error().message);
    return {};
}

std::expected<void, std::string> writeKeepingPermissions(const fs::path& path, std::string_view bytes,
                                                         const fs::path& permissionsFrom) {
    const fs::path target = resolved(path);
    std::error_code ec;
    unsigned mode = 0644;
    const auto status = fs::status(resolved(permissionsFrom), ec);
    if (!ec && fs::exists(status)) mode = static_cast<unsigned>(status.permissions()) & 07777;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected("Could not write " + target.string() + ": " + ec.message());
    if (auto written = writeAtomically(target, bytes, mode); !written) {
        return std::unexpected("Could not write " + target.string() + ": " + written.error());
    }
    return {};
}

std::expected<void, std::string> setMode(const fs::path& path, unsigned mode) {
    std::error_code ec;
    fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace, ec);
    if (ec) return std::unexpected(ec.message());
    return {};
}

fs::path resolved(const fs::path& path) {
    std::error_code ec;
    auto out = fs::weakly_canonical(path, ec);
    return ec ? path : out;
}

}  // namespace vazadar::IntegrationFiles

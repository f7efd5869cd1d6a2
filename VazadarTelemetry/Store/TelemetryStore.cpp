#include "VazadarTelemetry/Store/TelemetryStore.hpp"

#include <system_error>

#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

TelemetryStore::TelemetryStore(const std::filesystem::path& directory) : url_(directory / fileName) {}

TelemetryFile TelemetryStore::load() const {
    auto bytes = readRegularFile(url_, ReadOptions{.maxBytes = maxFileBytes, .requireOwner = true});
    if (!bytes) return TelemetryFile{};
    auto file = decodeJSON<TelemetryFile>(*bytes);
    if (!file || file->v != TelemetryFile::currentVersion) return TelemetryFile{};
    return std::move(*file);
}

std::expected<void, std::string> TelemetryStore::save(const TelemetryFile& file) const {
    auto bytes = encodeJSON(toJSON(file));
    if (!bytes) return std::unexpected("The telemetry file could not be encoded (" + bytes.error().description + "); " + url_.string() + " was left unchanged.");
    if (!OwnerOnlyFile::makeFolder(url_.parent_path()))
        return std::unexpected("The folder " + url_.parent_path().string() + " could not be made private to this user; " + url_.string() +
                               " was left unchanged.");
    auto written = writeFileAtomically(url_, *bytes, WriteOptions{.mode = 0600, .fsync = true});
    if (!written) return std::unexpected(written.error().message);
    return {};
}

std::expected<void, std::string> TelemetryStore::remove() const {
    std::error_code error;
    if (std::filesystem::remove(url_, error)) return {};
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::unexpected("The file " + url_.string() + " could not be removed: " + error.message() + ".");
}

}  // namespace vazadar

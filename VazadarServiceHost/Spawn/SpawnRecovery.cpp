#include "VazadarServiceHost/Spawn/SpawnRecovery.hpp"

#include <span>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

SpawnRecoveryError fileSystemError(const std::string& what, const std::error_code& error) {
    return {SpawnRecoveryError::Kind::fileSystem, what + ": " + error.message()};
}

std::expected<SpawnRecovery::Entry, SpawnRecoveryError> readEntry(const fs::path& file) {
    auto bytes = readRegularFile(file, {.maxBytes = 64 * 1024});
    if (!bytes) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::fileSystem, bytes.error().message});
    auto json = parseJSON(*bytes);
    if (!json || !json->is_object()) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::decoding, "not a JSON object"});
    const JSONIn in(*json);
    auto attempt = in.decode<std::string>("attemptId");
    if (!attempt) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::decoding, attempt.error().description});
    auto record = in.decode<SpawnRecord>("record");
    if (!record) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::decoding, record.error().description});
    if (!SpawnRecovery::isValid(*record)) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::corruptFile, {}});
    return SpawnRecovery::Entry{std::move(*attempt), *record};
}

}  // namespace

std::string SpawnRecoveryError::description() const {
    switch (kind) {
        case Kind::invalidFileName: return "the spawn record is not valid (error 514)";
        case Kind::corruptFile: return "the ledger entry holds an invalid spawn record (error 259)";
        case Kind::fileSystem: return "ledger file error: " + detail;
        case Kind::decoding: return "ledger entry cannot be decoded: " + detail;
    }
    return {};
}

fs::path SpawnRecovery::entryPath(const std::string& attemptId) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(attemptId.data());
    return directory_ / (lowercaseHex(std::span(bytes, attemptId.size())) + ".json");
}

bool SpawnRecovery::isValid(const SpawnRecord& record) {
    return record.pid > 1 && record.processGroupID == record.pid && record.startTimeNanos != 0;
}

std::expected<void, SpawnRecoveryError> SpawnRecovery::record(const std::string& attemptId, const SpawnRecord& record) const {
    if (!isValid(record)) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::invalidFileName, {}});
    std::error_code error;
    if (!fs::is_directory(directory_, error)) {
        fs::create_directories(directory_, error);
        if (error) return std::unexpected(fileSystemError("cannot create " + directory_.string(), error));
        fs::permissions(directory_, fs::perms::owner_all, error);
        if (error) return std::unexpected(fileSystemError("cannot restrict " + directory_.string(), error));
    }
    JSON entry = JSON::object();
    entry["attemptId"] = attemptId;
    entry["record"] = toJSON(record);
    auto text = encodeJSON(entry);
    if (!text) return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::decoding, "cannot encode the entry"});
    if (auto written = writeFileAtomically(entryPath(attemptId), *text, {.mode = 0600}); !written)
        return std::unexpected(SpawnRecoveryError{SpawnRecoveryError::Kind::fileSystem, written.error().message});
    return {};
}

std::expected<void, SpawnRecoveryError> SpawnRecovery::remove(const std::string& attemptId) const {
    std::error_code error;
    const fs::path file = entryPath(attemptId);
    if (!fs::remove(file, error) || error) {
        if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::unexpected(fileSystemError("cannot remove " + file.string(), error));
    }
    return {};
}

std::expected<void, SpawnRecoveryError> SpawnRecovery::reconcile(
    const Handler& handler, const std::function<void(const fs::path&, const SpawnRecoveryError&)>& corrupt) const {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(directory_, error))) return {};
    fs::directory_iterator listing(directory_, error);
    if (error) return std::unexpected(fileSystemError("cannot list " + directory_.string(), error));
    std::vector<fs::path> files;
    for (auto end = fs::directory_iterator(); listing != end; listing.increment(error)) {
        if (error) return std::unexpected(fileSystemError("cannot list " + directory_.string(), error));
        if (listing->path().extension() == ".json") files.push_back(listing->path());
    }
    for (const auto& file : files) {
        auto entry = readEntry(file);
        if (!entry) {
            // Kept out of every later walk, so one bad file does not block launches for good.
            fs::rename(file, fs::path(file.string() + ".corrupt"), error);
            if (corrupt) corrupt(file, entry.error());
            if (error) return std::unexpected(fileSystemError("cannot set aside " + file.string(), error));
            continue;
        }
        if (handler(entry->attemptId, entry->record) == Verdict::keep) continue;
        if (!fs::remove(file, error) || error) {
            if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::unexpected(fileSystemError("cannot remove " + file.string(), error));
        }
    }
    return {};
}

}  // namespace vazadar

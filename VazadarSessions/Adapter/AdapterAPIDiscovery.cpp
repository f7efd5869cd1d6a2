#include "VazadarSessions/Adapter/AdapterAPIDiscovery.hpp"

#include <cstdlib>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Adapter/OwnerOnlyFiles.hpp"

namespace vazadar::AdapterAPIDiscovery {

std::filesystem::path fileURL(const std::optional<std::string>& apiFile, const std::filesystem::path& applicationSupport) {
    if (apiFile && !apiFile->empty()) return *apiFile;
    return applicationSupport / fileName;
}

std::filesystem::path fileURL() {
    const char* value = std::getenv(fileVariable);
    return fileURL(value ? std::optional<std::string>(value) : std::nullopt, AppPaths::applicationSupport());
}

std::expected<std::string, AdapterAPIError> write(const std::string& socketPath, const std::string& token, int64_t pid) {
    JSONValue document(JSONValue::Object{
        {"api", JSONValue(1)},
        {"basePath", JSONValue(std::string(basePath))},
        {"pid", JSONValue(pid)},
        {"socketPath", JSONValue(socketPath)},
        {"token", JSONValue(token)},
    });
    auto bytes = document.sortedJSONData();
    if (!bytes) return std::unexpected(AdapterAPIError{"the document could not be encoded"});
    return std::move(*bytes);
}

std::expected<void, AdapterAPIError> publish(const std::filesystem::path& file, const std::string& socketPath,
                                             const std::string& token, int64_t pid) {
    return publish(file, socketPath, token, pid, OwnerOnlyFiles::applicationFolders());
}

std::expected<void, AdapterAPIError> publish(const std::filesystem::path& file, const std::string& socketPath,
                                             const std::string& token, int64_t pid,
                                             const std::vector<std::filesystem::path>& ownFolders) {
    auto bytes = write(socketPath, token, pid);
    if (!bytes) return std::unexpected(bytes.error());
    return OwnerOnlyFiles::write(*bytes, file, ownFolders);
}

void removeIfCurrent(const std::filesystem::path& file, const std::string& token) {
    if (token.empty()) return;
    OwnerOnlyFiles::removeIf(file, [&](std::string_view contents) {
        auto document = JSONValue::decode(contents);
        if (!document) return false;
        const JSONValue* stored = document->member("token");
        auto text = stored ? stored->stringValue() : std::nullopt;
        return text && constantTimeEqual(*text, token);
    });
}

}  // namespace vazadar::AdapterAPIDiscovery

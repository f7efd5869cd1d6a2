#include "VazadarServiceHost/Spawn/ProviderProbe.hpp"

#include <charconv>
#include <filesystem>
#include <vector>

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarServiceHost/Spawn/BoundedOutput.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"

namespace vazadar::ProviderProbe {

namespace fs = std::filesystem;

namespace {

constexpr int64_t versionOutputLimit = 4096;

std::vector<std::string_view> splitDropEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

std::optional<std::string> canonicalPath(const std::string& path) {
    auto real = resolvedRealPath(path.c_str());
    if (!real) return std::nullopt;
    return *real;
}

ExecutableStatus ExecutableStatus::probe(const std::string& path) {
    ExecutableStatus status;
    status.confirmedPath = path;
    auto entry = EntryStatus::of(path.c_str(), true);
    status.isRegularFile = entry && entry->kind != EntryStatus::Kind::directory;
    status.isExecutable = status.isRegularFile && CurrentProcess::canExecute(path);
    status.canonicalPath = ProviderProbe::canonicalPath(path);
    return status;
}

GitAvailability gitAvailability(const std::string& systemGit) {
    const ExecutableStatus status = ExecutableStatus::probe(systemGit);
    if (status.isUsable()) return {GitAvailability::Kind::ready, *status.canonicalPath};
    return {GitAvailability::Kind::missing, {}};
}

std::optional<GitVersion> GitVersion::parse(const std::string& text) {
    const auto tokens = splitDropEmpty(text, ' ');
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "version") continue;
        std::vector<int64_t> numbers;
        for (std::string_view piece : splitDropEmpty(tokens[i + 1], '.')) {
            size_t digits = 0;
            while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
            int64_t number = 0;
            auto [end, error] = std::from_chars(piece.data(), piece.data() + digits, number);
            if (digits == 0 || error != std::errc() || end != piece.data() + digits) continue;
            numbers.push_back(number);
        }
        if (numbers.size() >= 2) return GitVersion{numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0};
    }
    return std::nullopt;
}

std::expected<GitVersion, GitVersionFailure> gitVersion(const std::string& path, double timeoutSeconds) {
    const fs::path output = fs::temp_directory_path() / (std::string(versionOutputPrefix) + randomUUIDText() + ".txt");
    SpawnRequest request;
    request.executablePath = path;
    request.arguments = {"--version"};
    request.pathEntries = std::vector<std::string>{"/usr/bin", "/bin"};
    request.outputPath = output;
    request.outputLimitBytes = versionOutputLimit;
    auto record = ProcessHost::spawn(request);
    if (!record) return std::unexpected(record.error());

    const auto exit = ProcessHost::waitForExit(*record, timeoutSeconds);
    if (!exit) ProcessHost::terminate(*record);
    const BoundedOutput answer = BoundedOutput::read(output, versionOutputLimit);
    std::error_code ignored;
    fs::remove(output, ignored);
    if (!exit || *exit != 0) return std::unexpected(ProviderProbeError{path});
    auto version = GitVersion::parse(answer.text);
    if (!version) return std::unexpected(ProviderProbeError{path});
    return *version;
}

}  // namespace vazadar::ProviderProbe

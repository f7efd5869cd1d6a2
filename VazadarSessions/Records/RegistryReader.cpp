#include "VazadarSessions/Records/RegistryReader.hpp"

#include <charconv>
#include <set>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"

namespace vazadar {

namespace fs = std::filesystem;

RegistryReader::RegistryReader() : processStart(processStartDate) {}

std::optional<int32_t> RegistryReader::fallbackPID(std::string_view name) {
    constexpr std::string_view suffix = ".json";
    if (!name.ends_with(suffix)) return std::nullopt;
    std::string_view number = name.substr(0, name.size() - suffix.size());
    if (number.empty()) return std::nullopt;
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.empty()) return std::nullopt;
    for (char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

RegistryScan RegistryReader::scan(const fs::path& directory) {
    workCounts.scans += 1;
    RegistryScan result;
    std::vector<std::string> names;
    {
        std::error_code ec;
        fs::directory_iterator it(directory, ec), end;
        for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
        if (ec) {
            entries.clear();
            return RegistryScan{{}, {}, false};
        }
    }

    std::set<fs::path> seen;
    for (const auto& name : names) {
        auto fallback = fallbackPID(name);
        if (!fallback) continue;
        fs::path url = directory / name;
        seen.insert(url);

        auto unreadable = [&] {
            entries.erase(url);
            std::error_code ec;
            if (fs::exists(fs::symlink_status(url, ec))) result.unreadable.insert(name);
        };

        auto revision = SessionFileRevision::read(url, true);
        if (!revision || revision->size > static_cast<int64_t>(maxFileBytes)) {
            unreadable();
            continue;
        }
        std::optional<RegistryRow> row;
        auto cached = entries.find(url);
        if (cached != entries.end() && cached->second.revision == *revision) {
            workCounts.cacheHits += 1;
            row = cached->second.row;
        } else {
            workCounts.fileReads += 1;
            auto file = readBoundedRegularFile(url, maxFileBytes);
            if (!file) {
                unreadable();
                continue;
            }
            workCounts.parses += 1;
            if (auto json = JSONValue::decode(file->bytes)) row = RegistryRow::fromJSONValue(*json, fallback);
            auto after = SessionFileRevision::read(url, true);
            if (!after || *after != *revision || file->revision != *revision) {
                entries.erase(url);
            } else if (entries.empty() || entries.contains(url) || entries.size() < maxEntries) {
                entries[url] = Entry{*revision, row};
            }
        }

        if (!row) {
            result.unreadable.insert(name);
            continue;
        }
        if (row->pid && row->startedAt && processStart) {
            auto started = processStart(*row->pid);
            if (started && started->timeIntervalSince(*row->startedAt) > pidReuseTolerance) continue;  // reused pid
        }
        result.rows.emplace(name, std::move(*row));
    }
    std::erase_if(entries, [&](const auto& entry) { return !seen.contains(entry.first); });
    result.directoryReadable = true;
    return result;
}

}  // namespace vazadar

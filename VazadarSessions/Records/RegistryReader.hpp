#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarSessions/Records/SessionFileRevision.hpp"

namespace vazadar {

struct RegistryScan {
    std::map<std::string, RegistryRow> rows;  // by file name, such as "4242.json"
    std::set<std::string> unreadable;
    bool directoryReadable = true;
    bool operator==(const RegistryScan&) const = default;
};

// Scans the registry folder, re-reading only files whose revision changed and leaving out
// rows whose process id now belongs to a newer process.
struct RegistryReader {
    static constexpr size_t maxEntries = 256;
    static constexpr size_t maxFileBytes = 1024 * 1024;
    static constexpr double pidReuseTolerance = 5;  // seconds

    struct Entry {
        SessionFileRevision revision;
        std::optional<RegistryRow> row;
        bool operator==(const Entry&) const = default;
    };
    struct WorkCounts {
        int64_t scans = 0;
        int64_t fileReads = 0;
        int64_t parses = 0;
        int64_t cacheHits = 0;
        bool operator==(const WorkCounts&) const = default;
    };

    std::map<std::filesystem::path, Entry> entries;
    WorkCounts workCounts;
    // Start time of a live process; processStartDate unless replaced.
    std::function<std::optional<Date>(int32_t)> processStart;

    RegistryReader();

    RegistryScan scan(const std::filesystem::path& directory);

    // The process id a registry file name carries ("4242.json"), or nothing for other names.
    static std::optional<int32_t> fallbackPID(std::string_view fileName);
};

}  // namespace vazadar

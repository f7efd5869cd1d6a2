#pragma once
// The hook error log the generated scripts append to when a delivery fails, and its reader.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct HookDeliveryLog {
    struct Entry {
        int64_t curlExit = 0;
        Date at;
        bool operator==(const Entry&) const = default;
        // "Last hook error: curl exit <n> at <time>", with "d MMM, " before the time when the
        // entry is not from today (local time).
        std::string lastErrorText(Date now) const;
    };

    // <supportFolder>/hook-errors.log; the scripts carry this path written out in full.
    static std::filesystem::path fileURL(const std::filesystem::path& supportFolder);
    // The last well-formed line, or nothing.
    static std::optional<Entry> lastEntry(const std::filesystem::path& file);
    // The last well-formed line of the log's text.
    static std::optional<Entry> lastEntryIn(std::string_view text);
};

}  // namespace vazadar

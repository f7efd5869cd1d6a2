#pragma once
// Every user-facing text of the topic feature, looked up in the "Topics" strings table with
// the built-in English texts as fallback.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vazadar {

struct TopicCopy {
    TopicCopy() = delete;

    static std::string localized(std::string_view key);
    // Fills "{n}" with the count, or with the text of "topics.overflow" from 100 up.
    static std::string localized(std::string_view key, int64_t count);
    // Fills every "{name}" that has an entry; other placeholders stay.
    static std::string localized(std::string_view key, const std::map<std::string, std::string>& values);

    // The built-in English table.
    static const std::map<std::string, std::string, std::less<>>& fallbacks();
};

// Replaces every occurrence of `placeholder` in `text` (literal, case-sensitive).
std::string replacingOccurrences(std::string text, std::string_view placeholder, std::string_view replacement);

}  // namespace vazadar

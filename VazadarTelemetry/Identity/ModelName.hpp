#pragma once
// Reduces the free-form model name an agent reports to a short lower-case name of a known
// model family, or to "other", so day aggregates never carry arbitrary text.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct ModelName {
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789._:-";
    static constexpr std::string_view fallback = "other";
    // The most distinct model names one day keeps before folding further ones into "other".
    static constexpr size_t maxDistinct = 16;
    static constexpr size_t minLength = 2;
    static constexpr size_t maxLength = 48;
    // The model families, tried in this order; each must match the whole name.
    static constexpr std::array<std::string_view, 10> patterns{
        R"(^claude-(opus|sonnet|haiku)-\d[a-z0-9.-]{0,20}$)",
        R"(^gpt-\d[a-z0-9.-]{0,20}$)",
        R"(^o[134](-(mini|pro|preview|high|medium|low))?(-\d{4}-\d{2}-\d{2})?$)",
        R"(^codex-(mini|\d)[a-z0-9.-]{0,20}$)",
        R"(^glm-\d[a-z0-9.-]{0,16}$)",
        R"(^gemini-\d[a-z0-9.-]{0,20}$)",
        R"(^qwen\d[a-z0-9.:-]{0,24}$)",
        R"(^deepseek-(v\d|r\d|chat|coder)[a-z0-9.-]{0,16}$)",
        R"(^kimi-k\d[a-z0-9.-]{0,16}$)",
        R"(^grok-\d[a-z0-9.-]{0,16}$)",
    };

    // Nothing for nothing or a blank name; otherwise an allowed name or "other". Spaces and
    // tabs are trimmed (line breaks are not), the name is lower-cased and a bracketed suffix
    // ("[1m]") is cut without trimming again.
    static std::optional<std::string> sanitize(const std::optional<std::string>& name);
    // Whether `name` passes unchanged: "other", or 2 to 48 characters of the alphabet that one
    // of the patterns matches whole.
    static bool isAllowed(std::string_view name);
};

}  // namespace vazadar

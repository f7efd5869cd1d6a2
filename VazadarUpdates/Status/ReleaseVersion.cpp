#include "VazadarUpdates/Status/ReleaseVersion.hpp"

#include <algorithm>
#include <charconv>
#include <string>


namespace vazadar {

namespace {

// Swift's Int(text): an optional sign, then decimal digits only, within 64 bits.
std::optional<int64_t> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> strictNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    return parseInteger(text);
}

std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::vector<int64_t> versionComponents(std::string_view text) {
    std::string_view core;
    for (auto run : splitKeepingEmpty(text, "-"))
        if (!run.empty()) {
            core = run;
            break;
        }
    std::vector<int64_t> values;
    for (auto piece : splitKeepingEmpty(core, ".")) {
        if (piece.empty()) continue;
        const auto value = parseInteger(piece);
        if (!value || *value < 0) break;
        values.push_back(*value);
    }
    return values;
}

bool isDottedVersion(std::string_view text) { return versionComponents(text).size() >= 2; }

std::optional<ReleaseVersion> parseReleaseVersion(std::string_view text) {
    const auto parts = splitKeepingEmpty(text, "-rc");
    if (parts.size() > 2) return std::nullopt;
    const auto numbers = splitKeepingEmpty(parts[0], ".");
    if (numbers.size() != 3) return std::nullopt;
    ReleaseVersion version;
    int64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < 3; ++i) {
        const auto value = strictNumber(numbers[i]);
        if (!value) return std::nullopt;
        *fields[i] = *value;
    }
    if (parts.size() == 2) {
        const auto candidate = strictNumber(parts[1]);
        if (!candidate) return std::nullopt;
        version.candidate = *candidate;
    }
    return version;
}

int compareVersionComponents(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int64_t x = i < a.size() ? a[i] : 0;
        const int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool isVersionOlderThan(std::string_view a, std::string_view b) {
    if (const int order = compareVersionComponents(versionComponents(a), versionComponents(b))) return order < 0;
    const auto first = parseReleaseVersion(a);
    const auto second = parseReleaseVersion(b);
    if (!first || !second) return false;
    if (!first->candidate) return false;
    if (!second->candidate) return true;
    return *first->candidate < *second->candidate;
}

}  // namespace vazadar

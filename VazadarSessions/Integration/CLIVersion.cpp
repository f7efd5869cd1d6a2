#include "VazadarSessions/Integration/CLIVersion.hpp"

#include <charconv>

namespace vazadar {

std::optional<CLIVersion> CLIVersion::parse(std::string_view text) {
    // First piece between spaces (only U+0020 separates).
    size_t b = text.find_first_not_of(' ');
    std::string_view piece;
    if (b != std::string_view::npos) {
        size_t e = text.find(' ', b);
        piece = text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
    }
    CLIVersion v;
    size_t start = 0;
    for (;;) {
        size_t dot = piece.find('.', start);
        std::string_view part = piece.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) return std::nullopt;
        std::string_view digits = part;
        if (digits.front() == '+' || digits.front() == '-') {
            bool negative = digits.front() == '-';
            digits.remove_prefix(1);
            if (digits.empty()) return std::nullopt;
            // "-0" reads as 0, which is not negative.
            if (negative && digits.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
        }
        uint64_t n = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
        v.parts.push_back(n);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (v.parts.size() < 2) return std::nullopt;
    return v;
}

std::string CLIVersion::description() const {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '.';
        out += std::to_string(parts[i]);
    }
    return out;
}

std::strong_ordering operator<=>(const CLIVersion& a, const CLIVersion& b) {
    size_t n = std::max(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < n; ++i) {
        uint64_t x = i < a.parts.size() ? a.parts[i] : 0;
        uint64_t y = i < b.parts.size() ? b.parts[i] : 0;
        if (x != y) return x <=> y;
    }
    return std::strong_ordering::equal;
}

}  // namespace vazadar

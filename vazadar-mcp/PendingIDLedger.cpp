#include "vazadar-mcp/PendingIDLedger.hpp"

#include <charconv>
#include <cmath>

#include "vazadar-mcp/StrictJSONScanner.hpp"

namespace vazadar::mcp {

namespace {

std::optional<double> wholeNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

bool PendingIDLedger::admit(const std::string& id) {
    if (ids_.size() >= maxEntries || bytes_ + id.size() > maxBytes) return false;
    ids_.push_back(id);
    bytes_ += id.size();
    return true;
}

bool PendingIDLedger::equivalent(std::string_view pending, std::string_view answer) {
    bool pendingString = pending.starts_with('"');
    bool answerString = answer.starts_with('"');
    if (pendingString && answerString) {
        StrictJSONScanner a(pending), b(answer);
        auto left = a.decodeString();
        auto right = b.decodeString();
        return left && right && *left == *right;
    }
    auto left = wholeNumber(pending);
    auto right = wholeNumber(answer);
    return left && right && std::isfinite(*right) && *left == *right;
}

std::optional<std::size_t> PendingIDLedger::pendingIndex(std::string_view id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return i;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (!equivalent(ids_[i], id)) continue;
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

void PendingIDLedger::release(std::string_view id) {
    auto index = pendingIndex(id);
    if (!index) return;
    bytes_ -= ids_[*index].size();
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*index));
}

void PendingIDLedger::clear() {
    ids_.clear();
    bytes_ = 0;
}

}  // namespace vazadar::mcp

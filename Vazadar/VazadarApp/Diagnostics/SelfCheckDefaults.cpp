#include "Vazadar/VazadarApp/Diagnostics/SelfCheckDefaults.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

namespace {

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r' || text.front() == '\v' || text.front() == '\f'))
        text.remove_prefix(1);
    return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

SelfCheckDefaults::SelfCheckDefaults() : store_(std::make_shared<PreferencesStore>()) {}

std::optional<JSON> SelfCheckDefaults::object(std::string_view key) const { return store_->object(key); }

void SelfCheckDefaults::set(std::string_view key, std::optional<JSON> value) {
    if (!value || value->is_null()) {
        store_->remove(key);
        return;
    }
    store_->set(key, std::move(*value));
}

bool SelfCheckDefaults::booleanOfText(std::string_view text) {
    text = skipSpace(text);
    if (text.empty()) return false;
    const char first = lower(text.front());
    if (first == 'y' || first == 't') return true;
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    return !text.empty() && text.front() >= '1' && text.front() <= '9';
}

int64_t SelfCheckDefaults::integerOfText(std::string_view text) {
    text = skipSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        return !text.empty() && text.front() == '-' ? std::numeric_limits<int64_t>::min()
                                                    : std::numeric_limits<int64_t>::max();
    }
    return error == std::errc() ? value : 0;
}

double SelfCheckDefaults::numberOfText(std::string_view text) {
    text = skipSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

bool SelfCheckDefaults::boolean(std::string_view key) const {
    const auto value = object(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) return booleanOfText(value->get<std::string>());
    return false;
}

int64_t SelfCheckDefaults::integer(std::string_view key) const {
    const auto value = object(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (auto whole = store_->integer(key)) return *whole;
    if (value->is_string()) return integerOfText(value->get<std::string>());
    return 0;
}

double SelfCheckDefaults::number(std::string_view key) const {
    const auto value = object(key);
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return numberOfText(value->get<std::string>());
    return 0;
}

std::optional<std::string> SelfCheckDefaults::string(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number_integer()) return value->dump();
    if (value->is_number_float()) return formatShortest(value->get<double>());
    return std::nullopt;
}

}  // namespace vazadar

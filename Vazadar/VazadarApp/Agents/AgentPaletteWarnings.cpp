#include "Vazadar/VazadarApp/Agents/AgentPaletteWarnings.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace vazadar {

namespace {

bool startsWithAny(std::string_view note, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return note.starts_with(p); });
}

std::optional<std::string> warning(std::string_view note) {
    constexpr std::string_view unknownStart = "unknown field '", unknownEnd = "' ignored";
    if (note.size() >= unknownStart.size() + unknownEnd.size() && note.starts_with(unknownStart) &&
        note.ends_with(unknownEnd)) {
        const auto name = note.substr(unknownStart.size(), note.size() - unknownStart.size() - unknownEnd.size());
        if (name.empty()) return std::nullopt;
        return "Ignored unknown field: " + std::string(name);
    }
    if (startsWithAny(note, {"baseHue ", "attentionHue "})) return "Colour adjusted to keep states distinct";
    if (startsWithAny(note, {"gamut:", "wcag:", "salience guard:"})) return "Colour adjusted for contrast";
    if (startsWithAny(note, {"proximity:", "salience:", "attention:"}))
        return "Choose a different attention colour for clarity";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> agentPaletteWarnings(const std::vector<std::string>& notes) {
    std::vector<std::string> out;
    for (const auto& note : notes) {
        auto text = warning(note);
        if (text && std::find(out.begin(), out.end(), *text) == out.end()) out.push_back(std::move(*text));
    }
    return out;
}

}  // namespace vazadar

#include "VazadarRender/Tiles/DetailTileText.hpp"

namespace vazadar {

namespace {

std::string joinNonEmpty(const std::vector<std::string_view>& parts, std::string_view separator) {
    std::string out;
    for (auto part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace

std::string DetailTileText::allText() const {
    std::vector<std::string_view> parts{title, provider, state, tool, timer};
    for (const auto& line : lines) parts.push_back(line);
    parts.push_back(exitLine);
    return joinNonEmpty(parts, "\n");
}

std::string DetailTileText::accessibility() const {
    if (!hubAccessibility.empty()) return joinNonEmpty({hubAccessibility, exitLine}, ", ");
    std::vector<std::string_view> parts{title, state, tool, timer};
    for (size_t i = 0; i < lines.size() && i < 2; ++i) parts.push_back(lines[i]);
    return joinNonEmpty(parts, ", ");
}

void hashInto(Hasher& h, const DetailTileText& t) {
    h.combineAll(t.kind, t.uid, t.title, t.provider);
    h.combine(t.agent.has_value());
    if (t.agent) h.combine(t.agent->rawValue);
    h.combineAll(t.state, toString(t.activity), t.tool, t.timer);
    h.combineWord(t.lines.size());
    for (const auto& line : t.lines) h.combine(line);
    h.combineAll(t.isRemote, t.focusHeader, t.exitLine, t.hubAccessibility);
}

}  // namespace vazadar

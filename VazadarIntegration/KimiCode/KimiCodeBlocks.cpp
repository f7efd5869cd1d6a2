#include "VazadarIntegration/KimiCode/KimiCodeBlocks.hpp"

namespace vazadar {
namespace {

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos; }

// The character just before `at` is a line feed that is not the end of a CR LF pair.
bool lineFeedBefore(std::string_view text, size_t at) {
    return at > 0 && text[at - 1] == '\n' && !(at > 1 && text[at - 2] == '\r');
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

KimiCodeBlocks::KimiCodeBlocks(std::string variantID, std::string hookPath)
    : variantID_(std::move(variantID)), hookPath_(std::move(hookPath)) {}

const std::vector<std::string>& KimiCodeBlocks::hookEvents() {
    static const std::vector<std::string> events = {"SessionStart", "SessionEnd", "TurnStarted", "PostToolUse",
                                                    "PostToolUseFailure", "PermissionRequest", "PermissionResult", "Stop",
                                                    "Interrupt", "PreCompact", "PostCompact", "Error"};
    return events;
}

std::string KimiCodeBlocks::startMarker() const { return "# " + variantID_ + "-status-hooks-start"; }

std::string KimiCodeBlocks::endMarker() const { return "# " + variantID_ + "-status-hooks-end"; }

std::string KimiCodeBlocks::commandValue(const std::string& event) const {
    const std::string word = "'" + replacingAll(hookPath_, "'", "'\\''") + "' " + event;
    return replacingAll(replacingAll(word, "\\", "\\\\"), "\"", "\\\"");
}

std::string KimiCodeBlocks::renderBlock() const {
    std::string out = startMarker() + "\n";
    for (const auto& event : hookEvents()) {
        out += "[[hooks]]\n";
        out += "event = \"" + event + "\"\n";
        out += "command = \"" + commandValue(event) + "\"\n";
        out += "timeout = 3\n\n";
    }
    return out + endMarker();
}

std::optional<KimiCodeBlocks::Range> KimiCodeBlocks::blockRange(std::string_view text) const {
    const std::string start = startMarker(), end = endMarker();
    const auto s = text.find(start);
    if (s == std::string_view::npos) return std::nullopt;
    const auto e = text.find(end, s + start.size());
    if (e == std::string_view::npos) return std::nullopt;
    return Range{s, e + end.size()};
}

std::optional<KimiCodeBlocks::Range> KimiCodeBlocks::removalRange(std::string_view text) const {
    auto range = blockRange(text);
    if (!range) return std::nullopt;
    auto [s, e] = *range;
    if (e < text.size() && text[e] == '\n') ++e;
    if (lineFeedBefore(text, s) && s - 1 > 0 && lineFeedBefore(text, s - 1)) --s;
    return Range{s, e};
}

bool KimiCodeBlocks::isBlockCurrent(std::string_view text) const {
    auto range = blockRange(text);
    return range && text.substr(range->first, range->second - range->first) == renderBlock();
}

std::string KimiCodeBlocks::placing(std::string_view text) const {
    const std::string block = renderBlock();
    if (auto range = blockRange(text)) {
        std::string out(text);
        out.replace(range->first, range->second - range->first, block);
        return out;
    }
    if (isBlank(text)) return block + "\n";
    std::string out(text);
    if (!lineFeedBefore(out, out.size())) out += "\n";
    return out + "\n" + block + "\n";
}

std::string KimiCodeBlocks::removing(std::string_view text) const {
    auto range = removalRange(text);
    if (!range) return std::string(text);
    std::string out(text);
    out.erase(range->first, range->second - range->first);
    return out;
}

}  // namespace vazadar

#include "VazadarSessions/Sources/Adapter/AdapterAllowFingerprint.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fmt/format.h>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar::AdapterAllowFingerprint {

namespace {

constexpr uint32_t eventOptions = 0x80 | 0x100 | 0x200 | 0x400;

}  // namespace

std::string lengthPrefixed(std::string_view text) { return std::to_string(text.size()) + ":" + std::string(text); }

std::string bitPattern(double value) { return fmt::format("{:x}", std::bit_cast<uint64_t>(value + 0.0)); }

std::string text(const AgentDescriptor& descriptor, const std::vector<std::string>& urlSchemes,
                 const std::optional<AdapterIconSpec>& icon) {
    const auto& palette = descriptor.palette;
    std::vector<std::string> parts{"vazadar-allow-v1",
                                   lengthPrefixed(descriptor.displayName),
                                   lengthPrefixed(descriptor.shortName),
                                   bitPattern(palette.baseHue),
                                   bitPattern(palette.chroma),
                                   bitPattern(palette.lightness),
                                   palette.attentionHue ? bitPattern(*palette.attentionHue) : "-"};
    auto schemes = urlSchemes;
    std::ranges::sort(schemes);
    std::string joined;
    for (const auto& scheme : schemes) {
        if (!joined.empty()) joined += ",";
        joined += lengthPrefixed(scheme);
    }
    parts.push_back(joined);
    parts.push_back(lengthPrefixed(descriptor.homepage ? descriptor.homepage->absoluteString : ""));
    if (uint32_t events = descriptor.capabilities.rawValue & eventOptions) parts.push_back("events:" + std::to_string(events));

    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += "|";
        out += part;
    }
    if (icon) out += "\nicon:" + icon->appBundleID.value_or("") + ":" + icon->pngSHA256.value_or("");
    if (palette.states && !palette.states->empty()) {
        std::vector<std::pair<std::string, uint32_t>> entries;
        for (const auto& [state, colour] : *palette.states) entries.emplace_back(std::string(toString(state)), colour);
        std::ranges::sort(entries);
        out += "\nstates:";
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i) out += ",";
            out += fmt::format("{}=#{:06x}", entries[i].first, entries[i].second & 0xFFFFFFu);
        }
    }
    return out;
}

std::string digest(const AgentDescriptor& descriptor, const std::vector<std::string>& urlSchemes,
                   const std::optional<AdapterIconSpec>& icon) {
    return sha256Hex(text(descriptor, urlSchemes, icon));
}

}  // namespace vazadar::AdapterAllowFingerprint

#include "VazadarSessions/Pane/PaneStateDocument.hpp"

#include <algorithm>
#include <vector>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Pane/PaneInputResult.hpp"
#include "VazadarSessions/Pane/PanePublishedState.hpp"

namespace vazadar {

namespace {

void appendTile(std::string& out, const PaneTileData& tile) {
    out += "{\"b64\":\"";
    out += base64Encode(tile.jpeg);
    out += "\",\"h\":";
    out += std::to_string(tile.h);
    out += ",\"mime\":\"image/jpeg\",\"w\":";
    out += std::to_string(tile.w);
    out += '}';
}

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string PaneStateDocument::build(const PanePublishedState& state, uint64_t afterSeq) {
    const auto& host = state.host();
    const bool framed = state.ready() && state.hasFrame();
    const bool full = afterSeq == 0 || afterSeq < state.fullSnapshotSeq();

    // Tile keys sort as their decimal texts.
    std::vector<std::pair<std::string, const PaneTileData*>> tiles;
    std::vector<int64_t> cleared;
    if (framed) {
        for (const auto& [key, tile] : state.tiles()) {
            if (!full) {
                auto updated = state.tileUpdatedSeq().find(key);
                if (updated == state.tileUpdatedSeq().end() || updated->second <= afterSeq) continue;
            }
            tiles.emplace_back(std::to_string(key), &tile);
        }
        std::sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!full)
            for (const auto& [key, at] : state.removedAtSeq())
                if (at > afterSeq && !state.tiles().contains(key)) cleared.push_back(key);
    }

    const bool focus = state.ready() && state.mode() == "focus";
    std::string hitboxes = "[]";
    if (focus) {
        JSONValue::Array rects;
        for (const auto& rect : state.rects()) rects.push_back(rect.jsonObject());
        auto encoded = JSONValue(std::move(rects)).sortedJSONData();
        if (!encoded) return "{}";
        hitboxes = std::move(*encoded);
    }
    auto layout = state.layout().jsonObject().sortedJSONData();
    if (!layout) return "{}";

    std::string out;
    size_t reserve = 1024 + hitboxes.size() * 2;
    for (const auto& [key, tile] : tiles) reserve += tile->jpeg.size() * 4 / 3 + 64;
    if (focus && state.focusCanvas()) reserve += state.focusCanvas()->jpeg.size() * 4 / 3 + 64;
    out.reserve(reserve);

    out += "{\"checkSetupStatus\":" + paneJSONString(host.checkSetupStatus);
    out += ",\"clearedTiles\":[";
    for (size_t i = 0; i < cleared.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(cleared[i]);
    }
    out += "],\"epoch\":" + std::to_string(state.epoch());
    if (focus) {
        const auto& canvas = state.focusCanvas();
        if (canvas && (full || afterSeq < state.focusCanvasUpdatedSeq())) {
            out += ",\"focusCanvas\":";
            appendTile(out, *canvas);
        }
    } else {
        out += ",\"focusCanvas\":null";
    }
    out += ",\"focusHitboxes\":" + hitboxes;
    out += ",\"hostState\":" + paneJSONString(host.hostState);
    out += std::string(",\"keypadConnected\":") + flag(host.keypadConnected);
    out += std::string(",\"keypadReleased\":") + flag(host.keypadReleased);
    out += ",\"layout\":" + *layout;
    out += ",\"mode\":" + paneJSONString(state.mode());
    out += ",\"page\":" + std::to_string(state.page());
    out += ",\"pageCount\":" + std::to_string(state.pageCount());
    out += std::string(",\"phoneConnected\":") + flag(host.phoneConnected);
    out += ",\"phoneCount\":" + std::to_string(host.phoneCount);
    out += std::string(",\"phoneEnabled\":") + flag(host.phoneEnabled);
    if (focus) out += ",\"rects\":" + hitboxes;
    out += ",\"seq\":" + std::to_string(state.seq());
    out += std::string(",\"takeoverActive\":") + flag(host.takeoverActive);
    out += ",\"tiles\":{";
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i) out += ',';
        out += '"' + tiles[i].first + "\":";
        appendTile(out, *tiles[i].second);
    }
    out += "},\"v\":1}";
    return out;
}

}  // namespace vazadar

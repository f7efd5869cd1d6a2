#pragma once
// The complete text content of one detail tile: everything the tile renderer draws besides
// the picture and the decoration. Equal values at one size, look and palette share one text layer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct DetailTileText {
    // session and other tiles may carry a picture mark; only session tiles show a character;
    // empty tiles show no text at all.
    enum class Kind { session, hub, other, empty };

    Kind kind = Kind::empty;
    std::string uid;
    std::string title;
    std::string provider;  // not drawn; read by allText
    std::optional<AgentKind> agent;
    std::string state;
    SessionActivity activity = SessionActivity::empty;
    std::string tool;
    std::string timer;
    std::vector<std::string> lines;
    bool isRemote = false;
    bool focusHeader = false;
    std::string exitLine;
    std::string hubAccessibility;

    // Every string empty, no agent, activity empty, no lines, both flags false.
    DetailTileText() = default;
    explicit DetailTileText(Kind kind) : kind(kind) {}

    // title, provider, state, tool, timer, every line, exitLine: the non-empty ones, one a line.
    std::string allText() const;
    // The spoken label: hubAccessibility and exitLine when hubAccessibility is set; otherwise
    // title, state, tool, timer and the first two lines; non-empty ones joined by ", ".
    std::string accessibility() const;
    std::string spokenSummary() const { return accessibility(); }

    bool operator==(const DetailTileText&) const = default;
};

template <>
struct RawValueNames<DetailTileText::Kind> {
    static constexpr std::string_view typeName = "DetailTileText.Kind";
    static constexpr RawValueTable<DetailTileText::Kind, 4> table{{
        {DetailTileText::Kind::session, "session"},
        {DetailTileText::Kind::hub, "hub"},
        {DetailTileText::Kind::other, "other"},
        {DetailTileText::Kind::empty, "empty"},
    }};
};

// Every field in declaration order: the agent as a presence flag and its id, the activity as
// its raw string, the lines as their count and each line.
void hashInto(Hasher& h, const DetailTileText& t);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DetailTileText);

#pragma once
// Builds the words one key shows at one moment as a detail tile, for the popover, phone, pane
// and focus views. Pure functions of the key content and the time.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"

namespace vazadar::DetailTileTextBuilder {

DetailTileText make(const KeyContent& content, Date now);
// Overwrites uid, title, agent, isRemote, provider, activity, state, tool and timer.
void fillSession(DetailTileText& text, const SessionSnapshot& session, Date now);
// The candidates trimmed of horizontal white space, without empty ones, repeats and the
// strings already shown elsewhere on the tile (compared untrimmed); the first one wins.
std::vector<std::string> uniqueTileLines(std::span<const std::string> candidates,
                                         std::span<const std::string> excluding);

}  // namespace vazadar::DetailTileTextBuilder

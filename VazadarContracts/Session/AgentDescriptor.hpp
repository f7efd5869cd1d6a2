#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Session/AgentCapabilities.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

// An agent's mark: a system symbol name and a short monogram.
struct AgentGlyph {
    std::optional<std::string> symbol{};
    std::string monogram{};

    bool operator==(const AgentGlyph&) const = default;
};

enum class AgentOrigin { builtIn, external };

template <>
struct RawValueNames<AgentOrigin> {
    static constexpr std::string_view typeName = "AgentOrigin";
    static constexpr RawValueTable<AgentOrigin, 2> table{{{AgentOrigin::builtIn, "builtIn"}, {AgentOrigin::external, "external"}}};
};

// The static description of one agent kind.
struct AgentDescriptor {
    AgentKind id{};
    std::string displayName{};
    std::string shortName{};
    AdapterPaletteSpec palette{};
    AgentGlyph glyph{};
    std::string version{};
    AgentOrigin origin = AgentOrigin::builtIn;
    AgentCapabilities capabilities{};
    std::optional<URL> homepage{};

    // The five built-in descriptors in table order, and each alone; built once, on first use.
    static const std::vector<AgentDescriptor>& builtIns();
    static const AgentDescriptor& claudeCode();
    static const AgentDescriptor& codex();
    static const AgentDescriptor& zcode();
    static const AgentDescriptor& antigravity();
    static const AgentDescriptor& kimiCode();

    // The built-in descriptor of that id, else one for an agent the application does not
    // know: named by the id when it contains a ".", else "Agent"; never fails.
    static AgentDescriptor lookup(const AgentKind& id);

    // The application's version ("dev" when the build carries none); read once.
    static const std::string& applicationVersion();

    // The palette with a user's hue applied: baseHue replaced and per-state colours dropped.
    AdapterPaletteSpec paletteWith(std::optional<double> hueOverride) const;

    bool operator==(const AgentDescriptor&) const = default;
};

void hashInto(Hasher& h, const AgentGlyph& g);
void hashInto(Hasher& h, const AgentDescriptor& d);

JSON toJSON(const AgentGlyph& g);
JSON toJSON(const AgentCapabilities& c);
JSON toJSON(const AgentDescriptor& d);
DecodeResult<AgentGlyph> fromJSON(const JSONIn& in, JSONTag<AgentGlyph>);
DecodeResult<AgentCapabilities> fromJSON(const JSONIn& in, JSONTag<AgentCapabilities>);
DecodeResult<AgentDescriptor> fromJSON(const JSONIn& in, JSONTag<AgentDescriptor>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentGlyph);
VAZADAR_STD_HASH(vazadar::AgentDescriptor);

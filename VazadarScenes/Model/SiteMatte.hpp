#pragma once
// The background a site rendering is made for.
#include <cstdint>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class SiteMatte : uint8_t { dark, light };

template <>
struct RawValueNames<SiteMatte> {
    static constexpr std::string_view typeName = "SiteMatte";
    static constexpr RawValueTable<SiteMatte, 2> table{{
        {SiteMatte::dark, "dark"},
        {SiteMatte::light, "light"},
    }};
};

inline constexpr auto siteMatteAllCases = allCases<SiteMatte>;

}  // namespace vazadar

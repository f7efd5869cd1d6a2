#pragma once
// Kinds of errors telemetry counts per day.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class ErrorCounter { hookServer, integrationInstall, keypadOpen };

template <>
struct RawValueNames<ErrorCounter> {
    static constexpr std::string_view typeName = "ErrorCounter";
    static constexpr RawValueTable<ErrorCounter, 3> table{{
        {ErrorCounter::hookServer, "hookServer"},
        {ErrorCounter::integrationInstall, "integrationInstall"},
        {ErrorCounter::keypadOpen, "keypadOpen"},
    }};
};

}  // namespace vazadar

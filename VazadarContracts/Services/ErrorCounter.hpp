#pragma once
// Kinds of errors telemetry counts per day; the raw value is the counted key.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class ErrorCounter { keypadOpen, keypadWrite, hookServer, integrationInstall, betaFetch, adapterRejected, render, other };

template <>
struct RawValueNames<ErrorCounter> {
    static constexpr std::string_view typeName = "ErrorCounter";
    static constexpr RawValueTable<ErrorCounter, 8> table{{
        {ErrorCounter::keypadOpen, "keypadOpen"},
        {ErrorCounter::keypadWrite, "keypadWrite"},
        {ErrorCounter::hookServer, "hookServer"},
        {ErrorCounter::integrationInstall, "integrationInstall"},
        {ErrorCounter::betaFetch, "betaFetch"},
        {ErrorCounter::adapterRejected, "adapterRejected"},
        {ErrorCounter::render, "render"},
        {ErrorCounter::other, "other"},
    }};
};

}  // namespace vazadar

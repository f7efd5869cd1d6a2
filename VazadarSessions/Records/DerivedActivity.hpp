#pragma once
#include <optional>
#include <string>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

// What a session shows: its activity, and the tool label, status detail and tool kind.
struct DerivedActivity {
    SessionActivity activity = SessionActivity::idle;
    std::optional<std::string> toolLabel = std::nullopt;
    std::optional<std::string> statusDetail = std::nullopt;
    std::optional<ToolKind> toolKind = std::nullopt;

    bool operator==(const DerivedActivity&) const = default;
};

}  // namespace vazadar

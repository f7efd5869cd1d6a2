#pragma once
// How hard a services database flushes: the statements run after opening it.
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class SyncProfile { fullfsync, barrierFsync };

template <>
struct RawValueNames<SyncProfile> {
    static constexpr std::string_view typeName = "SyncProfile";
    static constexpr RawValueTable<SyncProfile, 2> table{
        {{SyncProfile::fullfsync, "fullfsync"}, {SyncProfile::barrierFsync, "barrierFsync"}}};
};

// The pragmas the profile adds after the journal and synchronous settings, in order.
std::vector<std::string_view> syncProfileStatements(SyncProfile profile);

}  // namespace vazadar

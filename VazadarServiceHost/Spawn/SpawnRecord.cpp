#include "VazadarServiceHost/Spawn/SpawnRecord.hpp"

namespace vazadar {

JSON toJSON(const SpawnRecord& record) {
    JSON out = JSON::object();
    out["pid"] = record.pid;
    out["processGroupID"] = record.processGroupID;
    out["startTimeNanos"] = record.startTimeNanos;
    out["disclaimApplied"] = record.disclaimApplied;
    out["sandboxed"] = record.sandboxed;
    out["executablePath"] = record.executablePath;
    return out;
}

DecodeResult<SpawnRecord> fromJSON(const JSONIn& in, JSONTag<SpawnRecord>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("SpawnRecord"));
    SpawnRecord record;
    auto pid = in.decode<int32_t>("pid");
    if (!pid) return std::unexpected(pid.error());
    auto group = in.decode<int32_t>("processGroupID");
    if (!group) return std::unexpected(group.error());
    auto start = in.decode<uint64_t>("startTimeNanos");
    if (!start) return std::unexpected(start.error());
    auto disclaim = in.decode<bool>("disclaimApplied");
    if (!disclaim) return std::unexpected(disclaim.error());
    auto sandboxed = in.decode<bool>("sandboxed");
    if (!sandboxed) return std::unexpected(sandboxed.error());
    auto executable = in.decode<std::string>("executablePath");
    if (!executable) return std::unexpected(executable.error());
    return SpawnRecord{*pid, *group, *start, *disclaim, *sandboxed, std::move(*executable)};
}

}  // namespace vazadar

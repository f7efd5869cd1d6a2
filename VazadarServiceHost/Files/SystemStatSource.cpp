#include "VazadarServiceHost/Files/SystemStatSource.hpp"

#include <cerrno>

#include "VazadarPlatform/Files/EntryStatus.hpp"

namespace vazadar {

namespace {

StatOutcome outcomeOf(const std::expected<EntryStatus, int>& status) {
    if (status) return StatOutcome::of(RawStat::of(*status));
    return status.error() == ENOENT ? StatOutcome::missing() : StatOutcome::failed(status.error());
}

}  // namespace

StatOutcome SystemStatSource::lstat(const std::string& path) { return outcomeOf(EntryStatus::of(path.c_str(), false)); }

StatOutcome SystemStatSource::stat(const std::string& path) { return outcomeOf(EntryStatus::of(path.c_str(), true)); }

PathOutcome SystemStatSource::realpath(const std::string& path) {
    auto resolved = resolvedRealPath(path.c_str());
    if (resolved) return PathOutcome::resolved(std::move(*resolved));
    return resolved.error() == ENOENT ? PathOutcome::missing() : PathOutcome::failed(resolved.error());
}

}  // namespace vazadar

#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct RegistryRow;
struct SessionRecord;

// Merges a Claude session registry row into a record: identity and background state
// always, the status and its times when the caller applies status.
class SessionRegistryMerger {
public:
    explicit SessionRegistryMerger(SessionRecord& record) : record_(record) {}

    void apply(const RegistryRow& row, bool applyStatus, Date now);
    // Ends compaction and an open turn that an idle registry status has outlasted.
    void settle();

private:
    void mergeIdentity(const RegistryRow& row);
    // Stores the background kind and state; true when a background row changed state.
    bool mergeBackground(const RegistryRow& row);
    // Moves lastEventAt (and activitySince while it follows the registry) to the row's time.
    void mergeEventTimes(const RegistryRow& row, bool statusSame, bool backgroundChanged, Date now);
    // What a status change means for the turn: decisions answered, a turn begun or ended.
    void applyStatusChange(const std::string& oldStatus, const RegistryRow& row, Date statusTime, Date now);

    SessionRecord& record_;
};

}  // namespace vazadar

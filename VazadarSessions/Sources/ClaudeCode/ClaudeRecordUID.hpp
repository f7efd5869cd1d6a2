#pragma once
// Session uids as the tracker forms them ("agent/host/id").
#include <string>

#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

inline std::string claudeSessionUID(const SessionKey& key) { return key.agent.rawValue + "/" + key.host + "/" + key.id; }

// The uid of a record's shown identity.
inline std::string claudeRecordUID(const SessionRecord& record) {
    return record.key.agent.rawValue + "/" + record.key.host + "/" + record.identityID.value_or(record.key.id);
}

}  // namespace vazadar

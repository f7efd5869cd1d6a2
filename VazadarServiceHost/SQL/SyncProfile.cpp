#include "VazadarServiceHost/SQL/SyncProfile.hpp"

namespace vazadar {

std::vector<std::string_view> syncProfileStatements(SyncProfile profile) {
    switch (profile) {
    case SyncProfile::fullfsync: return {"PRAGMA fullfsync = ON"};
    case SyncProfile::barrierFsync: return {"PRAGMA fullfsync = OFF", "PRAGMA checkpoint_fullfsync = ON"};
    }
    return {};
}

}  // namespace vazadar

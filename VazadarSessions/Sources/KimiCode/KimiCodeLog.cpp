#include "VazadarSessions/Sources/KimiCode/KimiCodeLog.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/System/AppLogSink.hpp"

namespace vazadar {

void kimiLog(std::string_view category, std::string_view message) {
    writeSystemLog(AppLog::subsystem(), category, message);
}

}  // namespace vazadar

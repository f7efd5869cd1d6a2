#include "VazadarContracts/Settings/AppLog.hpp"

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/System/AppLogSink.hpp"

namespace vazadar {

std::string AppLog::subsystem() { return std::string(kApplicationIdentifierPrefix) + ".app"; }

namespace {
const std::string& loggerSubsystem() {
    static const std::string name = AppLog::subsystem();
    return name;
}
}  // namespace

// The sink writes the message as an argument, never as a format, and one stderr line per call.
void AppLog::info(std::string_view message) { writeSystemLog(loggerSubsystem(), category, message, LogLevel::info); }

void AppLog::log(std::string_view message) { writeSystemLog(loggerSubsystem(), category, message); }

}  // namespace vazadar

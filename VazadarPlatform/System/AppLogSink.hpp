#pragma once
#include <string_view>

namespace vazadar {

// The process-wide log sink: syslog (ident "vazadar") and stderr ("vazadar: " + message).
// Subsystem and category go into the syslog line; the message is never a format string.
enum class LogLevel { info, notice };
void writeSystemLog(std::string_view subsystem, std::string_view category, std::string_view message,
                    LogLevel level = LogLevel::notice);

}  // namespace vazadar

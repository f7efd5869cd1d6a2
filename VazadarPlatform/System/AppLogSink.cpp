#include "VazadarPlatform/System/AppLogSink.hpp"

#include <syslog.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace vazadar {

void writeSystemLog(std::string_view subsystem, std::string_view category, std::string_view message, LogLevel level) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("vazadar", LOG_PID | LOG_NDELAY, LOG_USER); });
    std::string line;
    line.reserve(subsystem.size() + category.size() + message.size() + 8);
    line.append("[").append(subsystem).append(":").append(category).append("] ").append(message);
    syslog(level == LogLevel::info ? LOG_INFO : LOG_NOTICE, "%s", line.c_str());

    std::string err = "vazadar: ";
    err.append(message).push_back('\n');
    // One write so concurrent lines do not interleave.
    ssize_t ignored = ::write(STDERR_FILENO, err.data(), err.size());
    (void)ignored;
}

}  // namespace vazadar

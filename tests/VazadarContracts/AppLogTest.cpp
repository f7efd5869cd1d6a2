#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "VazadarContracts/Settings/AppLog.hpp"

using namespace vazadar;

namespace {

// Runs `body` with standard error sent to a temp file; returns what was written.
template <class F>
std::string captureStandardError(F body) {
    char path[] = "/tmp/vazadar-applog-XXXXXX";
    const int file = ::mkstemp(path);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string out;
    ::lseek(file, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(file, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(file);
    ::unlink(path);
    return out;
}

}  // namespace

TEST(AppLogTest, EveryCallWritesOneStandardErrorLine) {
    EXPECT_EQ(AppLog::subsystem(), "com.vazadar.app");
    EXPECT_EQ(captureStandardError([] { AppLog::log("hook server: listening on 127.0.0.1:47800"); }),
              "vazadar: hook server: listening on 127.0.0.1:47800\n");
    EXPECT_EQ(captureStandardError([] { AppLog::info("update: install started v1.2"); }), "vazadar: update: install started v1.2\n");
    EXPECT_EQ(captureStandardError([] { AppLog::log(""); }), "vazadar: \n");
    EXPECT_EQ(captureStandardError([] { AppLog::log("a\nb"); }), "vazadar: a\nb\n");
    EXPECT_EQ(captureStandardError([] { AppLog::log("caf\xC3\xA9 \xE2\x86\x92 \xE2\x80\xA6"); }),
              "vazadar: caf\xC3\xA9 \xE2\x86\x92 \xE2\x80\xA6\n");
    // Format directives are text, not formats.
    EXPECT_EQ(captureStandardError([] { AppLog::log("%s %n %x"); }), "vazadar: %s %n %x\n");
}

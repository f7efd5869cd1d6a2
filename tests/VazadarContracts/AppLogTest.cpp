#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

// Runs `body` with standard error sent to a temp file; returns what was written.
template <class F>
std::string captureStandardError(F body) {
    vazadar::testing::TempFolder temp("vazadar-applog");
    const auto path = temp / "stderr";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    return vazadar::testing::readFile(path);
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

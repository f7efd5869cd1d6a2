#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "tests/support/StandardErrorCapture.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

using vazadar::testing::captureStandardError;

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

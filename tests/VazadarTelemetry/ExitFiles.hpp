#pragma once
// What a run of exit recording left in its folder, read back for the tests.
#include <filesystem>

#include <gtest/gtest.h>

#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

inline ExitRecorder::Run runIn(const std::filesystem::path& folder) {
    auto run = decodeJSON<ExitRecorder::Run>(readFile(folder / "exit-run.json"));
    EXPECT_TRUE(run.has_value());
    return run.value_or(ExitRecorder::Run{});
}

inline exit_capture_record recordIn(const std::filesystem::path& folder) {
    exit_capture_record record{};
    EXPECT_EQ(exit_capture_read((folder / "exit-record.bin").c_str(), &record), 0);
    return record;
}

}  // namespace vazadar::testing

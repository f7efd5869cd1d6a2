#pragma once
// A core runtime over a script written into a temporary services folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

class CoreRuntimeFixture : public ::testing::Test {
protected:
    std::filesystem::path services() const { return temp / "services"; }

    std::expected<std::unique_ptr<CoreRuntime>, CoreRuntime::StartError> tryStart(std::string_view script,
                                                                                CoreRuntime::Options options = {}) {
        std::filesystem::create_directories(services());
        writeFile(temp / "vazadar-core.js", script);
        return CoreRuntime::create(temp / "vazadar-core.js", services() / "vazadar.db", services() / "memory-index.db",
                                   std::move(options));
    }
    std::unique_ptr<CoreRuntime> start(std::string_view script, CoreRuntime::Options options = {}) {
        auto runtime = tryStart(script, std::move(options));
        EXPECT_TRUE(runtime) << (runtime ? "" : CoreRuntime::describe(runtime.error()));
        return runtime ? std::move(*runtime) : nullptr;
    }
    // The result text, or the error's description after "error: ".
    static std::string outcome(const std::expected<std::string, CoreRuntimeError>& result) {
        return result ? *result : "error: " + result.error().description();
    }

    TempFolder temp{"vz-core"};
};

}  // namespace vazadar::testing

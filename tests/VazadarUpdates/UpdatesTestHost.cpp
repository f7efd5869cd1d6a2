// Every updater test runs against the test service host, set before the first test reads it.
#include <gtest/gtest.h>

#include "VazadarUpdates/Channel/UpdateService.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"

namespace vazadar::testing {
namespace {

class UpdatesTestHost : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(UpdateService::useHost(updatesTestHost)); }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdatesTestHost);

}  // namespace
}  // namespace vazadar::testing

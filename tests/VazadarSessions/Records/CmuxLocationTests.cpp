#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/CmuxLocation.hpp"

namespace vazadar {
namespace {

CmuxLocation from(const std::string& json) {
    auto payload = JSONValue::decode(json);
    EXPECT_TRUE(payload.has_value()) << json;
    return CmuxLocation::fromHookPayload(payload.value_or(JSONValue()));
}

TEST(CmuxLocationTest, KeepsValidUUIDsEachOnItsOwn) {
    const std::string uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    CmuxLocation both = from(R"({"vazadar_cmux":{"workspace":")" + uuid + R"(","panel":")" + uuid + R"("}})");
    ASSERT_TRUE(both.workspaceID && both.panelID);
    CmuxLocation panelOnly = from(R"({"vazadar_cmux":{"workspace":"not-a-uuid","panel":")" + uuid + R"("}})");
    EXPECT_EQ(panelOnly.workspaceID, std::nullopt);
    EXPECT_EQ(panelOnly.panelID, both.panelID);
}

TEST(CmuxLocationTest, NothingWithoutAnObject) {
    EXPECT_EQ(from("{}"), CmuxLocation{});
    EXPECT_EQ(from(R"({"vazadar_cmux":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})"), CmuxLocation{});
    EXPECT_EQ(from(R"({"vazadar_cmux":{"workspace":42}})"), CmuxLocation{});
}

}  // namespace
}  // namespace vazadar

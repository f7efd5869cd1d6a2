#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Antigravity/AntigravityResponse.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"

namespace vazadar {
namespace {

using antigravity_test::conversationA;
using antigravity_test::conversationB;

std::string planner(const std::string& status, const std::string& response, const std::string& extra = "",
                    const std::string& modified = "") {
    return R"({"type":"CORTEX_STEP_TYPE_PLANNER_RESPONSE","status":")" + status +
           R"(","plannerResponse":{"response":")" + response + R"(","modifiedResponse":")" + modified + "\"" + extra +
           "}}";
}
const std::string user = R"({"type":"CORTEX_STEP_TYPE_USER_INPUT"})";

std::string steps(const std::vector<std::string>& list) {
    std::string out = R"({"steps":[)";
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i];
    return out + "]}";
}

TEST(AntigravityResponse, ChoosesTheLatestPlannerStepAfterTheUserInput) {
    const std::string done = "CORTEX_STEP_STATUS_DONE";
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> text;
        int64_t stepIndex = 0;
        bool generating = false;
    } cases[] = {
        {"latest planner step", steps({user, planner(done, "first"), planner(done, "second")}), "second", 12},
        {"planner before the user input", steps({planner(done, "old"), user}), std::nullopt},
        {"modified response wins", steps({user, planner(done, "plain", "", "edited")}), "edited", 11},
        {"empty texts pass over", steps({user, planner(done, "kept"), planner(done, "")}), "kept", 11},
        {"running is generating", steps({planner("CORTEX_STEP_STATUS_RUNNING", "live")}), "live", 10, true},
        {"other status disqualifies", steps({planner(done, "a"), planner("CORTEX_STEP_STATUS_ERROR", "b")}), "a", 10},
        {"another conversation's step",
         steps({planner(done, "mine"),
                R"({"type":"CORTEX_STEP_TYPE_PLANNER_RESPONSE","status":")" + done +
                    R"(","metadata":{"sourceTrajectoryStepInfo":{"cascadeId":")" + conversationB +
                    R"("}},"plannerResponse":{"response":"theirs"}})"}),
         "mine", 10},
        {"not an object", "[]", std::nullopt},
        {"65 steps", steps(std::vector<std::string>(65, planner(done, "x"))), std::nullopt},
    };
    for (const auto& c : cases) {
        auto response = AntigravityResponse::parse(c.reply, conversationA, 10);
        ASSERT_EQ(response.has_value(), c.text.has_value()) << c.name;
        if (!response) continue;
        EXPECT_EQ(response->text, *c.text) << c.name;
        EXPECT_EQ(response->stepIndex, c.stepIndex) << c.name;
        EXPECT_EQ(response->generating, c.generating) << c.name;
    }
}

TEST(AntigravityResponse, MessageIDsAndTextLimits) {
    const std::string done = "CORTEX_STEP_STATUS_DONE";
    auto id = [&](const std::string& messageID) {
        auto r = AntigravityResponse::parse(steps({user, user, user, planner(done, "t", R"(,"messageId":")" + messageID + "\"")}),
                                            conversationA, 10);
        return r ? r->messageID : "";
    };
    EXPECT_EQ(id("m1"), conversationA + ":13:m1");
    EXPECT_EQ(id(std::string(257, 'x')), conversationA + ":13:step");
    EXPECT_EQ(id(""), conversationA + ":13:step");

    std::string exact(2048, 'a');
    std::string over = "b" + std::string(2048, 'a');
    EXPECT_EQ(AntigravityResponse::parse(steps({planner(done, exact)}), conversationA, 0)->text, exact);
    EXPECT_EQ(AntigravityResponse::parse(steps({planner(done, over)}), conversationA, 0)->text,
              "…" + std::string(2045, 'a'));
    EXPECT_FALSE(AntigravityResponse::parse(steps({planner(done, "x")}), "not-a-uuid", 0));
    EXPECT_FALSE(AntigravityResponse::parse(steps({planner(done, "x")}), conversationA, 1'000'001));
}

}  // namespace
}  // namespace vazadar

// The ledger of forwarded ids: exact matches first, then one equivalent string or number, and
// the limits on entries and bytes.
#include <gtest/gtest.h>

#include "vazadar-mcp/PendingIDLedger.hpp"

namespace vazadar::mcp {
namespace {

TEST(PendingIDLedger, MatchesAnswersToPendingIds) {
    struct Case {
        std::vector<std::string> pending;
        std::string answer;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {{"1"}, "1.0", {}},
        {{"1"}, "1e0", {}},
        {{"10"}, "1e1", {}},
        {{"1", "1.0"}, "1e0", {"1", "1.0"}},
        {{"1", "1.0"}, "1", {"1.0"}},
        {{"1.0", "1"}, "1", {"1.0"}},
        {{R"("a/b")"}, R"("a\/b")", {}},
        {{R"("\u0041")"}, R"("A")", {}},
        {{R"("1")"}, "1", {R"("1")"}},
        {{"1"}, R"("1")", {"1"}},
        {{"2"}, "1", {"2"}},
        {{"-0"}, "0", {}},
        {{"1", "2", "1"}, "1", {"2", "1"}},
        {{"{\"a\":1}"}, "{\"a\":1}", {}},
        {{"{\"a\":1}"}, "{\"a\": 1}", {"{\"a\":1}"}},
    };
    for (const auto& c : cases) {
        PendingIDLedger ledger;
        std::size_t bytes = 0;
        for (const auto& id : c.pending) ASSERT_TRUE(ledger.admit(id));
        ledger.release(c.answer);
        EXPECT_EQ(ledger.ids(), c.left) << c.answer;
        for (const auto& id : c.left) bytes += id.size();
        EXPECT_EQ(ledger.totalBytes(), bytes);
    }
}

TEST(PendingIDLedger, RefusesPastItsLimits) {
    PendingIDLedger ledger;
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(ledger.admit(std::to_string(i)));
    EXPECT_FALSE(ledger.admit("64"));
    ledger.release("0");
    EXPECT_TRUE(ledger.admit("64"));

    PendingIDLedger bytes;
    const std::string big = "\"" + std::string(131070, 'x') + "\"";
    ASSERT_TRUE(bytes.admit(big));
    ASSERT_TRUE(bytes.admit("\"" + std::string(131070, 'y') + "\""));
    EXPECT_EQ(bytes.totalBytes(), 262144u);
    EXPECT_FALSE(bytes.admit("1"));
    EXPECT_EQ(bytes.count(), 2u);
    bytes.release(big);
    EXPECT_TRUE(bytes.admit("1"));
    EXPECT_EQ(bytes.totalBytes(), 131073u);
}

}  // namespace
}  // namespace vazadar::mcp

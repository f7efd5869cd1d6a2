// The built-in catalogue: names in order, the exact member order, and the joined array.
#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "vazadar-mcp/ToolCatalogue.hpp"

namespace vazadar::mcp {
namespace {

std::vector<std::string> namesOf(const std::string& array) {
    auto decoded = JSONValue::decode(array);
    EXPECT_TRUE(decoded) << array;
    std::vector<std::string> names;
    if (!decoded || !decoded->arrayValue()) return names;
    for (const JSONValue& entry : *decoded->arrayValue()) names.emplace_back(*entry.member("name")->stringValue());
    return names;
}

TEST(ToolCatalogue, ListsEachModulesToolsInOrder) {
    EXPECT_EQ(namesOf(toolCatalogue("spawn")),
              (std::vector<std::string>{"bot_capabilities", "bot_quota", "bot_spawn", "bot_list", "bot_status", "bot_verify",
                                        "bot_read", "bot_wait", "bot_send", "bot_abort", "bot_diff", "bot_check"}));
    EXPECT_EQ(namesOf(toolCatalogue("crosstalk")),
              (std::vector<std::string>{"crosstalk_register", "crosstalk_peers", "crosstalk_send", "crosstalk_inbox",
                                        "crosstalk_ack", "crosstalk_status", "crosstalk_withdraw", "crosstalk_unregister"}));
    EXPECT_EQ(namesOf(toolCatalogue("shared-memory")),
              (std::vector<std::string>{"kb_search", "kb_read", "kb_context", "kb_sources", "kb_stats", "kb_propose"}));
    EXPECT_EQ(toolCatalogue("memory"), "[]");
    EXPECT_EQ(toolCatalogue("Spawn"), "[]");
}

TEST(ToolCatalogue, EntriesKeepTheirExactForm) {
    const std::string spawn = toolCatalogue("spawn");
    EXPECT_TRUE(spawn.starts_with(
        R"([{"name":"bot_capabilities","description":"Certified provider, profile and version metadata.","inputSchema":{"type":"object","properties":{}}},)"
        R"({"name":"bot_quota","description":"Read local admission capacity; unobserved provider quota stays unknown.","inputSchema":{"schema_version":"vazadar.mcp.input/1","type":"object","properties":{},"required":[],"additionalProperties":false}},)"))
        << spawn;
    EXPECT_NE(spawn.find(R"("claims":{"type":"array","description":"Claimed output lines; at most 40, never commands to execute."}},"required":["run_id"],"additionalProperties":false}})"),
              std::string::npos);
    const std::string memory = toolCatalogue("shared-memory");
    EXPECT_TRUE(memory.starts_with(R"([{"name":"kb_search",)"));
    EXPECT_TRUE(memory.ends_with(
        R"({"name":"kb_propose","description":"Queue bounded draft prose with caller-issued citations; never publishes.","inputSchema":{"schema_version":"vazadar.mcp.input/1","type":"object","properties":{"idempotency_key":{"type":"string","description":"Stable retry key scoped to this caller."},"title":{"type":"string","description":"Draft title, at most 200 characters."},"summary":{"type":"string","description":"Draft prose, at most 4000 characters."},"concept_id":{"type":"string","description":"Optional concept identifier."},"citation_ids":{"type":"array","description":"References issued to this caller; at most 20."}},"required":["idempotency_key","title","summary"],"additionalProperties":false}}])"))
        << memory;
    EXPECT_NE(memory.find(R"("refs":{"type":"array","items":{"type":"string"}})"), std::string::npos);
    const std::string crosstalk = toolCatalogue("crosstalk");
    EXPECT_NE(crosstalk.find(R"({"name":"crosstalk_ack","description":"Acknowledge exact received message IDs for this session.","inputSchema":{"type":"object","properties":{"ids":{"type":"array","items":{"type":"string"}}},"required":["ids"]}})"),
              std::string::npos);
    for (const std::string& array : {spawn, memory, crosstalk}) {
        EXPECT_EQ(array.find(", {"), std::string::npos);
        EXPECT_EQ(array.find("}, "), std::string::npos);
    }
}

}  // namespace
}  // namespace vazadar::mcp

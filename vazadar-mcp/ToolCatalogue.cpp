#include "vazadar-mcp/ToolCatalogue.hpp"

#include <array>

#include "vazadar-mcp/Module.hpp"

namespace vazadar::mcp {

namespace {

constexpr std::array<std::string_view, 12> spawnTools{
    R"JSON({"name":"bot_capabilities","description":"Certified provider, profile and version metadata.","inputSchema":{"type":"object","properties":{}}})JSON",
    R"JSON({"name":"bot_quota","description":"Read local admission capacity; unobserved provider quota stays unknown.","inputSchema":{"schema_version":"vazadar.mcp.input/1","type":"object","properties":{},"required":[],"additionalProperties":false}})JSON",
    R"JSON({"name":"bot_spawn","description":"Launch a run from a bound manifest with an idempotency key; returns run, attempt and admission state.","inputSchema":{"type":"object","properties":{"manifest":{"type":"object"},"idempotency_key":{"type":"string"}},"required":["manifest"]}})JSON",
    R"JSON({"name":"bot_list","description":"Owned paginated runs.","inputSchema":{"type":"object","properties":{"cursor":{"type":"string"}}}})JSON",
    R"JSON({"name":"bot_status","description":"Owned run and attempt state with revision.","inputSchema":{"type":"object","properties":{"run":{"type":"string"}},"required":["run"]}})JSON",
    R"JSON({"name":"bot_verify","description":"Check liveness, canary and claims against host-observed command output.","inputSchema":{"schema_version":"vazadar.mcp.input/1","type":"object","properties":{"run_id":{"type":"string","description":"Owned run."},"canary":{"type":"string","description":"Instruction canary to find in run reports."},"claims":{"type":"array","description":"Claimed output lines; at most 40, never commands to execute."}},"required":["run_id"],"additionalProperties":false}})JSON",
    R"JSON({"name":"bot_read","description":"Bounded epoch-cursor events, report and permitted artifacts for an owned run.","inputSchema":{"type":"object","properties":{"run":{"type":"string"},"after":{"type":"string"}},"required":["run"]}})JSON",
    R"JSON({"name":"bot_wait","description":"Bounded observational wait on an owned run or attempt after a cursor; never executes anything.","inputSchema":{"type":"object","properties":{"run":{"type":"string"},"after":{"type":"string"},"wait_ms":{"type":"integer"}},"required":["run"]}})JSON",
    R"JSON({"name":"bot_send","description":"Owner follow-up with normalized input and an idempotency key.","inputSchema":{"type":"object","properties":{"run":{"type":"string"},"input":{"type":"string"},"idempotency_key":{"type":"string"}},"required":["run","input"]}})JSON",
    R"JSON({"name":"bot_abort","description":"Idempotent cancel intent; reports confirmed or unknown termination state.","inputSchema":{"type":"object","properties":{"run":{"type":"string"}},"required":["run"]}})JSON",
    R"JSON({"name":"bot_diff","description":"Owned workspace diff.","inputSchema":{"type":"object","properties":{"run":{"type":"string"}},"required":["run"]}})JSON",
    R"JSON({"name":"bot_check","description":"Run an approved verifier manifest; returns a durable check ID.","inputSchema":{"type":"object","properties":{"manifest":{"type":"object"},"idempotency_key":{"type":"string"}},"required":["manifest"]}})JSON",
};

constexpr std::array<std::string_view, 8> crosstalkTools{
    R"JSON({"name":"crosstalk_register","description":"Bind an existing client session, user mapping and resume mode.","inputSchema":{"type":"object","properties":{"session":{"type":"string"},"resume":{"type":"string"}}}})JSON",
    R"JSON({"name":"crosstalk_peers","description":"Directory within granted projects and channels only.","inputSchema":{"type":"object","properties":{}}})JSON",
    R"JSON({"name":"crosstalk_send","description":"Send a bounded plain-text message with an idempotency key; returns a durable message ID.","inputSchema":{"type":"object","properties":{"to":{"type":"string"},"body":{"type":"string"},"idempotency_key":{"type":"string"}},"required":["to","body"]}})JSON",
    R"JSON({"name":"crosstalk_inbox","description":"Authorized incoming messages with an epoch cursor and a certified bounded wait.","inputSchema":{"type":"object","properties":{"cursor":{"type":"string"},"wait_ms":{"type":"integer"}}}})JSON",
    R"JSON({"name":"crosstalk_ack","description":"Acknowledge exact received message IDs for this session.","inputSchema":{"type":"object","properties":{"ids":{"type":"array","items":{"type":"string"}}},"required":["ids"]}})JSON",
    R"JSON({"name":"crosstalk_status","description":"Delivery state and failure reason for an authorized message.","inputSchema":{"type":"object","properties":{"id":{"type":"string"}},"required":["id"]}})JSON",
    R"JSON({"name":"crosstalk_withdraw","description":"Withdraw an undelivered owned message without erasing audit.","inputSchema":{"type":"object","properties":{"id":{"type":"string"}},"required":["id"]}})JSON",
    R"JSON({"name":"crosstalk_unregister","description":"Disconnect the caller's session; history is retained under policy.","inputSchema":{"type":"object","properties":{}}})JSON",
};

constexpr std::array<std::string_view, 6> sharedMemoryTools{
    R"JSON({"name":"kb_search","description":"Search the indexed sources granted to this registration; cited hits carry generation, freshness and relaxation state.","inputSchema":{"type":"object","properties":{"query":{"type":"string"},"mode":{"type":"string"},"limit":{"type":"integer"},"cursor":{"type":"string"}},"required":["query"]}})JSON",
    R"JSON({"name":"kb_read","description":"Read a bounded range of a referenced excerpt with citations; stale or unavailable references return an error.","inputSchema":{"type":"object","properties":{"ref":{"type":"string"},"start":{"type":"integer"},"end":{"type":"integer"}},"required":["ref"]}})JSON",
    R"JSON({"name":"kb_context","description":"Deduplicated cited excerpts for a query or authorized references within a declared token budget.","inputSchema":{"type":"object","properties":{"query":{"type":"string"},"refs":{"type":"array","items":{"type":"string"}},"budget_tokens":{"type":"integer"}}}})JSON",
    R"JSON({"name":"kb_sources","description":"Granted source coverage and freshness only.","inputSchema":{"type":"object","properties":{}}})JSON",
    R"JSON({"name":"kb_stats","description":"Scoped counts and health for granted sources; no global corpus leakage.","inputSchema":{"type":"object","properties":{}}})JSON",
    R"JSON({"name":"kb_propose","description":"Queue bounded draft prose with caller-issued citations; never publishes.","inputSchema":{"schema_version":"vazadar.mcp.input/1","type":"object","properties":{"idempotency_key":{"type":"string","description":"Stable retry key scoped to this caller."},"title":{"type":"string","description":"Draft title, at most 200 characters."},"summary":{"type":"string","description":"Draft prose, at most 4000 characters."},"concept_id":{"type":"string","description":"Optional concept identifier."},"citation_ids":{"type":"array","description":"References issued to this caller; at most 20."}},"required":["idempotency_key","title","summary"],"additionalProperties":false}})JSON",
};

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < N; ++i) {
        if (i) out += ',';
        out += entries[i];
    }
    return out + "]";
}

}  // namespace

std::string toolCatalogue(std::string_view moduleValue) {
    auto module = moduleFromString(moduleValue);
    if (!module) return "[]";
    switch (*module) {
    case Module::sharedMemory: return joined(sharedMemoryTools);
    case Module::crosstalk: return joined(crosstalkTools);
    case Module::spawn: return joined(spawnTools);
    }
    return "[]";
}

}  // namespace vazadar::mcp

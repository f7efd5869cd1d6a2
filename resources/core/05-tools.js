// The MCP tool catalogue of each module, entry for entry the one vazadar-mcp answers while the
// services cannot be reached. Member order matters: it is the order clients see.

function toolEntry(name, description, properties, { required, strict = false } = {}) {
  const schema = {};
  if (strict) schema.schema_version = "vazadar.mcp.input/1";
  schema.type = "object";
  schema.properties = {};
  for (const [key, type, text] of properties) {
    const property = { type: type === "strings" ? "array" : type };
    if (type === "strings") property.items = { type: "string" };
    if (text !== undefined) property.description = text;
    schema.properties[key] = property;
  }
  if (required !== undefined) schema.required = required;
  if (strict) schema.additionalProperties = false;
  return { name, description, inputSchema: schema };
}

toolCatalogue.spawn.push(
  toolEntry("bot_capabilities", "Certified provider, profile and version metadata.", []),
  toolEntry("bot_quota", "Read local admission capacity; unobserved provider quota stays unknown.", [], { required: [], strict: true }),
  toolEntry("bot_spawn", "Launch a run from a bound manifest with an idempotency key; returns run, attempt and admission state.",
            [["manifest", "object"], ["idempotency_key", "string"]], { required: ["manifest"] }),
  toolEntry("bot_list", "Owned paginated runs.", [["cursor", "string"]]),
  toolEntry("bot_status", "Owned run and attempt state with revision.", [["run", "string"]], { required: ["run"] }),
  toolEntry("bot_verify", "Check liveness, canary and claims against host-observed command output.",
            [["run_id", "string", "Owned run."], ["canary", "string", "Instruction canary to find in run reports."],
             ["claims", "array", "Claimed output lines; at most 40, never commands to execute."]],
            { required: ["run_id"], strict: true }),
  toolEntry("bot_read", "Bounded epoch-cursor events, report and permitted artifacts for an owned run.", [["run", "string"], ["after", "string"]],
            { required: ["run"] }),
  toolEntry("bot_wait", "Bounded observational wait on an owned run or attempt after a cursor; never executes anything.",
            [["run", "string"], ["after", "string"], ["wait_ms", "integer"]], { required: ["run"] }),
  toolEntry("bot_send", "Owner follow-up with normalized input and an idempotency key.",
            [["run", "string"], ["input", "string"], ["idempotency_key", "string"]], { required: ["run", "input"] }),
  toolEntry("bot_abort", "Idempotent cancel intent; reports confirmed or unknown termination state.", [["run", "string"]], { required: ["run"] }),
  toolEntry("bot_diff", "Owned workspace diff.", [["run", "string"]], { required: ["run"] }),
  toolEntry("bot_check", "Run an approved verifier manifest; returns a durable check ID.", [["manifest", "object"], ["idempotency_key", "string"]],
            { required: ["manifest"] }));

toolCatalogue.crosstalk.push(
  toolEntry("crosstalk_register", "Bind an existing client session, user mapping and resume mode.", [["session", "string"], ["resume", "string"]]),
  toolEntry("crosstalk_peers", "Directory within granted projects and channels only.", []),
  toolEntry("crosstalk_send", "Send a bounded plain-text message with an idempotency key; returns a durable message ID.",
            [["to", "string"], ["body", "string"], ["idempotency_key", "string"]], { required: ["to", "body"] }),
  toolEntry("crosstalk_inbox", "Authorized incoming messages with an epoch cursor and a certified bounded wait.",
            [["cursor", "string"], ["wait_ms", "integer"]]),
  toolEntry("crosstalk_ack", "Acknowledge exact received message IDs for this session.", [["ids", "strings"]], { required: ["ids"] }),
  toolEntry("crosstalk_status", "Delivery state and failure reason for an authorized message.", [["id", "string"]], { required: ["id"] }),
  toolEntry("crosstalk_withdraw", "Withdraw an undelivered owned message without erasing audit.", [["id", "string"]], { required: ["id"] }),
  toolEntry("crosstalk_unregister", "Disconnect the caller's session; history is retained under policy.", []));

toolCatalogue.memory.push(
  toolEntry("kb_search", "Search the indexed sources granted to this registration; cited hits carry generation, freshness and relaxation state.",
            [["query", "string"], ["mode", "string"], ["limit", "integer"], ["cursor", "string"]], { required: ["query"] }),
  toolEntry("kb_read", "Read a bounded range of a referenced excerpt with citations; stale or unavailable references return an error.",
            [["ref", "string"], ["start", "integer"], ["end", "integer"]], { required: ["ref"] }),
  toolEntry("kb_context", "Deduplicated cited excerpts for a query or authorized references within a declared token budget.",
            [["query", "string"], ["refs", "strings"], ["budget_tokens", "integer"]]),
  toolEntry("kb_sources", "Granted source coverage and freshness only.", []),
  toolEntry("kb_stats", "Scoped counts and health for granted sources; no global corpus leakage.", []),
  toolEntry("kb_propose", "Queue bounded draft prose with caller-issued citations; never publishes.",
            [["idempotency_key", "string", "Stable retry key scoped to this caller."], ["title", "string", "Draft title, at most 200 characters."],
             ["summary", "string", "Draft prose, at most 4000 characters."], ["concept_id", "string", "Optional concept identifier."],
             ["citation_ids", "array", "References issued to this caller; at most 20."]],
            { required: ["idempotency_key", "title", "summary"], strict: true }));

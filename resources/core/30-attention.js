// Attention: requests that wait for the user (spawn approvals, questions, notifications),
// ranked for the panel, each decided once and with the version the user saw.

const ATTENTION_KINDS = { action_authorization: 0, question: 1, notification: 2 };
const ATTENTION_CHOICES = ["allow", "deny", "answer", "dismiss", "open"];

migrations.push(["attention", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS attention_requests (
    request_id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    body TEXT NOT NULL,
    group_key TEXT NOT NULL,
    version INTEGER NOT NULL,
    created_ms INTEGER NOT NULL,
    expires_ms INTEGER,
    presented_version INTEGER,
    decision TEXT)`);
}]);

// For the areas that produce requests: adds one and wakes the panel's waiters. `body` is what
// the panel shows (title, text, and what the area needs to act on the decision).
const attention = {
  add(kind, body, { groupKey, expiresMs } = {}) {
    if (!(kind in ATTENTION_KINDS)) throw new Error("unknown attention kind " + kind);
    const requestId = "att_" + host.crypto.randomIdB64url(12);
    sql.run(`INSERT INTO attention_requests(request_id, kind, body, group_key, version, created_ms, expires_ms)
             VALUES (?, ?, ?, ?, 1, ?, ?)`,
            [requestId, kind, JSON.stringify(body), groupKey || requestId, now(), expiresMs === undefined ? null : expiresMs]);
    return requestId;
  },
  // Decisions by the areas' own methods (spawn.decide): the same settlement as attention.decide.
  settle(requestId, decision) {
    sql.run("UPDATE attention_requests SET decision = ?, version = version + 1 WHERE request_id = ? AND decision IS NULL",
            [JSON.stringify(decision), requestId]);
  },
  // Called with the request when the user decides; the area acts on it.
  onDecision: Object.create(null),
};

// Expired requests settle as expired when read.
function settleExpired() {
  sql.run(`UPDATE attention_requests SET decision = ?, version = version + 1
           WHERE decision IS NULL AND expires_ms IS NOT NULL AND expires_ms <= ?`,
          [JSON.stringify({ choice: "expired", surfaceKind: "native_surface", decidedAtMs: now() }), now()]);
}

function attentionRow(row) {
  return {
    requestId: row.request_id,
    kind: row.kind,
    version: row.version,
    createdAtMs: row.created_ms,
    expiresAtMs: row.expires_ms,
    presented: row.presented_version === row.version,
    body: JSON.parse(row.body),
  };
}

nativeMethods["ui.attention"] = () => {
  settleExpired();
  const open = sql.all("SELECT * FROM attention_requests WHERE decision IS NULL ORDER BY created_ms, request_id");
  const groupSizes = new Map();
  for (const row of open) groupSizes.set(row.group_key, (groupSizes.get(row.group_key) || 0) + 1);
  const at = now();
  const entries = open
    .map((row) => ({
      request: attentionRow(row),
      classRank: ATTENTION_KINDS[row.kind],
      ageMs: Math.max(0, at - row.created_ms),
      promoted: false,
      groupKey: row.group_key,
      groupSize: groupSizes.get(row.group_key),
      decision: null,
    }))
    .sort((a, b) => a.classRank - b.classRank || b.ageMs - a.ageMs || (a.request.requestId < b.request.requestId ? -1 : 1));
  const presenter = entries.length ? entries[0].request.requestId : null;
  return { entries, presenter };
};

function attentionRequest(params) {
  const requestId = param.text(params, "requestId", { max: 64 });
  const version = param.integer(params, "version", { min: 1 });
  settleExpired();
  const rows = sql.all("SELECT * FROM attention_requests WHERE request_id = ?", [requestId]);
  if (rows.length === 0) notFound("no such request: " + requestId);
  const row = rows[0];
  if (row.decision !== null) refuse("ALREADY_RESOLVED", "the request was already decided", "conflict");
  if (row.version !== version) refuse("CONFLICT", "the request changed; version " + row.version + " is current", "conflict", true);
  return row;
}

nativeMethods["attention.decide"] = (params, context) => {
  const choice = param.text(params, "choice", { max: 64 });
  if (!ATTENTION_CHOICES.includes(choice)) invalid("choice must be one of " + ATTENTION_CHOICES.join(", "));
  const row = attentionRequest(params);
  const decision = { choice, surfaceKind: "native_surface", decidedAtMs: now() };
  if (params.answer !== undefined) decision.answer = param.text(params, "answer", { max: 4000 });
  sql.tx(() => {
    sql.run("UPDATE attention_requests SET decision = ?, version = version + 1 WHERE request_id = ?", [JSON.stringify(decision), row.request_id]);
    const act = attention.onDecision[row.kind];
    if (act) act(attentionRow(row), decision, context);
  });
  context.wake.push("attention");
  return { requestId: row.request_id, version: row.version + 1, decision };
};

nativeMethods["attention.mark_presented"] = (params) => {
  const row = attentionRequest(params);
  sql.run("UPDATE attention_requests SET presented_version = ? WHERE request_id = ?", [row.version, row.request_id]);
  return { requestId: row.request_id, version: row.version, presented: true };
};

// Crosstalk: agent sessions bound to their MCP connections, direct pairs and named channels per
// project, and messages with one delivery record per recipient.

const CROSSTALK_BODY_BYTES = 8192;
const CROSSTALK_RETENTION_MS = 7 * 24 * 3600 * 1000;
const CROSSTALK_MAX_MEMBERS = 8;
const CROSSTALK_MAX_WAIT_MS = 25000;
const CROSSTALK_USER = "user";

migrations.push(["crosstalk", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS xt_sessions (
    session_id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    registration TEXT NOT NULL,
    connection TEXT,
    label TEXT NOT NULL,
    adapter TEXT NOT NULL,
    host TEXT,
    project TEXT,
    model TEXT,
    state TEXT NOT NULL,
    rebind_allowed INTEGER NOT NULL DEFAULT 0,
    paused INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS xt_channels (
    channel_id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    project TEXT,
    name TEXT,
    pair_key TEXT UNIQUE,
    created_ms INTEGER NOT NULL)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS xt_members (
    channel_id TEXT NOT NULL,
    session_id TEXT NOT NULL,
    joined_ms INTEGER NOT NULL,
    state TEXT NOT NULL,
    PRIMARY KEY (channel_id, session_id))`);
  sql.exec(`CREATE TABLE IF NOT EXISTS xt_messages (
    message_id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    channel_id TEXT NOT NULL,
    sender_session_id TEXT NOT NULL,
    body TEXT,
    in_reply_to TEXT,
    created_ms INTEGER NOT NULL,
    expires_ms INTEGER NOT NULL,
    body_purged INTEGER NOT NULL DEFAULT 0,
    idempotency_key TEXT,
    attention_id TEXT,
    UNIQUE (sender_session_id, idempotency_key))`);
  sql.exec(`CREATE TABLE IF NOT EXISTS xt_deliveries (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    message_id TEXT NOT NULL,
    recipient_session_id TEXT NOT NULL,
    state TEXT NOT NULL,
    uncertain INTEGER NOT NULL DEFAULT 0,
    failed_reason TEXT,
    UNIQUE (message_id, recipient_session_id))`);
}]);

// Expired deliveries and bodies past retention; sessions whose registration was revoked.
function crosstalkSweep() {
  const at = now();
  sql.run(`UPDATE xt_deliveries SET state = 'expired', uncertain = 0
           WHERE state IN ('queued', 'delivered_to_adapter')
             AND message_id IN (SELECT message_id FROM xt_messages WHERE expires_ms <= ?)`, [at]);
  sql.run("UPDATE xt_messages SET body = NULL, body_purged = 1 WHERE body_purged = 0 AND expires_ms <= ?", [at]);
  sql.run(`UPDATE xt_sessions SET state = 'rebind_required', connection = NULL
           WHERE state = 'active' AND registration NOT IN (SELECT id FROM registrations WHERE revoked = 0)`);
}

function crosstalkSessionRow(id) {
  const rows = sql.all("SELECT * FROM xt_sessions WHERE session_id = ?", [id]);
  if (rows.length !== 1) notFound("no such session: " + id);
  return rows[0];
}

// The session bound to the calling MCP connection.
function callerSession(context) {
  crosstalkSweep();
  const rows = sql.all("SELECT * FROM xt_sessions WHERE connection = ? AND state = 'active'", [String(context.peer.connection)]);
  if (rows.length !== 1) refuse("NOT_REGISTERED", "call crosstalk_register first", "precondition");
  return rows[0];
}

function activeMember(channelId, sessionId) {
  return sql.all("SELECT 1 FROM xt_members WHERE channel_id = ? AND session_id = ? AND state = 'active'", [channelId, sessionId]).length === 1;
}

function deliveryProjection(row) {
  const out = { recipientSessionId: row.recipient_session_id, state: row.state, uncertain: row.uncertain === 1 };
  if (row.failed_reason) out.failedReason = row.failed_reason;
  return out;
}

// `deliveries`, when given, maps message ids to their delivery rows in order.
function messageProjection(row, deliveries) {
  const out = {
    messageId: row.message_id,
    kind: row.kind,
    channelId: row.channel_id,
    senderSessionId: row.sender_session_id,
    createdAtMs: row.created_ms,
    expiresAtMs: row.expires_ms,
    bodyPurged: row.body_purged === 1,
    recipients: (deliveries ? deliveries.get(row.message_id) || [] : sql.all("SELECT * FROM xt_deliveries WHERE message_id = ? ORDER BY seq", [row.message_id]))
      .map(deliveryProjection),
  };
  if (row.body !== null) out.body = row.body;
  if (row.in_reply_to !== null) out.inReplyTo = row.in_reply_to;
  return out;
}

function sessionProjection(row) {
  const display = { host: row.host || "local" };
  if (row.project !== null) display.project = row.project;
  if (row.model !== null) display.model = row.model;
  return {
    sessionId: row.session_id,
    label: row.label,
    adapter: row.adapter,
    inboundCapability: "bounded_wait",
    state: row.state,
    display,
    paused: row.paused === 1,
  };
}

function channelProjection(row) {
  const members = sql.all(`SELECT m.*, s.label, s.state AS session_state FROM xt_members m
                           LEFT JOIN xt_sessions s ON s.session_id = m.session_id
                           WHERE m.channel_id = ? ORDER BY m.joined_ms, m.rowid`, [row.channel_id]);
  const out = {
    channelId: row.channel_id,
    kind: row.kind,
    createdMs: row.created_ms,
    members: members.map((m) => {
      const member = { sessionId: m.session_id, joinedMs: m.joined_ms, state: m.state };
      if (m.session_id === CROSSTALK_USER) member.label = "You";
      if (m.label !== null && m.label !== undefined) member.label = m.label;
      if (m.session_state !== null && m.session_state !== undefined) member.sessionState = m.session_state;
      return member;
    }),
  };
  if (row.project !== null) out.project = row.project;
  if (row.name !== null) out.name = row.name;
  return out;
}

function newChannel(kind, project, name, pairKey, memberIds) {
  const channelId = "xc_" + host.crypto.randomIdB64url(12);
  const at = now();
  sql.run("INSERT INTO xt_channels(channel_id, kind, project, name, pair_key, created_ms) VALUES (?, ?, ?, ?, ?, ?)",
          [channelId, kind, project, name, pairKey, at]);
  for (const id of memberIds) {
    sql.run("INSERT INTO xt_members(channel_id, session_id, joined_ms, state) VALUES (?, ?, ?, 'active')", [channelId, id, at]);
  }
  return channelId;
}

function channelRow(channelId) {
  const rows = sql.all("SELECT * FROM xt_channels WHERE channel_id = ?", [channelId]);
  if (rows.length !== 1) notFound("no such channel: " + channelId);
  return rows[0];
}

// Stores one message and a queued delivery per recipient; wakes their inboxes.
function storeMessage(context, { kind, channelId, sender, body, inReplyTo, idempotencyKey, recipients }) {
  const messageId = "xm_" + host.crypto.randomIdB64url(12);
  const at = now();
  sql.run(`INSERT INTO xt_messages(message_id, kind, channel_id, sender_session_id, body, in_reply_to, created_ms, expires_ms, idempotency_key)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [messageId, kind, channelId, sender, body, inReplyTo === undefined ? null : inReplyTo, at, at + CROSSTALK_RETENTION_MS,
           idempotencyKey === undefined ? null : idempotencyKey]);
  for (const recipient of recipients) {
    sql.run("INSERT INTO xt_deliveries(message_id, recipient_session_id, state) VALUES (?, ?, 'queued')", [messageId, recipient]);
    if (context) context.wake.push("inbox:" + recipient);
  }
  return messageId;
}

function messageRow(messageId) {
  const rows = sql.all("SELECT * FROM xt_messages WHERE message_id = ?", [messageId]);
  return rows.length === 1 ? rows[0] : undefined;
}

// The caller sees a message it sent or one delivered to it.
function visibleMessage(session, messageId) {
  const row = typeof messageId === "string" ? messageRow(messageId) : undefined;
  if (!row) notFound("no such message: " + String(messageId));
  const mine = row.sender_session_id === session.session_id ||
    sql.all("SELECT 1 FROM xt_deliveries WHERE message_id = ? AND recipient_session_id = ?", [messageId, session.session_id]).length === 1;
  if (!mine) notFound("no such message: " + messageId);
  return row;
}

function withdrawMessage(row, context) {
  const withdrawn = [];
  const kept = [];
  for (const delivery of sql.all("SELECT * FROM xt_deliveries WHERE message_id = ? ORDER BY seq", [row.message_id])) {
    if (delivery.state === "queued") {
      sql.run("UPDATE xt_deliveries SET state = 'withdrawn' WHERE seq = ?", [delivery.seq]);
      withdrawn.push(delivery.recipient_session_id);
    } else if (delivery.state !== "withdrawn") {
      kept.push(deliveryProjection(delivery));
    }
  }
  if (row.attention_id !== null && withdrawn.includes(CROSSTALK_USER)) {
    attention.settle(row.attention_id, { choice: "dismiss", surfaceKind: "withdrawn", decidedAtMs: now() });
    if (context) context.wake.push("attention");
  }
  return { messageId: row.message_id, withdrawn, kept };
}

// The inbox epoch: cursors from before a reset of the database start over.
function crosstalkEpoch() {
  let epoch = meta.get("crosstalk_epoch");
  if (epoch === undefined) {
    epoch = host.crypto.randomIdB64url(6);
    meta.set("crosstalk_epoch", epoch);
  }
  return epoch;
}

function inboxAfter(sessionId, cursor) {
  crosstalkSweep();
  const epoch = crosstalkEpoch();
  let after = 0;
  const match = typeof cursor === "string" ? /^([A-Za-z0-9_-]+)\.(\d+)$/.exec(cursor) : null;
  if (match && match[1] === epoch) after = Number(match[2]);
  const session = sql.all("SELECT paused FROM xt_sessions WHERE session_id = ?", [sessionId]);
  if (session.length !== 1 || session[0].paused === 1) return { messages: [], cursor: epoch + "." + after };
  const rows = sql.all(`SELECT d.seq, d.state, m.* FROM xt_deliveries d JOIN xt_messages m ON m.message_id = d.message_id
                        WHERE d.recipient_session_id = ? AND d.seq > ? AND d.state IN ('queued', 'delivered_to_adapter')
                        ORDER BY d.seq LIMIT 100`, [sessionId, after]);
  const messages = [];
  for (const row of rows) {
    sql.run("UPDATE xt_deliveries SET state = 'delivered_to_adapter', uncertain = 1 WHERE seq = ? AND state = 'queued'", [row.seq]);
    const message = { id: row.message_id, kind: row.kind, from: row.sender_session_id, channelId: row.channel_id, sentAtMs: row.created_ms };
    if (row.body !== null) message.body = row.body;
    if (row.in_reply_to !== null) message.inReplyTo = row.in_reply_to;
    messages.push(message);
    after = row.seq;
  }
  return { messages, cursor: epoch + "." + after };
}

// Tools of the module "crosstalk".

toolHandlers.crosstalk_register = (args, context) => {
  crosstalkSweep();
  const peer = context.peer;
  const name = param.text(args, "session", { optional: true, max: 200 }) || "session-" + host.crypto.randomIdB64url(6);
  const resume = param.text(args, "resume", { optional: true, max: 32 });
  const model = param.text(args, "model", { optional: true, max: 200 });
  const project = args.project === undefined ? undefined : projectParam(args.project, "project");
  const connection = String(peer.connection);
  const bound = sql.all("SELECT session_id, name FROM xt_sessions WHERE connection = ? AND state = 'active'", [connection]);
  if (bound.length && bound[0].name !== name) refuse("ALREADY_REGISTERED", "this connection is bound to " + bound[0].session_id, "conflict");
  const client = sql.all("SELECT client FROM registrations WHERE id = ?", [peer.registration]);
  const adapter = client.length && client[0].client ? client[0].client : "mcp";
  const existing = sql.all("SELECT * FROM xt_sessions WHERE name = ?", [name]);
  let sessionId;
  if (existing.length) {
    const row = existing[0];
    if (row.state === "rebind_required" && row.rebind_allowed !== 1)
      refuse("REBIND_REQUIRED", "this session must be rebound in Vazadar before it can be taken back", "precondition");
    if (row.registration !== peer.registration && row.state !== "rebind_required")
      refuse("FORBIDDEN", "this session belongs to another connection", "policy");
    if (row.state === "active" && row.connection !== null && row.connection !== connection && resume === "new")
      refuse("CONFLICT", "this session is bound to another connection", "conflict");
    sessionId = row.session_id;
    sql.run(`UPDATE xt_sessions SET registration = ?, connection = ?, state = 'active', rebind_allowed = 0, adapter = ?,
             model = COALESCE(?, model), project = COALESCE(?, project) WHERE session_id = ?`,
            [peer.registration, connection, adapter, model === undefined ? null : model, project === undefined ? null : project, sessionId]);
  } else {
    sessionId = "xs_" + host.crypto.randomIdB64url(12);
    sql.run(`INSERT INTO xt_sessions(session_id, name, registration, connection, label, adapter, host, project, model, state, created_ms)
             VALUES (?, ?, ?, ?, ?, ?, 'local', ?, ?, 'active', ?)`,
            [sessionId, name, peer.registration, connection, name, adapter, project === undefined ? null : project,
             model === undefined ? null : model, now()]);
  }
  return { session: sessionProjection(crosstalkSessionRow(sessionId)), cursor: crosstalkEpoch() + ".0" };
};

toolHandlers.crosstalk_unregister = (args, context) => {
  const session = callerSession(context);
  sql.run("UPDATE xt_sessions SET state = 'retired', connection = NULL WHERE session_id = ?", [session.session_id]);
  return { sessionId: session.session_id, state: "retired" };
};

toolHandlers.crosstalk_peers = (args, context) => {
  const session = callerSession(context);
  const rows = sql.all(`SELECT DISTINCT s.* FROM xt_sessions s
    WHERE s.session_id != ? AND s.state = 'active' AND (
      (s.project IS NOT NULL AND s.project = ?)
      OR s.session_id IN (SELECT m2.session_id FROM xt_members m1 JOIN xt_members m2 ON m1.channel_id = m2.channel_id
                          WHERE m1.session_id = ? AND m1.state = 'active' AND m2.state = 'active'))
    ORDER BY s.label, s.session_id`, [session.session_id, session.project, session.session_id]);
  const channels = sql.all(`SELECT c.* FROM xt_channels c JOIN xt_members m ON m.channel_id = c.channel_id
                            WHERE m.session_id = ? AND m.state = 'active' ORDER BY c.created_ms`, [session.session_id]);
  return { peers: rows.map(sessionProjection), channels: channels.map(channelProjection) };
};

toolHandlers.crosstalk_send = (args, context) => {
  const session = callerSession(context);
  const to = param.text(args, "to", { max: 200 });
  const body = typeof args.body === "string" ? args.body : invalid("body must be a string");
  if (body.length === 0) invalid("body must not be empty");
  if (utf8Length(body) > CROSSTALK_BODY_BYTES) invalid("body is longer than " + CROSSTALK_BODY_BYTES + " bytes");
  if (/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/.test(body)) invalid("body must be plain text");
  const key = param.text(args, "idempotency_key", { optional: true, max: 200 });
  if (key !== undefined) {
    const earlier = sql.all("SELECT * FROM xt_messages WHERE sender_session_id = ? AND idempotency_key = ?", [session.session_id, key]);
    if (earlier.length) return { message: messageProjection(earlier[0]), replayed: true };
  }
  let channelId;
  let recipients;
  let attentionId = null;
  if (to === CROSSTALK_USER) {
    const pairKey = "user:" + session.session_id;
    const found = sql.all("SELECT channel_id FROM xt_channels WHERE pair_key = ?", [pairKey]);
    channelId = found.length ? found[0].channel_id : newChannel("dm", session.project, null, pairKey, [session.session_id, CROSSTALK_USER]);
    recipients = [CROSSTALK_USER];
  } else if (sql.all("SELECT 1 FROM xt_channels WHERE channel_id = ?", [to]).length === 1) {
    if (!activeMember(to, session.session_id)) refuse("FORBIDDEN", "not a member of this channel", "policy");
    channelId = to;
    recipients = sql.all("SELECT session_id FROM xt_members WHERE channel_id = ? AND state = 'active' AND session_id != ? ORDER BY joined_ms, rowid",
                         [to, session.session_id]).map((r) => r.session_id);
  } else {
    const pair = sql.all("SELECT channel_id FROM xt_channels WHERE pair_key = ?", [[session.session_id, to].sort().join("|")]);
    if (pair.length !== 1 || !activeMember(pair[0].channel_id, session.session_id) || !activeMember(pair[0].channel_id, to))
      refuse("FORBIDDEN", "no conversation with " + to, "policy");
    channelId = pair[0].channel_id;
    recipients = [to];
  }
  const messageId = storeMessage(context, { kind: "message", channelId, sender: session.session_id, body, idempotencyKey: key, recipients });
  if (to === CROSSTALK_USER) {
    attentionId = attention.add("question", {
      area: "crosstalk",
      title: "Question from " + session.label,
      text: body,
      sessionId: session.session_id,
      messageId,
      channelId,
    }, { groupKey: "crosstalk:" + session.session_id });
    sql.run("UPDATE xt_messages SET attention_id = ? WHERE message_id = ?", [attentionId, messageId]);
    context.wake.push("attention");
  }
  return { message: messageProjection(messageRow(messageId)) };
};

// The user's answer to a question comes back as a message from "user".
attention.onDecision.question = (request, decision, context) => {
  const body = request.body;
  if (!body || body.area !== "crosstalk") return;
  const original = messageRow(body.messageId);
  if (!original) return;
  sql.run("UPDATE xt_deliveries SET state = 'acknowledged_by_session', uncertain = 0 WHERE message_id = ? AND recipient_session_id = ?",
          [original.message_id, CROSSTALK_USER]);
  if (decision.choice !== "answer" || typeof decision.answer !== "string") return;
  storeMessage(context, {
    kind: "message", channelId: original.channel_id, sender: CROSSTALK_USER, body: decision.answer,
    inReplyTo: original.message_id, recipients: [original.sender_session_id],
  });
};

toolHandlers.crosstalk_inbox = (args, context) => {
  const session = callerSession(context);
  const cursor = param.text(args, "cursor", { optional: true, max: 64 });
  const waitMs = param.integer(args, "wait_ms", { optional: true, max: CROSSTALK_MAX_WAIT_MS }) || 0;
  const ready = inboxAfter(session.session_id, cursor);
  if (ready.messages.length || waitMs === 0) return ready;
  const sessionId = session.session_id;
  return park("inbox:" + sessionId, waitMs, () => toolResult(inboxAfter(sessionId, cursor), false));
};

toolHandlers.crosstalk_ack = (args, context) => {
  const session = callerSession(context);
  const ids = param.texts(args, "ids", { maxItems: 100 });
  const acknowledged = [];
  const unknown = [];
  for (const id of ids) {
    const rows = sql.all("SELECT * FROM xt_deliveries WHERE message_id = ? AND recipient_session_id = ? AND state IN ('delivered_to_adapter', 'acknowledged_by_session')",
                         [id, session.session_id]);
    if (rows.length !== 1) {
      unknown.push(id);
      continue;
    }
    if (rows[0].state !== "acknowledged_by_session") {
      sql.run("UPDATE xt_deliveries SET state = 'acknowledged_by_session', uncertain = 0 WHERE seq = ?", [rows[0].seq]);
      const original = messageRow(id);
      if (original.sender_session_id !== CROSSTALK_USER && original.kind === "message") {
        storeMessage(context, { kind: "acknowledgement", channelId: original.channel_id, sender: session.session_id, body: null,
                                inReplyTo: id, recipients: [original.sender_session_id] });
      }
    }
    acknowledged.push(id);
  }
  return { acknowledged, unknown };
};

toolHandlers.crosstalk_status = (args, context) => {
  const session = callerSession(context);
  return { message: messageProjection(visibleMessage(session, param.text(args, "id", { max: 64 }))) };
};

toolHandlers.crosstalk_withdraw = (args, context) => {
  const session = callerSession(context);
  const row = visibleMessage(session, param.text(args, "id", { max: 64 }));
  if (row.sender_session_id !== session.session_id) refuse("FORBIDDEN", "only the sender withdraws a message", "policy");
  return withdrawMessage(row, context);
};

// Methods of the application.

nativeMethods["ui.crosstalk"] = () => {
  crosstalkSweep();
  const deliveries = new Map();
  for (const d of sql.all("SELECT * FROM xt_deliveries ORDER BY seq")) {
    if (!deliveries.has(d.message_id)) deliveries.set(d.message_id, []);
    deliveries.get(d.message_id).push(d);
  }
  return {
    sessions: sql.all("SELECT * FROM xt_sessions ORDER BY created_ms, rowid").map(sessionProjection),
    channels: sql.all("SELECT * FROM xt_channels ORDER BY created_ms, rowid").map(channelProjection),
    messages: sql.all("SELECT * FROM xt_messages ORDER BY created_ms, rowid").map((m) => messageProjection(m, deliveries)),
  };
};

nativeMethods["crosstalk.open_direct"] = (params) => {
  const project = projectParam(params.project, "project");
  const a = crosstalkSessionRow(param.text(params, "sessionA", { max: 64 })).session_id;
  const b = crosstalkSessionRow(param.text(params, "sessionB", { max: 64 })).session_id;
  if (a === b) invalid("a direct conversation needs two sessions");
  const pairKey = [a, b].sort().join("|");
  const found = sql.all("SELECT * FROM xt_channels WHERE pair_key = ?", [pairKey]);
  if (found.length) {
    for (const id of [a, b]) sql.run("UPDATE xt_members SET state = 'active' WHERE channel_id = ? AND session_id = ?", [found[0].channel_id, id]);
    return { channel: channelProjection(found[0]) };
  }
  return { channel: channelProjection(channelRow(newChannel("dm", project, null, pairKey, [a, b]))) };
};

nativeMethods["crosstalk.create_channel"] = (params) => {
  const project = projectParam(params.project, "project");
  const name = param.text(params, "name", { max: 100 });
  return { channel: channelProjection(channelRow(newChannel("channel", project, name, null, []))) };
};

nativeMethods["crosstalk.add_member"] = (params) => {
  const channel = channelRow(param.text(params, "channelId", { max: 64 }));
  const sessionId = crosstalkSessionRow(param.text(params, "sessionId", { max: 64 })).session_id;
  if (channel.kind !== "channel") refuse("FORBIDDEN", "members are added to named channels only", "policy");
  if (!activeMember(channel.channel_id, sessionId)) {
    const count = sql.all("SELECT COUNT(*) AS n FROM xt_members WHERE channel_id = ? AND state = 'active'", [channel.channel_id])[0].n;
    if (count >= CROSSTALK_MAX_MEMBERS) refuse("LIMIT_REACHED", "a channel has at most " + CROSSTALK_MAX_MEMBERS + " members", "limit");
    sql.run(`INSERT INTO xt_members(channel_id, session_id, joined_ms, state) VALUES (?, ?, ?, 'active')
             ON CONFLICT(channel_id, session_id) DO UPDATE SET state = 'active', joined_ms = excluded.joined_ms`,
            [channel.channel_id, sessionId, now()]);
  }
  return { channel: channelProjection(channelRow(channel.channel_id)) };
};

nativeMethods["crosstalk.revoke_membership"] = (params, context) => {
  const channel = channelRow(param.text(params, "channelId", { max: 64 }));
  const sessionId = param.text(params, "sessionId", { max: 64 });
  const changed = sql.run("UPDATE xt_members SET state = 'revoked' WHERE channel_id = ? AND session_id = ? AND state = 'active'",
                          [channel.channel_id, sessionId]).changes;
  if (changed === 0 && !sql.all("SELECT 1 FROM xt_members WHERE channel_id = ? AND session_id = ?", [channel.channel_id, sessionId]).length)
    notFound("no such member: " + sessionId);
  sql.run(`UPDATE xt_deliveries SET state = 'revoked', uncertain = 0 WHERE recipient_session_id = ? AND state IN ('queued', 'delivered_to_adapter')
           AND message_id IN (SELECT message_id FROM xt_messages WHERE channel_id = ?)`, [sessionId, channel.channel_id]);
  context.wake.push("inbox:" + sessionId);
  return { channel: channelProjection(channelRow(channel.channel_id)) };
};

nativeMethods["crosstalk.map_project"] = (params) => {
  const sessionId = crosstalkSessionRow(param.text(params, "sessionId", { max: 64 })).session_id;
  const project = projectParam(params.project, "project");
  sql.run("UPDATE xt_sessions SET project = ? WHERE session_id = ?", [project, sessionId]);
  return { session: sessionProjection(crosstalkSessionRow(sessionId)) };
};

nativeMethods["crosstalk.set_paused"] = (params, context) => {
  const sessionId = crosstalkSessionRow(param.text(params, "sessionId", { max: 64 })).session_id;
  const paused = param.bool(params, "paused");
  sql.run("UPDATE xt_sessions SET paused = ? WHERE session_id = ?", [paused ? 1 : 0, sessionId]);
  if (!paused) context.wake.push("inbox:" + sessionId);
  return { session: sessionProjection(crosstalkSessionRow(sessionId)) };
};

nativeMethods["crosstalk.rebind"] = (params) => {
  crosstalkSweep();
  const row = crosstalkSessionRow(param.text(params, "sessionId", { max: 64 }));
  if (row.state !== "rebind_required") refuse("CONFLICT", "this session does not need rebinding", "conflict");
  sql.run("UPDATE xt_sessions SET rebind_allowed = 1 WHERE session_id = ?", [row.session_id]);
  return { session: sessionProjection(crosstalkSessionRow(row.session_id)) };
};

nativeMethods["crosstalk.withdraw"] = (params, context) => {
  const row = messageRow(param.text(params, "messageId", { max: 64 }));
  if (!row) notFound("no such message");
  return withdrawMessage(row, context);
};

nativeMethods["crosstalk.export"] = (params) => {
  crosstalkSweep();
  const channel = channelRow(param.text(params, "channelId", { max: 64 }));
  const labels = new Map(sql.all("SELECT session_id, label FROM xt_sessions").map((r) => [r.session_id, r.label]));
  labels.set(CROSSTALK_USER, "You");
  const messages = sql.all("SELECT * FROM xt_messages WHERE channel_id = ? ORDER BY created_ms, rowid", [channel.channel_id]).map((m) => messageProjection(m));
  const jsonl = [JSON.stringify({ type: "channel", channel: channelProjection(channel) })]
    .concat(messages.map((m) => JSON.stringify({ type: "message", message: m }))).join("\n") + "\n";
  const title = channel.kind === "dm" ? "Direct conversation" : "Channel " + channel.name;
  const lines = [title + " (" + channel.channel_id + ")", ""];
  for (const m of messages) {
    const who = labels.get(m.senderSessionId) || m.senderSessionId;
    const when = new Date(m.createdAtMs).toISOString();
    const text = m.kind === "acknowledgement" ? "acknowledged " + m.inReplyTo : m.bodyPurged ? "[message deleted]" : m.body;
    lines.push(when + " " + who + ": " + text);
  }
  return { jsonl, text: lines.join("\n") + "\n" };
};

nativeMethods["crosstalk.delete_retained"] = (params) => {
  const channel = channelRow(param.text(params, "channelId", { max: 64 }));
  const purged = sql.run("UPDATE xt_messages SET body = NULL, body_purged = 1 WHERE channel_id = ? AND body_purged = 0",
                         [channel.channel_id]).changes;
  return { channelId: channel.channel_id, purged };
};

// A closed connection leaves its session unbound until the next register.
connectionClosedHooks.push((connection) => {
  sql.run("UPDATE xt_sessions SET connection = NULL WHERE connection = ?", [String(connection)]);
});

featureAreas.crosstalk.acceptedWork = () => ({
  running: 0,
  queued: 0,
  deliveries: sql.all("SELECT COUNT(*) AS n FROM xt_deliveries WHERE state IN ('queued', 'delivered_to_adapter')")[0].n,
  indexing: 0,
});

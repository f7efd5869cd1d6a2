// Spawn: runs prepared from a manifest, approved with their binding, queued, launched and
// supervised by the helper's driver, reported, reviewed, and applied or discarded.

const SPAWN_STATES = ["awaiting_authorization", "queued", "held", "preparing", "running", "waiting_for_user", "waiting_for_provider",
  "reconciling", "termination_unconfirmed", "succeeded", "failed", "cancelled", "interrupted"];
const SPAWN_TERMINAL = ["succeeded", "failed", "cancelled", "interrupted"];
const SPAWN_LIVE = ["preparing", "running"];
const SPAWN_MAX_ACTIVE = 2;
const SPAWN_APPROVAL_MS = 24 * 3600 * 1000;
const SPAWN_PROVIDERS = [
  { id: "claude-code", name: "Claude Code", configDir: ".claude" },
  { id: "codex", name: "Codex", configDir: ".codex" },
];
const SPAWN_TEMPLATES = [
  { id: "investigate", version: "1", title: "Investigate", writes_workspace: false },
  { id: "implement", version: "1", title: "Implement", writes_workspace: true },
];
// The setups this build is tested with.
const SPAWN_CERTIFIED = { "claude-code": ["investigate", "implement"], codex: ["investigate", "implement"] };
const SPAWN_TOOLS = ["read", "edit", "shell"];

migrations.push(["spawn", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_runs (
    run_id TEXT PRIMARY KEY, project_id TEXT NOT NULL, project_path TEXT NOT NULL, label TEXT,
    owner TEXT NOT NULL, idempotency_key TEXT, created_ms INTEGER NOT NULL)`);
  sql.exec("CREATE UNIQUE INDEX IF NOT EXISTS spawn_runs_key ON spawn_runs(owner, idempotency_key)");
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_attempts (
    attempt_id TEXT PRIMARY KEY, run_id TEXT NOT NULL, state TEXT NOT NULL, revision INTEGER NOT NULL,
    decision_epoch INTEGER NOT NULL, manifest TEXT NOT NULL, manifest_hash TEXT NOT NULL, owner TEXT NOT NULL,
    parent_attempt_id TEXT, queue_reason TEXT, terminal_reason TEXT, credential_hash TEXT, attention_id TEXT,
    run_root TEXT, cancel_requested INTEGER NOT NULL DEFAULT 0, outcome TEXT, summary TEXT, result_key TEXT,
    exit_code INTEGER, created_ms INTEGER NOT NULL, updated_ms INTEGER NOT NULL)`);
  sql.exec("CREATE INDEX IF NOT EXISTS spawn_attempts_run ON spawn_attempts(run_id, created_ms)");
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_actions (
    action_id TEXT PRIMARY KEY, run_id TEXT NOT NULL, attempt_id TEXT NOT NULL, operation TEXT NOT NULL,
    policy_epoch TEXT NOT NULL, binding TEXT NOT NULL, issued_ms INTEGER NOT NULL, consumed_ms INTEGER)`);
  sql.exec("CREATE TABLE IF NOT EXISTS spawn_reports (attempt_id TEXT PRIMARY KEY, report TEXT NOT NULL, exported INTEGER NOT NULL DEFAULT 0)");
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_applies (
    apply_id TEXT PRIMARY KEY, attempt_id TEXT NOT NULL, phase TEXT NOT NULL, plan TEXT NOT NULL,
    position INTEGER NOT NULL, refused TEXT)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_events (
    run_id TEXT NOT NULL, seq INTEGER NOT NULL, kind TEXT NOT NULL, body TEXT NOT NULL, created_ms INTEGER NOT NULL,
    PRIMARY KEY (run_id, seq))`);
  sql.exec(`CREATE TABLE IF NOT EXISTS spawn_providers (
    provider TEXT PRIMARY KEY, state TEXT NOT NULL, version TEXT, executable_path TEXT, git TEXT, user_path TEXT)`);
  sql.exec("CREATE TABLE IF NOT EXISTS spawn_checks (check_id TEXT PRIMARY KEY, run_id TEXT NOT NULL, manifest TEXT NOT NULL, created_ms INTEGER NOT NULL)");
}]);

// A transaction whose refusal reaches the caller as one. The host fails the whole call on any
// throw inside a transaction, so the refusal leaves it as a value; every check comes before
// the first write.
function spawnTx(work) {
  let refusal = null;
  const value = sql.tx(() => {
    try {
      return { value: work() };
    } catch (e) {
      if (!(e instanceof DomainError)) throw e;
      refusal = e;
      return {};
    }
  });
  if (refusal) throw refusal;
  return value.value;
}

const spawnPolicyEpoch = () => String(meta.get("spawn.policy_epoch") || 1);
const spawnHealth = () => meta.get("spawn.health") || "ok";

function spawnProviderRows() {
  const rows = new Map(sql.all("SELECT * FROM spawn_providers").map((row) => [row.provider, row]));
  return SPAWN_PROVIDERS.map((p) => {
    const row = rows.get(p.id);
    return { id: p.id, name: p.name, state: row ? row.state : "unknown", version: row ? row.version : null,
             executable_path: row ? row.executable_path : null, git: row ? row.git : "unknown" };
  });
}
const spawnProviderReady = (id) => spawnProviderRows().some((p) => p.id === id && p.state === "ready");
const spawnCertified = (provider, template) => (SPAWN_CERTIFIED[provider] || []).includes(template);
function spawnLaunchBlocked() {
  const ready = spawnProviderRows().filter((p) => p.state === "ready");
  if (ready.length === 0) return "provider_unavailable";
  if (!serviceConfig.allowUncertifiedSpawn && !ready.some((p) => SPAWN_TEMPLATES.some((t) => spawnCertified(p.id, t.id))))
    return "capability_matrix_uncertified";
  return null;
}

function spawnAttempt(attemptId) {
  const rows = sql.all("SELECT * FROM spawn_attempts WHERE attempt_id = ?", [attemptId]);
  return rows.length ? rows[0] : null;
}
function spawnRun(runId) {
  const rows = sql.all("SELECT * FROM spawn_runs WHERE run_id = ?", [runId]);
  return rows.length ? rows[0] : null;
}
function spawnLatestAttempt(runId) {
  const rows = sql.all("SELECT * FROM spawn_attempts WHERE run_id = ? ORDER BY created_ms DESC, rowid DESC LIMIT 1", [runId]);
  return rows.length ? rows[0] : null;
}
// The run and the attempt a request names (the latest one when no attempt is named); owner
// set: only runs it owns are visible.
function spawnTarget(params, owner) {
  const runId = param.text(params, "run_id", { max: 64 });
  const run = spawnRun(runId);
  if (!run || (owner !== undefined && run.owner !== owner)) notFound("no such run: " + runId);
  const attemptId = param.text(params, "attempt_id", { optional: true, max: 64 });
  const attempt = attemptId === undefined ? spawnLatestAttempt(runId) : spawnAttempt(attemptId);
  if (!attempt || attempt.run_id !== runId) notFound("no such attempt of run " + runId);
  return { run, attempt };
}

function spawnEvent(runId, kind, body, context) {
  const rows = sql.all("SELECT max(seq) AS seq FROM spawn_events WHERE run_id = ?", [runId]);
  const seq = (rows[0].seq || 0) + 1;
  sql.run("INSERT INTO spawn_events(run_id, seq, kind, body, created_ms) VALUES (?, ?, ?, ?, ?)", [runId, seq, kind, JSON.stringify(body), now()]);
  // Supervisor operations have no request to carry the wake: their waiters answer at their deadline.
  if (context) context.wake.push("run:" + runId);
  return seq;
}

function spawnSetState(attempt, state, fields = {}) {
  const sets = ["state = ?", "revision = revision + 1", "updated_ms = ?"];
  const values = [state, now()];
  for (const [key, value] of Object.entries(fields)) {
    sets.push(key + " = ?");
    values.push(value);
  }
  values.push(attempt.attempt_id);
  sql.run("UPDATE spawn_attempts SET " + sets.join(", ") + " WHERE attempt_id = ?", values);
  spawnEvent(attempt.run_id, "state", { attempt_id: attempt.attempt_id, state });
}

// The manifest a run is approved against: what the draft asked for, normalised.
function spawnManifest(params) {
  const projectId = projectParam(params.project, "project");
  const project = sql.all("SELECT * FROM projects WHERE id = ?", [projectId])[0];
  const template = param.text(params, "template", { max: 64 });
  if (!SPAWN_TEMPLATES.some((t) => t.id === template)) invalid("template must be one of " + SPAWN_TEMPLATES.map((t) => t.id).join(", "));
  const provider = param.text(params, "provider", { max: 64 });
  if (!SPAWN_PROVIDERS.some((p) => p.id === provider)) invalid("provider must be one of " + SPAWN_PROVIDERS.map((p) => p.id).join(", "));
  const profile = template === "implement" ? "isolated" : "readonly";
  if (params.profile !== undefined && param.text(params, "profile", { max: 64 }) !== profile)
    invalid("profile must be " + profile + " for the " + template + " template");
  const objective = param.text(params, "objective", { max: 20000 });
  const deliverables = param.texts(params, "deliverables", { optional: true }) || [];
  const files = param.texts(params, "files", { optional: true }) || [];
  const limit = param.integer(params, "time_limit_sec", { optional: true, min: 1, max: 86400 }) || 1800;
  const tmpl = SPAWN_TEMPLATES.find((t) => t.id === template);
  return {
    project: projectId,
    objective,
    deliverables,
    provider,
    account: "default",
    model: typeof params.model === "string" && params.model.length ? params.model : "default",
    template,
    template_version: tmpl.version,
    profile,
    workspace_base: project.path,
    workspace_content_hash: host.crypto.sha256Hex(project.path),
    source_hashes: files.map((f) => host.crypto.sha256Hex(f)),
    context_hashes: [],
    tools: SPAWN_TOOLS,
    destinations: [],
    verifiers: [],
    limits: { time_limit_sec: limit, concurrency: 1 },
  };
}

function spawnNewAttempt(runId, manifest, owner, parentAttemptId, label) {
  const attemptId = "att_" + host.crypto.randomIdB64url(12);
  const hash = host.crypto.sha256Hex(canonicalJSON(manifest));
  const epoch = (meta.get("spawn.decision_epoch") || 0) + 1;
  meta.set("spawn.decision_epoch", epoch);
  const attentionId = attention.add("action_authorization", {
    title: "Approve a Spawn run",
    text: label || manifest.objective,
    runId, attemptId, manifestHash: hash, decisionEpoch: epoch,
  }, { expiresMs: now() + SPAWN_APPROVAL_MS });
  sql.run(`INSERT INTO spawn_attempts(attempt_id, run_id, state, revision, decision_epoch, manifest, manifest_hash, owner,
           parent_attempt_id, attention_id, created_ms, updated_ms) VALUES (?, ?, 'awaiting_authorization', 1, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [attemptId, runId, epoch, JSON.stringify(manifest), hash, owner, parentAttemptId || null, attentionId, now(), now()]);
  spawnEvent(runId, "state", { attempt_id: attemptId, state: "awaiting_authorization" });
  return { run_id: runId, attempt_id: attemptId, state: "awaiting_authorization", manifest_hash: hash, decision_epoch: epoch };
}

function spawnPrepare(params, owner, context, idempotencyKey) {
  if (!featureState("spawn").toggle) refuse("FEATURE_DISABLED", "Spawn is switched off", "policy");
  if (idempotencyKey !== undefined) {
    const seen = sql.all("SELECT run_id FROM spawn_runs WHERE owner = ? AND idempotency_key = ?", [owner, idempotencyKey]);
    if (seen.length) {
      const attempt = spawnLatestAttempt(seen[0].run_id);
      return { run_id: seen[0].run_id, attempt_id: attempt.attempt_id, state: attempt.state, manifest_hash: attempt.manifest_hash,
               decision_epoch: attempt.decision_epoch };
    }
  }
  const manifest = spawnManifest(params);
  const runId = "run_" + host.crypto.randomIdB64url(12);
  const label = typeof params.label === "string" ? params.label.slice(0, 200) : null;
  sql.run("INSERT INTO spawn_runs(run_id, project_id, project_path, label, owner, idempotency_key, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
          [runId, manifest.project, manifest.workspace_base, label, owner, idempotencyKey === undefined ? null : idempotencyKey, now()]);
  const made = spawnNewAttempt(runId, manifest, owner, null, label);
  if (context) context.wake.push("attention");
  return made;
}

nativeMethods["spawn.prepare"] = (params, context) => spawnTx(() => spawnPrepare(params, "native:user", context));

nativeMethods["spawn.decide"] = (params, context) => spawnTx(() => {
  const { attempt } = spawnTarget(params);
  const hash = param.text(params, "manifest_hash", { max: 128 });
  const epoch = param.integer(params, "decision_epoch");
  const decision = param.text(params, "decision", { max: 16 });
  if (decision !== "approve" && decision !== "reject") invalid("decision must be approve or reject");
  if (attempt.state !== "awaiting_authorization" || attempt.manifest_hash !== hash || attempt.decision_epoch !== epoch)
    refuse("CONFLICT", "the run changed since it was shown", "conflict", true);
  const state = decision === "approve" ? "queued" : "cancelled";
  spawnSetState(attempt, state, decision === "approve" ? { queue_reason: "waiting_for_capacity" } : { terminal_reason: "rejected" });
  if (attempt.attention_id) attention.settle(attempt.attention_id, { choice: decision === "approve" ? "allow" : "deny", surfaceKind: "native_surface", decidedAtMs: now() });
  context.wake.push("attention");
  return { state };
});

// An approval decided in the attention panel acts as spawn.decide.
attention.onDecision.action_authorization = (request, decision) => {
  const body = request.body;
  if (!body || typeof body.attemptId !== "string") return;
  const attempt = spawnAttempt(body.attemptId);
  if (!attempt || attempt.state !== "awaiting_authorization") return;
  if (decision.choice === "allow") spawnSetState(attempt, "queued", { queue_reason: "waiting_for_capacity" });
  else if (decision.choice === "deny" || decision.choice === "expired") spawnSetState(attempt, "cancelled", { terminal_reason: "rejected" });
};

nativeMethods["spawn.retry"] = (params, context) => spawnTx(() => {
  const { run, attempt } = spawnTarget(params);
  if (!SPAWN_TERMINAL.includes(attempt.state)) refuse("CONFLICT", "the attempt has not ended", "conflict", true);
  const made = spawnNewAttempt(run.run_id, JSON.parse(attempt.manifest), attempt.owner, attempt.attempt_id, run.label);
  context.wake.push("attention");
  return made;
});

// An abort action for a live attempt; the driver gives it back before it terminates.
function spawnIssueAction(attempt, operation) {
  const actionId = "act_" + host.crypto.randomIdB64url(12);
  const epoch = spawnPolicyEpoch();
  const binding = host.crypto.sha256Hex([actionId, attempt.attempt_id, attempt.manifest_hash, epoch].join("\n"));
  sql.run("INSERT INTO spawn_actions(action_id, run_id, attempt_id, operation, policy_epoch, binding, issued_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
          [actionId, attempt.run_id, attempt.attempt_id, operation, epoch, binding, now()]);
  return { action_id: actionId, run_id: attempt.run_id, attempt_id: attempt.attempt_id, operation, policy_epoch: epoch, authorization_binding: binding };
}

// Cancels one attempt: waiting ones end at once, live ones get an abort action.
function spawnCancel(attempt, reason) {
  if (SPAWN_TERMINAL.includes(attempt.state)) return { state: attempt.state };
  if (SPAWN_LIVE.includes(attempt.state)) {
    sql.run("UPDATE spawn_attempts SET cancel_requested = 1 WHERE attempt_id = ?", [attempt.attempt_id]);
    return { state: attempt.state, dispatch_action: spawnIssueAction(attempt, "abort") };
  }
  spawnSetState(attempt, "cancelled", { terminal_reason: reason });
  if (attempt.attention_id) attention.settle(attempt.attention_id, { choice: "dismiss", surfaceKind: "native_surface", decidedAtMs: now() });
  return { state: "cancelled" };
}

nativeMethods["spawn.cancel"] = (params) => spawnTx(() => {
  const { run, attempt } = spawnTarget(params);
  return Object.assign({ run_id: run.run_id, attempt_id: attempt.attempt_id }, spawnCancel(attempt, "cancelled_by_user"));
});

function spawnReport(attempt) {
  const rows = sql.all("SELECT * FROM spawn_reports WHERE attempt_id = ?", [attempt.attempt_id]);
  return rows.length ? { report: JSON.parse(rows[0].report), exported: rows[0].exported === 1 } : null;
}
const SPAWN_CHANGE = { create: "added", modify: "modified", delete: "deleted" };

function spawnApplyState(attempt) {
  const rows = sql.all("SELECT * FROM spawn_applies WHERE attempt_id = ? ORDER BY rowid DESC LIMIT 1", [attempt.attempt_id]);
  if (!rows.length) return null;
  const apply = { apply_id: rows[0].apply_id, phase: rows[0].phase };
  if (rows[0].refused) apply.refused = JSON.parse(rows[0].refused);
  return apply;
}

function spawnReview(run, attempt) {
  const stored = spawnReport(attempt);
  if (!stored) refuse("NO_RESULT", "the run has no result to review", "state");
  const report = stored.report;
  return {
    run_id: run.run_id,
    attempt_id: attempt.attempt_id,
    base_hash: report.base_hash,
    content_hash: report.content_hash,
    workspace: report.workspace_root,
    exported: stored.exported,
    files: (report.files || []).map((f) => {
      const file = { path: f.path, change: SPAWN_CHANGE[f.op] || f.op };
      if (typeof f.additions === "number") file.additions = f.additions;
      if (typeof f.deletions === "number") file.deletions = f.deletions;
      if (typeof f.diff === "string") file.diff = f.diff;
      return file;
    }),
    excluded_paths: report.excluded_paths || [],
    verification: [],
    apply: spawnApplyState(attempt),
  };
}

nativeMethods["spawn.review"] = (params) => {
  const { run, attempt } = spawnTarget(params);
  return spawnReview(run, attempt);
};

nativeMethods["spawn.export_patch"] = (params) => {
  const { attempt } = spawnTarget(params);
  const stored = spawnReport(attempt);
  if (!stored) refuse("NO_RESULT", "the run has no result to export", "state");
  sql.run("UPDATE spawn_reports SET exported = 1 WHERE attempt_id = ?", [attempt.attempt_id]);
  return { patch: stored.report.patch || "" };
};

// The plan: each changed file replaced or removed in the project, checked against the digest
// the report saw in the base, so a file the user edited since is never overwritten.
nativeMethods["spawn.apply"] = (params) => spawnTx(() => {
  const { attempt } = spawnTarget(params);
  const stored = spawnReport(attempt);
  if (!stored) refuse("NO_RESULT", "the run has no result to apply", "state");
  const report = stored.report;
  if (param.text(params, "base_hash", { max: 128 }) !== report.base_hash || param.text(params, "content_hash", { max: 128 }) !== report.content_hash)
    refuse("CONFLICT", "the result changed since it was reviewed", "conflict", true);
  const current = spawnApplyState(attempt);
  if (current && (current.phase === "applying" || current.phase === "completed")) refuse("CONFLICT", "the result is already " + current.phase, "conflict");
  const plan = [];
  for (const f of report.files || []) {
    const step = { kind: f.op === "delete" ? "remove" : "replace", index: plan.length };
    if (f.op === "delete") {
      step.target = report.target_root + "/" + f.path;
      step.expectedSha256 = f.base_sha256;
    } else {
      step.from = report.workspace_root + "/" + f.path;
      step.to = report.target_root + "/" + f.path;
      step.sha256 = f.new_sha256;
      if (f.op === "modify") step.expectedSha256 = f.base_sha256;
    }
    plan.push(step);
  }
  plan.push({ kind: "complete", index: plan.length });
  const applyId = "apl_" + host.crypto.randomIdB64url(12);
  sql.run("INSERT INTO spawn_applies(apply_id, attempt_id, phase, plan, position) VALUES (?, ?, ?, ?, 0)",
          [applyId, attempt.attempt_id, plan.length === 1 ? "completed" : "applying", JSON.stringify(plan)]);
  return { apply_id: applyId, next: plan[0] };
});

nativeMethods["spawn.discard"] = (params) => spawnTx(() => {
  const { run, attempt } = spawnTarget(params);
  if (SPAWN_LIVE.includes(attempt.state)) refuse("CONFLICT", "the run is still running; cancel it first", "conflict", true);
  const stored = spawnReport(attempt);
  const willLose = [];
  if (stored && (stored.report.files || []).length) willLose.push((stored.report.files || []).length + " changed file(s) in the run's workspace");
  if (stored && !stored.exported) willLose.push("The patch was not exported");
  const token = host.crypto.sha256Hex(["discard", attempt.attempt_id, attempt.revision, stored ? stored.report.content_hash : ""].join("\n"));
  const given = param.text(params, "confirmation_token", { optional: true, max: 128 });
  if (given === undefined) return { will_lose: willLose, confirmation_token: token };
  if (given !== token) refuse("CONFLICT", "the run changed since the preview", "conflict", true);
  sql.run("DELETE FROM spawn_reports WHERE attempt_id = ?", [attempt.attempt_id]);
  spawnEvent(run.run_id, "discarded", { attempt_id: attempt.attempt_id });
  return { discarded: true, remove_roots: attempt.run_root ? [attempt.run_root + "/" + attempt.attempt_id] : [] };
});

// A path the user picked for a provider: it must exist as a regular file under that folder.
function spawnProviderParam(params) {
  const provider = param.text(params, "provider", { max: 64 });
  if (!SPAWN_PROVIDERS.some((p) => p.id === provider)) invalid("provider must be one of " + SPAWN_PROVIDERS.map((p) => p.id).join(", "));
  return provider;
}
nativeMethods["spawn.probe_provider"] = (params) => {
  const provider = spawnProviderParam(params);
  return spawnProviderRows().find((p) => p.id === provider);
};
nativeMethods["spawn.set_provider_path"] = (params) => spawnTx(() => {
  const provider = spawnProviderParam(params);
  const path = param.text(params, "path");
  if (!path.startsWith("/")) invalid("path must be absolute");
  const stat = host.fs.lstat(path);
  if (stat === null) notFound("no such file: " + path);
  const real = host.fs.realpath(path);
  const folder = path.slice(0, path.lastIndexOf("/")) || "/";
  const realFolder = host.fs.realpath(folder);
  const realStat = host.fs.lstat(real);
  if (realStat === null || realStat.kind !== "file" || !real.startsWith(realFolder === "/" ? "/" : realFolder + "/"))
    refuse("INVALID_PROVIDER_PATH", "the path is not a program file inside the chosen folder", "validation");
  sql.run(`INSERT INTO spawn_providers(provider, state, user_path) VALUES (?, 'unknown', ?)
           ON CONFLICT(provider) DO UPDATE SET user_path = excluded.user_path`, [provider, real]);
  return spawnProviderRows().find((p) => p.id === provider);
});

function spawnRunProjection(attempt, run) {
  const manifest = JSON.parse(attempt.manifest);
  const project = sql.all("SELECT name FROM projects WHERE id = ?", [run.project_id]);
  const out = {
    run_id: run.run_id, attempt_id: attempt.attempt_id, state: attempt.state, project: project.length ? project[0].name : run.project_path,
    provider: manifest.provider, host: "local", requested_model: manifest.model, profile: manifest.profile, template: manifest.template,
    template_version: manifest.template_version, workspace: run.project_path, brief_provenance: run.owner === "native:user" ? "typed" : "agent",
    progress: attempt.state, verification: "not_run", decision_epoch: attempt.decision_epoch, manifest_hash: attempt.manifest_hash,
    owner: run.owner, has_result: sql.all("SELECT 1 FROM spawn_reports WHERE attempt_id = ?", [attempt.attempt_id]).length === 1,
    revision: attempt.revision, manifest,
  };
  if (run.label) out.label = run.label;
  if (attempt.terminal_reason) out.terminal_reason = attempt.terminal_reason;
  if (attempt.queue_reason && attempt.state === "queued") out.queue_reason = attempt.queue_reason;
  if (attempt.parent_attempt_id) out.parent_attempt_id = attempt.parent_attempt_id;
  return out;
}

function spawnCapacity() {
  const count = (states) => sql.all("SELECT count(*) AS n FROM spawn_attempts WHERE state IN (" + states.map(() => "?").join(",") + ")", states)[0].n;
  return { global_active: count(SPAWN_LIVE), queued: count(["queued"]), held: count(["held"]) };
}

nativeMethods["ui.spawn"] = () => {
  const state = featureState("spawn");
  const blocked = spawnLaunchBlocked();
  const runs = new Map(sql.all("SELECT * FROM spawn_runs").map((r) => [r.run_id, r]));
  const attempts = sql.all("SELECT * FROM spawn_attempts ORDER BY created_ms DESC, rowid DESC LIMIT 1000");
  const profiles = [];
  for (const p of SPAWN_PROVIDERS)
    for (const t of SPAWN_TEMPLATES)
      profiles.push({ id: t.writes_workspace ? "isolated" : "readonly", provider: p.id, template: t.id, certified: spawnCertified(p.id, t.id),
                      tier: spawnCertified(p.id, t.id) ? "certified" : "untested", writable_roots: t.writes_workspace ? ["workspace"] : [],
                      tools: SPAWN_TOOLS, destinations: [] });
  const out = {
    spawn_available: state.health !== "unavailable",
    launch_available: blocked === null,
    effective: state.effective,
    providers: spawnProviderRows(),
    templates: SPAWN_TEMPLATES,
    profiles,
    projects: sql.all("SELECT id, name, path FROM projects ORDER BY name, id"),
    capacity: spawnCapacity(),
    runs: attempts.map((a) => spawnRunProjection(a, runs.get(a.run_id))),
  };
  if (blocked !== null) out.launch_blocked_reason = blocked;
  return out;
};

// Supervisor operations, called by the helper's spawn driver.
supervisorOperations.reconcile = () => {
  // Launches that never became live before the helper stopped.
  for (const attempt of sql.all("SELECT * FROM spawn_attempts WHERE state = 'preparing'"))
    spawnSetState(attempt, "interrupted", { terminal_reason: "helper_restarted" });
  return { ok: true };
};
supervisorOperations.sweep = () => {
  settleExpired();
  for (const attempt of sql.all("SELECT * FROM spawn_attempts WHERE state = 'awaiting_authorization' AND created_ms <= ?", [now() - SPAWN_APPROVAL_MS]))
    spawnSetState(attempt, "cancelled", { terminal_reason: "approval_expired" });
  return { ok: true };
};
supervisorOperations.health = (p) => {
  if (p.state === "degraded" || p.state === "ok") meta.set("spawn.health", p.state);
  return { ok: true };
};

supervisorOperations.next_launch = (p) => spawnTx(() => {
  const versions = p.provider_versions && typeof p.provider_versions === "object" ? p.provider_versions : {};
  for (const provider of SPAWN_PROVIDERS) {
    const version = versions[provider.id];
    const state = typeof version === "string" ? "ready" : "not_installed";
    sql.run(`INSERT INTO spawn_providers(provider, state, version, git) VALUES (?, ?, ?, 'ready')
             ON CONFLICT(provider) DO UPDATE SET state = excluded.state, version = excluded.version`,
            [provider.id, state, typeof version === "string" ? version : null]);
  }
  if (!featureState("spawn").effective) return { blocked: { reason: "spawn_not_effective" } };
  if (typeof p.run_root !== "string" || !p.run_root.startsWith("/")) return { blocked: { reason: "run_root_unknown" } };
  if (spawnCapacity().global_active >= SPAWN_MAX_ACTIVE) return { blocked: { reason: "capacity" } };
  for (const attempt of sql.all("SELECT * FROM spawn_attempts WHERE state = 'queued' ORDER BY updated_ms, rowid")) {
    const manifest = JSON.parse(attempt.manifest);
    const certified = spawnCertified(manifest.provider, manifest.template);
    if (!spawnProviderReady(manifest.provider)) {
      sql.run("UPDATE spawn_attempts SET queue_reason = 'provider_unavailable' WHERE attempt_id = ?", [attempt.attempt_id]);
      continue;
    }
    if (!certified && !serviceConfig.allowUncertifiedSpawn) {
      sql.run("UPDATE spawn_attempts SET queue_reason = 'capability_matrix_uncertified' WHERE attempt_id = ?", [attempt.attempt_id]);
      continue;
    }
    const credential = host.crypto.randomIdB64url(32);
    spawnSetState(attempt, "preparing", { credential_hash: host.crypto.sha256Hex(credential), run_root: p.run_root, queue_reason: null });
    const runHome = p.run_root + "/" + attempt.attempt_id + "/home";
    const provider = SPAWN_PROVIDERS.find((x) => x.id === manifest.provider);
    return { launch: {
      run_id: attempt.run_id, attempt_id: attempt.attempt_id, provider: manifest.provider, model: manifest.model,
      template: manifest.template, tier: certified ? "certified" : "untested", workspace_base: manifest.workspace_base,
      objective: manifest.objective, deliverables: manifest.deliverables, time_limit_sec: manifest.limits.time_limit_sec,
      run_home: runHome, config_dir: runHome + "/" + provider.configDir, env: [], network_destinations: manifest.destinations,
      credential, dispatch_action: spawnIssueAction(attempt, "start"),
    } };
  }
  return { blocked: { reason: "nothing_queued" } };
});

supervisorOperations.consume_action = (p) => spawnTx(() => {
  const a = p.action || {};
  const rows = sql.all("SELECT * FROM spawn_actions WHERE action_id = ?", [String(a.action_id)]);
  if (!rows.length) return { ok: false, execute: false, reason: "unknown_action" };
  const action = rows[0];
  if (action.consumed_ms !== null) return { ok: false, execute: false, reason: "already_consumed" };
  if (action.run_id !== a.run_id || action.attempt_id !== a.attempt_id || action.operation !== a.operation ||
      action.binding !== a.authorization_binding || action.policy_epoch !== a.policy_epoch || action.policy_epoch !== spawnPolicyEpoch())
    return { ok: false, execute: false, reason: "binding_mismatch" };
  const attempt = spawnAttempt(action.attempt_id);
  const wanted = action.operation === "start" ? ["preparing"] : SPAWN_LIVE;
  if (!attempt || !wanted.includes(attempt.state)) return { ok: false, execute: false, reason: "state_changed" };
  if (action.operation === "start" && !featureState("spawn").effective) return { ok: false, execute: false, reason: "spawn_not_effective" };
  sql.run("UPDATE spawn_actions SET consumed_ms = ? WHERE action_id = ?", [now(), action.action_id]);
  return { ok: true, execute: true };
});

supervisorOperations.launched = (p) => spawnTx(() => {
  const attempt = spawnAttempt(String(p.attempt_id));
  if (!attempt || attempt.state !== "preparing") return { ok: false, code: "not_preparing" };
  if (attempt.cancel_requested === 1) return { ok: false, code: "cancelled" };
  spawnSetState(attempt, "running");
  return { ok: true };
});

supervisorOperations.launch_failed = (p) => spawnTx(() => {
  const attempt = spawnAttempt(String(p.attempt_id));
  if (!attempt) return { state: null };
  if (SPAWN_TERMINAL.includes(attempt.state)) return { state: attempt.state };
  spawnSetState(attempt, "failed", { terminal_reason: typeof p.reason === "string" ? p.reason.slice(0, 200) : "launch_failed" });
  return { state: "failed" };
});

supervisorOperations.workspace = (p) => spawnTx(() => {
  const attempt = spawnAttempt(String(p.attempt_id));
  if (!attempt) return { ok: false };
  sql.run("INSERT INTO spawn_reports(attempt_id, report) VALUES (?, ?) ON CONFLICT(attempt_id) DO UPDATE SET report = excluded.report, exported = 0",
          [attempt.attempt_id, JSON.stringify(p)]);
  spawnEvent(attempt.run_id, "report", { attempt_id: attempt.attempt_id, files: (p.files || []).length });
  return { ok: true };
});

supervisorOperations.exited = (p) => spawnTx(() => {
  const attempt = spawnAttempt(String(p.attempt_id));
  if (!attempt) return { state: null };
  if (SPAWN_TERMINAL.includes(attempt.state)) return { state: attempt.state };
  const code = Number.isInteger(p.exit_code) ? p.exit_code : null;
  let state, reason;
  if (attempt.cancel_requested === 1) [state, reason] = ["cancelled", "cancelled"];
  else if (attempt.outcome === "succeeded") [state, reason] = ["succeeded", null];
  else if (attempt.outcome === "failed") [state, reason] = ["failed", attempt.terminal_reason || "failed"];
  else if (code === null) [state, reason] = ["interrupted", "helper_restarted"];
  else [state, reason] = ["failed", "exited_without_result"];
  spawnSetState(attempt, state, { terminal_reason: reason, exit_code: code });
  return { state };
});

supervisorOperations.apply_roots = (p) => {
  const rows = sql.all("SELECT attempt_id FROM spawn_applies WHERE apply_id = ? AND phase = 'applying'", [String(p.apply_id)]);
  if (!rows.length) return { ok: false };
  const stored = spawnReport({ attempt_id: rows[0].attempt_id });
  if (!stored) return { ok: false };
  return { ok: true, workspace_root: stored.report.workspace_root, target_root: stored.report.target_root, staging_root: stored.report.staging_root };
};

// One executed step back from the helper: the step must be the one the plan holds next.
supervisorOperations.apply_step = (p) => spawnTx(() => {
  const rows = sql.all("SELECT * FROM spawn_applies WHERE apply_id = ?", [String(p.apply_id)]);
  if (!rows.length || rows[0].phase !== "applying") return { ok: false };
  const apply = rows[0];
  const plan = JSON.parse(apply.plan);
  const expected = plan[apply.position];
  if (!expected || canonicalJSON(expected) !== canonicalJSON(p.action || {})) return { ok: false };
  if (p.executed !== true) {
    const refused = [{ path: expected.to || expected.target, reason: "changed_or_unwritable" }];
    sql.run("UPDATE spawn_applies SET phase = 'recoverable', refused = ? WHERE apply_id = ?", [JSON.stringify(refused), apply.apply_id]);
    return { ok: true, next: { kind: "recoverable", index: apply.position } };
  }
  const position = apply.position + 1;
  const next = plan[position];
  sql.run("UPDATE spawn_applies SET position = ?, phase = ? WHERE apply_id = ?",
          [position, next.kind === "complete" ? "completed" : "applying", apply.apply_id]);
  return { ok: true, next };
});

// The run's own result, sent by the helper as the attempt (identified by its credential).
attemptMethods.run_result = (params, context) => spawnTx(() => {
  const credential = context.peer.attempt;
  if (typeof credential !== "string" || credential.length === 0) refuse("AUTH_FAILED", "unknown attempt", "auth");
  const rows = sql.all("SELECT * FROM spawn_attempts WHERE credential_hash = ?", [host.crypto.sha256Hex(credential)]);
  if (rows.length !== 1) refuse("AUTH_FAILED", "unknown attempt", "auth");
  const attempt = rows[0];
  const key = param.text(params, "idempotency_key", { max: 200 });
  if (attempt.result_key !== null) {
    if (attempt.result_key === key) return { attempt_id: attempt.attempt_id, outcome: attempt.outcome, duplicate: true };
    refuse("CONFLICT", "the attempt already reported its result", "conflict");
  }
  const outcome = param.text(params, "outcome", { max: 32 });
  if (outcome !== "succeeded" && outcome !== "failed") invalid("outcome must be succeeded or failed");
  const summary = param.text(params, "summary", { max: 4000 });
  const reason = param.text(params, "reason", { optional: true, max: 200 });
  sql.run("UPDATE spawn_attempts SET result_key = ?, outcome = ?, summary = ?, terminal_reason = ? WHERE attempt_id = ?",
          [key, outcome, summary, reason === undefined ? null : reason, attempt.attempt_id]);
  spawnEvent(attempt.run_id, "result", { attempt_id: attempt.attempt_id, outcome, summary, reason: reason === undefined ? null : reason });
  return { attempt_id: attempt.attempt_id, outcome };
});

featureAreas.spawn = {
  health: () => spawnHealth(),
  available: () => spawnProviderRows().some((p) => p.state === "ready"),
  acceptedWork: () => {
    const c = spawnCapacity();
    return { running: c.global_active, queued: c.queued + c.held, deliveries: 0, indexing: 0 };
  },
};
cancelAcceptedWork.spawn = () => spawnTx(() => {
  const actions = [];
  for (const attempt of sql.all("SELECT * FROM spawn_attempts WHERE state IN ('queued', 'held', 'preparing', 'running')")) {
    const done = spawnCancel(attempt, "cancelled_by_user");
    if (done.dispatch_action) actions.push(done.dispatch_action);
  }
  return actions;
});

// Tools: a registration sees only the runs it owns.
const spawnOwner = (context) => "mcp:" + context.peer.registration;
function spawnToolTarget(args, context) {
  const runId = typeof args.run === "string" ? args.run : args.run_id;
  return spawnTarget({ run_id: runId }, spawnOwner(context));
}
function spawnStatus(run, attempt) {
  return { run_id: run.run_id, attempt_id: attempt.attempt_id, state: attempt.state, revision: attempt.revision,
           terminal_reason: attempt.terminal_reason, outcome: attempt.outcome, summary: attempt.summary };
}
function spawnEventsAfter(runId, after) {
  const cursor = after === undefined ? 0 : Number.parseInt(after, 10);
  if (!Number.isInteger(cursor) || cursor < 0) invalid("after must be a cursor from an earlier answer");
  const events = sql.all("SELECT seq, kind, body, created_ms FROM spawn_events WHERE run_id = ? AND seq > ? ORDER BY seq LIMIT 100", [runId, cursor])
    .map((e) => ({ cursor: String(e.seq), kind: e.kind, at_ms: e.created_ms, body: JSON.parse(e.body) }));
  return { events, cursor: events.length ? events[events.length - 1].cursor : String(cursor) };
}

toolHandlers.bot_capabilities = () => ({
  providers: spawnProviderRows().map((p) => ({ id: p.id, state: p.state, version: p.version })),
  templates: SPAWN_TEMPLATES.map((t) => ({ id: t.id, version: t.version, writes_workspace: t.writes_workspace })),
  certified: Object.entries(SPAWN_CERTIFIED).map(([provider, templates]) => ({ provider, templates })),
  launch_available: spawnLaunchBlocked() === null,
});
toolHandlers.bot_quota = () => Object.assign(spawnCapacity(), { max_active: SPAWN_MAX_ACTIVE, provider_quota: "unknown" });
toolHandlers.bot_spawn = (args, context) => spawnTx(() => {
  const key = typeof args.idempotency_key === "string" && args.idempotency_key.length ? args.idempotency_key.slice(0, 200) : undefined;
  const made = spawnPrepare(param.object(args.manifest, "manifest"), spawnOwner(context), context, key);
  return Object.assign(made, { admission: "needs_approval" });
});
toolHandlers.bot_list = (args, context) => {
  const after = typeof args.cursor === "string" ? args.cursor : "";
  const runs = sql.all("SELECT * FROM spawn_runs WHERE owner = ? AND run_id > ? ORDER BY run_id LIMIT 50", [spawnOwner(context), after]);
  return { runs: runs.map((run) => spawnStatus(run, spawnLatestAttempt(run.run_id))), cursor: runs.length === 50 ? runs[49].run_id : null };
};
toolHandlers.bot_status = (args, context) => {
  const { run, attempt } = spawnToolTarget(args, context);
  return spawnStatus(run, attempt);
};
toolHandlers.bot_read = (args, context) => {
  const { run, attempt } = spawnToolTarget(args, context);
  return Object.assign(spawnStatus(run, attempt), spawnEventsAfter(run.run_id, args.after));
};
toolHandlers.bot_wait = (args, context) => {
  const { run, attempt } = spawnToolTarget(args, context);
  const read = spawnEventsAfter(run.run_id, args.after);
  if (read.events.length || SPAWN_TERMINAL.includes(attempt.state)) return Object.assign(spawnStatus(run, attempt), read);
  const waitMs = Number.isInteger(args.wait_ms) ? Math.max(0, Math.min(args.wait_ms, 25000)) : 25000;
  return park("run:" + run.run_id, now() + waitMs, () => toolResult(Object.assign(spawnStatus(run, spawnLatestAttempt(run.run_id)),
    spawnEventsAfter(run.run_id, args.after)), false));
};
toolHandlers.bot_send = (args, context) => {
  const { run } = spawnToolTarget(args, context);
  const input = param.text(args, "input", { max: 8000 });
  const cursor = spawnEvent(run.run_id, "input", { input }, context);
  // Providers run without a terminal: nothing reaches a running provider.
  return { run_id: run.run_id, cursor: String(cursor), delivered: false, reason: "provider_non_interactive" };
};
toolHandlers.bot_abort = (args, context) => spawnTx(() => {
  const { run, attempt } = spawnToolTarget(args, context);
  const done = spawnCancel(attempt, "cancelled_by_agent");
  const result = { ok: true, run_id: run.run_id, state: done.state };
  if (done.dispatch_action) result.dispatch_action = done.dispatch_action;
  result.termination = done.dispatch_action ? "unknown" : "confirmed";
  return result;
});
toolHandlers.bot_diff = (args, context) => {
  const { attempt } = spawnToolTarget(args, context);
  const stored = spawnReport(attempt);
  return { run_id: attempt.run_id, attempt_id: attempt.attempt_id, patch: stored ? stored.report.patch || "" : null,
           files: stored ? (stored.report.files || []).map((f) => ({ path: f.path, change: SPAWN_CHANGE[f.op] || f.op })) : [] };
};
toolHandlers.bot_verify = (args, context) => {
  const { run, attempt } = spawnToolTarget(args, context);
  const claims = args.claims === undefined ? [] : args.claims;
  if (!Array.isArray(claims) || claims.length > 40 || claims.some((c) => typeof c !== "string")) invalid("claims must be at most 40 texts");
  const stored = spawnReport(attempt);
  const text = [attempt.summary || "", stored ? stored.report.patch || "" : ""].join("\n");
  const result = { run_id: run.run_id, alive: SPAWN_LIVE.includes(attempt.state),
                   claims: claims.map((claim) => ({ claim, found: text.includes(claim) })) };
  if (typeof args.canary === "string") result.canary_found = text.includes(args.canary);
  return result;
};
toolHandlers.bot_check = (args, context) => {
  const manifest = param.object(args.manifest, "manifest");
  const { run } = spawnToolTarget(manifest, context);
  const checkId = "chk_" + host.crypto.randomIdB64url(12);
  sql.run("INSERT INTO spawn_checks(check_id, run_id, manifest, created_ms) VALUES (?, ?, ?, ?)", [checkId, run.run_id, JSON.stringify(manifest), now()]);
  return { check_id: checkId, state: "inconclusive", reason: "no_verifier_runner" };
};

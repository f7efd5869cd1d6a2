// Features (Shared Memory, Crosstalk, Spawn): their toggles, why each is or is not in effect,
// the work each has accepted, and the local usage counters.

const FEATURES = ["shared_memory", "crosstalk", "spawn"];
const FEATURE_OF_MODULE = { memory: "shared_memory", crosstalk: "crosstalk", spawn: "spawn" };

// What each area reports once it exists: health ("ok", "starting", "degraded"), whether it can
// work at all (Spawn: a ready provider) and the work it has accepted. Until then: none.
const featureAreas = {
  shared_memory: { health: () => "ok", available: () => true, acceptedWork: () => ({ running: 0, queued: 0, deliveries: 0, indexing: 0 }) },
  crosstalk: { health: () => "ok", available: () => true, acceptedWork: () => ({ running: 0, queued: 0, deliveries: 0, indexing: 0 }) },
  spawn: { health: () => "ok", available: () => false, acceptedWork: () => ({ running: 0, queued: 0, deliveries: 0, indexing: 0 }) },
};
// Steps that cancel a feature's accepted work; each gives the dispatch actions it produced.
const cancelAcceptedWork = { shared_memory: () => [], crosstalk: () => [], spawn: () => [] };

migrations.push(["features", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS feature_toggles (
    feature_key TEXT PRIMARY KEY,
    enabled INTEGER NOT NULL)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS usage_counters (
    day TEXT NOT NULL,
    feature_key TEXT NOT NULL,
    counter TEXT NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (day, feature_key, counter))`);
}]);

function featureToggle(key) {
  const rows = sql.all("SELECT enabled FROM feature_toggles WHERE feature_key = ?", [key]);
  return rows.length ? rows[0].enabled === 1 : true;
}

function featureState(key) {
  const area = featureAreas[key];
  const toggle = featureToggle(key);
  let reason = "ok";
  if (!toggle) reason = "toggle_off";
  else if (!area.available()) reason = key === "spawn" ? "provider_unavailable" : "unavailable";
  return {
    feature_key: key,
    toggle,
    effective: reason === "ok",
    reason,
    health: area.health(),
    accepted_work: area.acceptedWork(),
  };
}

function featureKeyParam(params) {
  const key = param.text(params, "feature_key");
  if (!FEATURES.includes(key)) invalid("feature_key must be one of " + FEATURES.join(", "));
  return key;
}

nativeMethods["ui.features"] = () => ({ features: FEATURES.map(featureState) });

nativeMethods["features.set_enabled"] = (params) => {
  const key = featureKeyParam(params);
  const enabled = param.bool(params, "enabled");
  sql.run(
    "INSERT INTO feature_toggles(feature_key, enabled) VALUES (?, ?) ON CONFLICT(feature_key) DO UPDATE SET enabled = excluded.enabled",
    [key, enabled ? 1 : 0]);
  countUsage(key, enabled ? "enabled" : "disabled");
  return { feature_key: key, toggle: enabled };
};

nativeMethods["features.cancel_accepted_work"] = (params) => {
  const key = featureKeyParam(params);
  return { feature_key: key, dispatch_actions: cancelAcceptedWork[key]() };
};

// Configuration from the host; the answer tells it which features are switched on.
function configureService(config) {
  if (config === null || typeof config !== "object" || Array.isArray(config)) invalid("config must be an object");
  serviceConfig = {
    productVersion: typeof config.productVersion === "string" ? config.productVersion : "",
    homeDir: typeof config.homeDir === "string" ? config.homeDir : "",
    ownerDeveloperMode: config.ownerDeveloperMode === true,
    allowUncertifiedSpawn: config.allowUncertifiedSpawn === true,
  };
  return { facts: { toggles: { shared_memory: featureToggle("shared_memory"), crosstalk: featureToggle("crosstalk"), spawn: featureToggle("spawn") } } };
}

supervisorOperations.reconcile = () => ({ ok: true });
supervisorOperations.sweep = () => ({ ok: true });
// Queued spawn work may start only while Spawn is in effect.
supervisorOperations.dispatch_ready = () => ({ ok: featureState("spawn").effective });

// Usage counters: local only, per feature and UTC day, and only while the user participates.
const COUNTER_FIELDS = [
  { name: "day", meaning: "The UTC day the counts belong to (YYYY-MM-DD)." },
  { name: "feature", meaning: "shared_memory, crosstalk or spawn." },
  { name: "counter", meaning: "What was counted: tool calls, or the feature being switched on or off." },
  { name: "count", meaning: "How many times it happened that day." },
];

function participating() {
  return meta.get("counters.participate") === true;
}

countUsage = (featureOrModule, counter) => {
  if (!participating()) return;
  const feature = FEATURE_OF_MODULE[featureOrModule] || featureOrModule;
  const day = new Date(now()).toISOString().slice(0, 10);
  sql.run(`INSERT INTO usage_counters(day, feature_key, counter, count) VALUES (?, ?, ?, 1)
           ON CONFLICT(day, feature_key, counter) DO UPDATE SET count = min(count + 1, ?)`, [day, feature, counter, MAX_INTEGER]);
};

// JSON with object keys sorted, so equal values give equal text.
function canonicalJSON(value) {
  if (Array.isArray(value)) return "[" + value.map(canonicalJSON).join(",") + "]";
  if (value !== null && typeof value === "object")
    return "{" + Object.keys(value).sort().map((k) => JSON.stringify(k) + ":" + canonicalJSON(value[k])).join(",") + "}";
  return JSON.stringify(value);
}

function counterRows() {
  return sql.all("SELECT day, feature_key AS feature, counter, count FROM usage_counters ORDER BY day, feature_key, counter");
}

function usagePreview() {
  const preview = {
    purpose: "Shows how often the services' features are used on this computer.",
    recipient: "Nobody: the export is a file you save and share yourself.",
    retention: "Counts stay on this computer; nothing is sent anywhere.",
    participating: participating(),
    fields: COUNTER_FIELDS,
    rows: counterRows().length,
  };
  preview.preview_hash = host.crypto.sha256Hex(canonicalJSON(Object.assign({}, preview, { rows: counterRows() })));
  return preview;
}

nativeMethods["counters.participate"] = (params) => {
  const participate = param.bool(params, "participate");
  meta.set("counters.participate", participate);
  return { participating: participate };
};

nativeMethods["counters.preview"] = () => usagePreview();

nativeMethods["counters.export"] = (params) => {
  const hash = param.text(params, "preview_hash");
  if (hash !== usagePreview().preview_hash) refuse("CONFLICT", "the counts changed since the preview", "conflict", true);
  return { jsonl: counterRows().map((row) => canonicalJSON(row) + "\n").join("") };
};

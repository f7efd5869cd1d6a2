// Registrations of MCP clients. The host writes the registration files; the core keeps the
// id, modules, client label and whether it was revoked, never the secret.

migrations.push(["registrations", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS registrations (
    id TEXT PRIMARY KEY,
    modules TEXT NOT NULL,
    client TEXT,
    revoked INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL)`);
}]);

function modulesParam(params) {
  const modules = param.texts(params, "modules", { maxItems: MODULES.length });
  if (modules.length === 0) invalid("modules must name at least one module");
  for (const module of modules) if (!MODULES.includes(module)) invalid("unknown module: " + module);
  if (new Set(modules).size !== modules.length) invalid("modules must not repeat");
  return modules;
}

// A registration for `modules`; the secret goes back to the host once.
function issueRegistration(modules, client) {
  const registrationId = "reg_" + host.crypto.randomIdB64url(12);
  const secret = host.crypto.randomIdB64url(32);
  sql.run("INSERT INTO registrations(id, modules, client, revoked, created_ms) VALUES (?, ?, ?, 0, ?)",
          [registrationId, JSON.stringify(modules), client === undefined ? null : client, now()]);
  return { registrationId, modules, secret };
}

nativeMethods["registrations.create"] = (params) => {
  const modules = modulesParam(params);
  const label = param.text(params, "label", { optional: true, max: 200 });
  const issued = issueRegistration(modules, label);
  return { registration: { registrationId: issued.registrationId, modules }, secret: issued.secret };
};

nativeMethods["registrations.revoke"] = (params) => {
  const id = param.text(params, "registration_id", { max: 64 });
  const changed = sql.run("UPDATE registrations SET revoked = 1 WHERE id = ?", [id]).changes;
  if (changed === 0) notFound("no such registration: " + id);
  return { registration: { registrationId: id } };
};

// Connections: which agents' configuration files hold the services' MCP entries. The core sees
// no environment, so Codex's file is always <home>/.codex/config.toml (CODEX_HOME is not
// followed).
const CONNECTION_SERVERS = [
  { module: "memory", server: "vazadar-shared-memory", argument: "shared-memory" },
  { module: "crosstalk", server: "vazadar-crosstalk", argument: "crosstalk" },
  { module: "spawn", server: "vazadar-spawn", argument: "spawn" },
];
const CONFIG_READ_LIMIT = 4 * 1024 * 1024;

function launcherPath() {
  return serviceConfig.homeDir.replace(/\/+$/, "") + "/.local/share/Vazadar/bin/vazadar-mcp";
}

// The launcher script names the install it starts ("exec '<path>'"); gone when that path is.
function launcherState() {
  const path = launcherPath();
  if (host.fs.lstat(path) === null) return "missing";
  const read = host.fs.readTextRange(path, 0, 65536);
  if (read.error) return "stale";
  const target = /exec\s+'([^']+)'|exec\s+"([^"]+)"/.exec(read.text);
  const named = target && (target[1] || target[2]);
  if (named && host.fs.lstat(named) === null) return "stale";
  return "ok";
}

// The file's text, or null when it does not exist; a refusal when it cannot be read.
function readConfigFile(path) {
  if (host.fs.lstat(path) === null) return null;
  const read = host.fs.readTextRange(path, 0, CONFIG_READ_LIMIT);
  if (read.error || !read.eof) return undefined;
  return read.text;
}

function manualSnippet(client) {
  const command = launcherPath();
  if (client === "claude-json") {
    const servers = {};
    for (const entry of CONNECTION_SERVERS)
      servers[entry.server] = { command, args: ["--module", entry.argument, "--registration", "<registration id>"] };
    return JSON.stringify({ mcpServers: servers }, null, 2) + "\n";
  }
  return CONNECTION_SERVERS.map((entry) =>
    "[mcp_servers." + entry.server + "]\ncommand = " + JSON.stringify(command) + "\nargs = " +
    JSON.stringify(["--module", entry.argument, "--registration", "<registration id>"]).replace(/,/g, ", ") + "\n").join("\n");
}

// The product's server names present in a file's text, and older product entries.
function installedServers(client, text) {
  const installed = [];
  const legacy = [];
  if (text === null || text === undefined) return { installed, legacy };
  let names = [];
  if (client === "claude-json") {
    try {
      const parsed = JSON.parse(text);
      const servers = parsed && typeof parsed === "object" ? parsed.mcpServers : undefined;
      if (servers && typeof servers === "object" && !Array.isArray(servers)) names = Object.keys(servers);
    } catch (e) {
      names = [];
    }
  } else {
    const header = /^\s*\[mcp_servers\.("?)([A-Za-z0-9_-]+)\1\]\s*(#.*)?$/gm;
    for (let match = header.exec(text); match; match = header.exec(text)) names.push(match[2]);
  }
  for (const entry of CONNECTION_SERVERS) if (names.includes(entry.server)) installed.push(entry.module);
  for (const name of names)
    if (/^vazadar/i.test(name) && !CONNECTION_SERVERS.some((entry) => entry.server === name)) legacy.push(name);
  return { installed, legacy };
}

nativeMethods["connections.status"] = () => {
  const home = serviceConfig.homeDir.replace(/\/+$/, "");
  const files = { "claude-json": home + "/.claude.json", "codex-toml": home + "/.codex/config.toml" };
  const clients = Object.keys(files).map((client) => {
    const found = installedServers(client, readConfigFile(files[client]));
    return {
      client,
      config_path: files[client],
      installed: found.installed,
      legacy: found.legacy,
      install_available: true,
      manual_snippet: manualSnippet(client),
    };
  });
  return { launcher: { path: launcherPath(), state: launcherState() }, clients };
};

// Plans: what installing or removing the services' entries would make of an agent's file. The
// JSON file is edited in place (only our members of "mcpServers" change, every other byte
// stays); the TOML file holds our tables between marker comments. An entry's registration is
// issued at apply time, so plans show "<registration>" in its place.
const REGISTRATION_PLACEHOLDER = "<registration>";
const BACKUP_SUFFIX = ".vazadar-backup";

function connectionParams(params) {
  const client = param.text(params, "client");
  if (client !== "claude-json" && client !== "codex-toml") invalid("client must be claude-json or codex-toml");
  const asked = param.texts(params, "modules", { maxItems: 10 });
  for (const module of asked) if (!MODULES.includes(module)) invalid("unknown module: " + module);
  const modules = MODULES.filter((module) => asked.includes(module));
  if (modules.length === 0) invalid("modules must name at least one module");
  const migrateLegacy = param.bool(params, "migrate_legacy", { optional: true }) === true;
  return { client, modules, migrateLegacy };
}

function configPath(client) {
  const home = serviceConfig.homeDir.replace(/\/+$/, "");
  return client === "claude-json" ? home + "/.claude.json" : home + "/.codex/config.toml";
}

function entryArgs(entry, registration) {
  return ["--module", entry.argument, "--registration", registration];
}

// Spans of the members of a JSON object starting at `open` ("{"): [{name, start, valueStart, end}]
// where start..end covers the member from its name to its value. Throws on malformed text.
function scanJSONObject(text, open) {
  let at = open + 1;
  const members = [];
  const space = () => { while (at < text.length && " \t\r\n".includes(text[at])) at++; };
  const string = () => {
    if (text[at] !== "\"") throw new Error("string expected");
    const begin = at++;
    while (at < text.length && text[at] !== "\"") at += text[at] === "\\" ? 2 : 1;
    if (at >= text.length) throw new Error("unterminated string");
    at++;
    return JSON.parse(text.slice(begin, at));
  };
  const value = () => {
    space();
    const c = text[at];
    if (c === "\"") return string();
    if (c === "{" || c === "[") {
      const close = c === "{" ? "}" : "]";
      at++;
      space();
      if (text[at] === close) { at++; return; }
      for (;;) {
        if (c === "{") { space(); string(); space(); if (text[at++] !== ":") throw new Error("colon expected"); }
        value();
        space();
        if (text[at] === ",") { at++; continue; }
        if (text[at++] !== close) throw new Error("bad container");
        return;
      }
    }
    const literal = /^(true|false|null|-?\d+(\.\d+)?([eE][+-]?\d+)?)/.exec(text.slice(at, at + 64));
    if (!literal) throw new Error("value expected");
    at += literal[0].length;
  };
  space();
  if (text[at] === "}") return { members, close: at };
  for (;;) {
    space();
    const start = at;
    const name = string();
    space();
    if (text[at++] !== ":") throw new Error("colon expected");
    space();
    const valueStart = at;
    value();
    members.push({ name, start, valueStart, end: at });
    space();
    if (text[at] === ",") { at++; continue; }
    if (text[at] !== "}") throw new Error("bad object");
    return { members, close: at };
  }
}

// The indentation of the line holding `index`.
function indentAt(text, index) {
  const lineStart = text.lastIndexOf("\n", index - 1) + 1;
  return /^[ \t]*/.exec(text.slice(lineStart))[0];
}

// Our entry's value as the file holds it; a foreign command is not ours, other changes are edits.
function classifyJSONEntry(value, entry) {
  if (!value || typeof value !== "object" || typeof value.command !== "string" || !value.command.endsWith("/vazadar-mcp")) return "foreign";
  const args = Array.isArray(value.args) ? value.args : [];
  const keys = Object.keys(value).filter((k) => k !== "command" && k !== "args");
  if (keys.length || args.length !== 4 || args[0] !== "--module" || args[1] !== entry.argument || args[2] !== "--registration" ||
      typeof args[3] !== "string")
    return "modified";
  return "ours";
}

function planJSON(text, request, action, registration) {
  const plan = { installs: [], removals: [], duplicates: [], skipped: [], legacy_preserved: [], refusals: [] };
  const value = (entry) => JSON.stringify({ command: launcherPath(), args: entryArgs(entry, registration) });
  if (text === null) {
    if (action === "remove") return Object.assign(plan, { content: null });
    const servers = {};
    for (const entry of CONNECTION_SERVERS.filter((e) => request.modules.includes(e.module))) {
      servers[entry.server] = { command: launcherPath(), args: entryArgs(entry, registration) };
      plan.installs.push({ module: entry.module, server: entry.server, status: "new" });
    }
    return Object.assign(plan, { content: JSON.stringify({ mcpServers: servers }, null, 2) + "\n" });
  }
  let parsed;
  let top;
  try {
    parsed = JSON.parse(text);
    const open = text.search(/\S/);
    if (!parsed || typeof parsed !== "object" || Array.isArray(parsed) || text[open] !== "{") throw new Error("not an object");
    top = scanJSONObject(text, open);
  } catch (e) {
    plan.refusals.push({ code: "unparseable_config", detail: "the file is not a JSON object" });
    return Object.assign(plan, { content: text });
  }
  const serversMember = top.members.filter((m) => m.name === "mcpServers");
  if (serversMember.length > 1) plan.duplicates.push({ server: "mcpServers", detail: "the file names mcpServers more than once" });
  const servers = parsed.mcpServers;
  if (servers !== undefined && (servers === null || typeof servers !== "object" || Array.isArray(servers))) {
    plan.refusals.push({ code: "unparseable_config", detail: "mcpServers is not an object" });
    return Object.assign(plan, { content: text });
  }
  const edits = [];  // [start, end, replacement]
  const inner = serversMember.length ? scanJSONObject(text, serversMember[serversMember.length - 1].valueStart) : null;
  const names = inner ? inner.members.map((m) => m.name) : [];
  for (const name of new Set(names)) if (names.filter((n) => n === name).length > 1) plan.duplicates.push({ server: name, detail: "listed more than once" });
  // Members to remove are gathered first; the edits that remove them are made at the end.
  const removed = new Set();
  const removeMember = (member) => removed.add(member);
  const additions = [];
  for (const entry of CONNECTION_SERVERS.filter((e) => request.modules.includes(e.module))) {
    const member = inner ? inner.members.find((m) => m.name === entry.server) : undefined;
    const kind = member ? classifyJSONEntry(servers[entry.server], entry) : "absent";
    if (kind === "foreign") { plan.skipped.push({ server: entry.server, reason: "foreign_entry_under_canonical_name" }); continue; }
    if (kind === "modified") { plan.skipped.push({ server: entry.server, reason: "modified_vazadar_entry" }); continue; }
    if (action === "install") {
      plan.installs.push({ module: entry.module, server: entry.server, status: member ? "update" : "new" });
      if (member) edits.push([member.valueStart, member.end, value(entry)]);
      else additions.push(JSON.stringify(entry.server) + ": " + value(entry));
    } else if (member) {
      plan.removals.push({ server: entry.server, kind: "current" });
      removeMember(member);
    }
  }
  for (const name of names.filter((n) => /^vazadar/i.test(n) && !CONNECTION_SERVERS.some((e) => e.server === n))) {
    if (request.migrateLegacy) {
      plan.removals.push({ server: name, kind: "legacy" });
      removeMember(inner.members.find((m) => m.name === name));
    } else {
      plan.legacy_preserved.push(name);
    }
  }
  if (inner && removed.size) {
    const members = inner.members;
    const firstKept = members.findIndex((m) => !removed.has(m));
    if (firstKept < 0) {
      // Everything goes: the object keeps only what the additions bring.
      edits.push([members[0].start, members[members.length - 1].end, ""]);
    } else {
      if (firstKept > 0) edits.push([members[0].start, members[firstKept].start, ""]);
      for (let i = firstKept + 1; i < members.length; i++)
        if (removed.has(members[i])) edits.push([members[i - 1].end, members[i].end, ""]);
    }
  }
  if (additions.length) {
    const kept = inner ? inner.members.filter((m) => !removed.has(m)) : [];
    if (inner && kept.length) {
      const indent = indentAt(text, kept[kept.length - 1].start);
      const after = inner.members[inner.members.length - 1].end;
      edits.push([after, after, "," + additions.map((a) => "\n" + indent + a).join(",")]);
    } else if (inner) {
      const indent = indentAt(text, serversMember[serversMember.length - 1].start) + "  ";
      const open = serversMember[serversMember.length - 1].valueStart + 1;
      edits.push([open, inner.close, additions.map((a) => "\n" + indent + a).join(",") + "\n" + indentAt(text, serversMember[serversMember.length - 1].start)]);
    } else {
      const indent = top.members.length ? indentAt(text, top.members[top.members.length - 1].start) : "  ";
      const block = JSON.stringify("mcpServers") + ": {" + additions.map((a) => "\n" + indent + "  " + a).join(",") + "\n" + indent + "}";
      const after = top.members.length ? top.members[top.members.length - 1].end : text.indexOf("{") + 1;
      edits.push([after, after, (top.members.length ? "," : "") + "\n" + indent + block + (top.members.length ? "" : "\n")]);
    }
  }
  // Later edits first, so earlier offsets stay valid; an insertion at a removal's end comes
  // before that removal.
  edits.sort((a, b) => b[0] - a[0] || b[1] - a[1]);
  let content = text;
  for (const [start, end, replacement] of edits) content = content.slice(0, start) + replacement + content.slice(end);
  // Whatever the edits did, nothing but our entries may have changed.
  try {
    const after = JSON.parse(content);
    const others = (doc) => JSON.stringify(Object.assign({}, doc, { mcpServers: undefined }));
    const foreign = (doc) => JSON.stringify(Object.fromEntries(Object.entries(doc.mcpServers || {}).filter(([name]) => !/^vazadar/i.test(name))));
    if (others(after) !== others(parsed) || foreign(after) !== foreign(parsed)) throw new Error("changed");
  } catch (e) {
    plan.refusals.push({ code: "unsafe_edit", detail: "the change could not be made without touching other entries" });
    return Object.assign(plan, { content: text });
  }
  return Object.assign(plan, { content });
}

const TOML_BEGIN = "# >>> vazadar ";
const TOML_END = "# <<< vazadar ";

function tomlBlock(entry, registration) {
  return TOML_BEGIN + entry.server + " (managed by Vazadar; edits here are left alone)\n" +
         "[mcp_servers." + entry.server + "]\n" +
         "command = " + JSON.stringify(launcherPath()) + "\n" +
         "args = [" + entryArgs(entry, registration).map((a) => JSON.stringify(a)).join(", ") + "]\n" +
         TOML_END + entry.server + "\n";
}

function planTOML(text, request, action, registration) {
  const plan = { installs: [], removals: [], duplicates: [], skipped: [], legacy_preserved: [], refusals: [] };
  let content = text === null ? "" : text;
  if (text === null && action === "remove") return Object.assign(plan, { content: null });
  for (const entry of CONNECTION_SERVERS.filter((e) => request.modules.includes(e.module))) {
    const begin = content.indexOf(TOML_BEGIN + entry.server + " ");
    const endMarker = TOML_END + entry.server + "\n";
    const header = new RegExp("^\\s*\\[mcp_servers\\.\"?" + entry.server + "\"?\\]", "m");
    if (begin < 0) {
      if (header.test(content)) { plan.skipped.push({ server: entry.server, reason: "foreign_entry_under_canonical_name" }); continue; }
      if (action === "install") {
        plan.installs.push({ module: entry.module, server: entry.server, status: "new" });
        content += (content.length && !content.endsWith("\n") ? "\n" : "") + (content.length ? "\n" : "") + tomlBlock(entry, registration);
      }
      continue;
    }
    const end = content.indexOf(endMarker, begin);
    if (end < 0) { plan.skipped.push({ server: entry.server, reason: "unparseable_vazadar_block" }); continue; }
    const block = content.slice(begin, end + endMarker.length);
    const id = /--registration", "([A-Za-z0-9_-]+)"\]/.exec(block);
    if (!id || block !== tomlBlock(entry, id[1])) { plan.skipped.push({ server: entry.server, reason: "modified_vazadar_entry" }); continue; }
    if (action === "install") {
      plan.installs.push({ module: entry.module, server: entry.server, status: "update" });
      content = content.slice(0, begin) + tomlBlock(entry, registration) + content.slice(end + endMarker.length);
    } else {
      plan.removals.push({ server: entry.server, kind: "current" });
      content = content.slice(0, begin) + content.slice(end + endMarker.length);
    }
  }
  const legacy = /^\s*\[mcp_servers\."?(vazadar[A-Za-z0-9_-]*)"?\]/gm;
  for (let match = legacy.exec(content); match; match = legacy.exec(content))
    if (!CONNECTION_SERVERS.some((e) => e.server === match[1])) plan.legacy_preserved.push(match[1]);
  return Object.assign(plan, { content: text === null && content === "" ? null : content });
}

// The plan document of 41.201 for `action`, with the content it would write.
function connectionPlan(request, action, registration) {
  const path = configPath(request.client);
  const text = readConfigFile(path);
  if (text === undefined) {
    return { path, text, content: null, document: { preview: { installs: [], removals: [], duplicates: [], skipped: [], legacy_preserved: [],
             allowlist_references: [], restart_required: false }, file: { action: "none" },
             refusals: [{ code: "unreadable_config", detail: "the file cannot be read as text" }] } };
  }
  const plan = (request.client === "claude-json" ? planJSON : planTOML)(text, request, action, registration);
  const changed = plan.content !== null && plan.content !== text;
  const file = { action: !changed || plan.refusals.length ? "none" : text === null ? "create" : "write" };
  if (text !== null) file.expected_sha256 = host.crypto.sha256Hex(text);
  if (changed) file.result_sha256 = host.crypto.sha256Hex(plan.content);
  if (changed && text !== null) file.backup = { suggested_name_suffix: BACKUP_SUFFIX };
  file.byte_preserving = request.client === "claude-json";
  if (request.client === "codex-toml") file.serialization_note = "Vazadar's tables sit between marker comments; the rest of the file is kept as it is.";
  const allowlist = text ? Array.from(new Set(text.match(/mcp__vazadar[A-Za-z0-9_-]*/g) || [])) : [];
  return {
    path, text, content: plan.content,
    document: {
      preview: { installs: plan.installs.map((i) => Object.assign(i, { qualified_tools: toolCatalogue[i.module].map((t) => "mcp__" + i.server + "__" + t.name) })),
                 removals: plan.removals, duplicates: plan.duplicates, skipped: plan.skipped, legacy_preserved: plan.legacy_preserved,
                 allowlist_references: allowlist, restart_required: changed },
      file,
      refusals: plan.refusals,
    },
  };
}

nativeMethods["connections.plan_install"] = (params) => connectionPlan(connectionParams(params), "install", REGISTRATION_PLACEHOLDER).document;
nativeMethods["connections.plan_remove"] = (params) => connectionPlan(connectionParams(params), "remove", REGISTRATION_PLACEHOLDER).document;

nativeMethods["connections.apply"] = (params) => {
  const request = connectionParams(params);
  const action = param.text(params, "action");
  if (action !== "install" && action !== "remove") invalid("action must be install or remove");
  const expected = params.expected_sha256 === null ? undefined : param.text(params, "expected_sha256", { optional: true, max: 64 });
  const planned = connectionPlan(request, action, REGISTRATION_PLACEHOLDER);
  const current = planned.document.file.expected_sha256;
  if (current !== expected) return { ok: false, code: "CONCURRENT_EDIT" };
  if (planned.document.refusals.length) return { ok: false, code: "REFUSED" };
  if (planned.document.file.action === "none") return { ok: false, code: "NOTHING_TO_CHANGE" };
  let registration;
  let final = planned;
  if (action === "install") {
    const issued = issueRegistration(request.modules, request.client);
    registration = { registration_id: issued.registrationId, secret: issued.secret, modules: request.modules };
    final = connectionPlan(request, action, issued.registrationId);
  }
  const write = { path: final.path, content: final.content, result_sha256: host.crypto.sha256Hex(final.content) };
  if (final.text !== null) {
    write.expected_sha256 = host.crypto.sha256Hex(final.text);
    write.backup_path = final.path + BACKUP_SUFFIX;
    write.backup_content = final.text;
  }
  const outcome = { ok: true, write };
  if (registration) outcome.registration = registration;
  return outcome;
};

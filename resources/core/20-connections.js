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

// Connections: which agents' configuration files hold the services' MCP entries (plans and
// writes are not offered yet, so installation is not available). The core sees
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
      install_available: false,
      manual_snippet: manualSnippet(client),
    };
  });
  return { launcher: { path: launcherPath(), state: launcherState() }, clients };
};

"use strict";
// The Vazadar domain core: one script, run once by vazadar-services, answering the requests of
// the application, of vazadar-mcp and of spawn attempts. The files of resources/core are joined
// in name order; this one holds the frame every area plugs into.

const host = __VazadarHost;
const sql = host.sql;

// Methods per peer kind: name -> function(params, context) giving the result.
const nativeMethods = Object.create(null);
const attemptMethods = Object.create(null);
// Tools per MCP module, in catalogue order, and their handlers by name.
const toolCatalogue = { memory: [], crosstalk: [], spawn: [] };
const toolHandlers = Object.create(null);
// Schema steps by name, in file order; each runs once, inside one transaction at evaluation.
const migrations = [];
// Functions run for "service.spawnSupervisor" operations, by name.
const supervisorOperations = Object.create(null);

const MODULES = ["memory", "crosstalk", "spawn"];
const MCP_PROTOCOL_VERSION = "2026-07-28";
// JSON numbers stay exact below 2^53.
const MAX_INTEGER = Number.MAX_SAFE_INTEGER;

// A refusal the caller can act on: JSON-RPC -32000 with a stable code, or -32602 for bad params.
class DomainError extends Error {
  constructor(code, message, category, retryable, rpcCode) {
    super(message);
    this.code = code;
    this.category = category;
    this.retryable = retryable;
    this.rpcCode = rpcCode;
  }
}
function refuse(code, message, category = "policy", retryable = false) {
  throw new DomainError(code, message, category, retryable, -32000);
}
function invalid(message) {
  throw new DomainError("INVALID_ARGUMENT", message, "validation", false, -32602);
}
function notFound(message) {
  refuse("NOT_FOUND_OR_NOT_VISIBLE", message, "not_found");
}
class MethodNotFound extends Error {}

// Parameter readers: each refuses a missing or mistyped value with INVALID_ARGUMENT.
const param = {
  object(value, name) {
    if (value === undefined || value === null) return {};
    if (typeof value !== "object" || Array.isArray(value)) invalid(name + " must be an object");
    return value;
  },
  text(params, name, { optional = false, max = 4096 } = {}) {
    const value = params[name];
    if (value === undefined && optional) return undefined;
    if (typeof value !== "string" || value.length === 0) invalid(name + " must be a non-empty string");
    if (value.length > max) invalid(name + " is longer than " + max + " characters");
    return value;
  },
  bool(params, name, { optional = false } = {}) {
    const value = params[name];
    if (value === undefined && optional) return undefined;
    if (typeof value !== "boolean") invalid(name + " must be true or false");
    return value;
  },
  integer(params, name, { optional = false, min = 0, max = MAX_INTEGER } = {}) {
    const value = params[name];
    if (value === undefined && optional) return undefined;
    if (!Number.isInteger(value) || value < min || value > max) invalid(name + " must be a whole number from " + min + " to " + max);
    return value;
  },
  texts(params, name, { optional = false, maxItems = 100 } = {}) {
    const value = params[name];
    if (value === undefined && optional) return undefined;
    if (!Array.isArray(value) || value.length > maxItems || value.some((v) => typeof v !== "string" || v.length === 0))
      invalid(name + " must be a list of non-empty strings");
    return value;
  },
};

const now = () => Math.floor(host.clock.wallMs());

// The host's configuration: productVersion, homeDir, ownerDeveloperMode, allowUncertifiedSpawn.
let serviceConfig = { productVersion: "", homeDir: "", ownerDeveloperMode: false, allowUncertifiedSpawn: false };

// Metadata kept across runs.
const meta = {
  get(key) {
    const rows = sql.all("SELECT value FROM meta WHERE key = ?", [key]);
    return rows.length ? JSON.parse(rows[0].value) : undefined;
  },
  set(key, value) {
    sql.run("INSERT INTO meta(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [key, JSON.stringify(value)]);
  },
};

migrations.push(["projects", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    path TEXT NOT NULL UNIQUE)`);
}]);

// The project of a folder, made on first use: "prj_" and a short hash of its real path.
function projectFor(path) {
  if (typeof path !== "string" || !path.startsWith("/")) invalid("path must be an absolute path");
  if (host.fs.lstat(path) === null) notFound("no such folder: " + path);
  const real = host.fs.realpath(path);
  const id = "prj_" + host.crypto.sha256Hex(real).slice(0, 16);
  const name = real === "/" ? "/" : real.slice(real.lastIndexOf("/") + 1);
  sql.run("INSERT INTO projects(id, name, path) VALUES (?, ?, ?) ON CONFLICT(id) DO NOTHING", [id, name, real]);
  return { id, name, path: real };
}

// The length of a text in UTF-8 bytes.
function utf8Length(text) {
  let bytes = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return bytes;
}

// A project named by its id or by an absolute folder path.
function projectParam(value, name) {
  if (typeof value !== "string" || value.length === 0) invalid(name + " must be a project id or an absolute path");
  if (value.startsWith("/")) return projectFor(value).id;
  if (sql.all("SELECT id FROM projects WHERE id = ?", [value]).length !== 1) notFound("no such project: " + value);
  return value;
}

// Long polls: a handler answers park(...) to wait; the host calls wake(key) at the deadline or
// when a reply names the object in "wake".
const parkedPolls = new Map();
let parkSequence = 0;
class Park {
  constructor(object, deadlineMs, emptyResult) {
    this.object = object;
    this.deadlineMs = deadlineMs;
    this.emptyResult = emptyResult;
  }
}
function park(object, deadlineMs, emptyResult) {
  return new Park(object, deadlineMs, emptyResult);
}

function reply(id, result) {
  return { jsonrpc: "2.0", id, result };
}
function errorReply(id, code, message, data) {
  const error = { code, message };
  if (data !== undefined) error.data = data;
  return { jsonrpc: "2.0", id, error };
}

// Registrations the core issued; MCP peers need one that is present and not revoked.
function registrationActive(id) {
  const rows = sql.all("SELECT revoked FROM registrations WHERE id = ?", [id]);
  return rows.length === 1 && rows[0].revoked === 0;
}

// The one gate: which function answers `method` for `peer`, or MethodNotFound.
function authorize(peer, method) {
  if (peer.kind === "native") {
    if (method === "ping") return () => ({});
    const handler = nativeMethods[method];
    if (handler) return handler;
    throw new MethodNotFound();
  }
  if (peer.kind === "mcp") {
    if (method === "ping") return () => ({});
    const module = peer.module;
    if (typeof module !== "string" || !MODULES.includes(module) || !registrationActive(peer.registration)) throw new MethodNotFound();
    if (method === "initialize") return () => mcpInitialize(module);
    if (method === "tools/list") return () => ({ tools: toolCatalogue[module] });
    if (method === "tools/call") return (params, context) => mcpToolCall(module, params, context);
    throw new MethodNotFound();
  }
  if (peer.kind === "attempt") {
    const handler = attemptMethods[method];
    if (handler) return handler;
  }
  throw new MethodNotFound();
}

// The server names agents see, as vazadar-mcp answers while the services are away.
function mcpServerName(module) {
  return module === "memory" ? "vazadar-shared-memory" : "vazadar-" + module;
}

function mcpInitialize(module) {
  return {
    protocolVersion: MCP_PROTOCOL_VERSION,
    capabilities: { tools: { listChanged: false } },
    serverInfo: { name: mcpServerName(module), version: serviceConfig.productVersion },
  };
}

function toolResult(value, isError) {
  return { content: [{ type: "text", text: JSON.stringify(value) }], isError };
}

function mcpToolCall(module, params, context) {
  const name = params.name;
  const listed = typeof name === "string" && toolCatalogue[module].some((tool) => tool.name === name);
  const handler = listed ? toolHandlers[name] : undefined;
  if (!handler) return toolResult({ error: { code: "UNKNOWN_TOOL", message: "unknown tool: " + String(name) } }, true);
  const args = params.arguments === undefined ? {} : params.arguments;
  if (typeof args !== "object" || args === null || Array.isArray(args))
    return toolResult({ error: { code: "INVALID_ARGUMENT", message: "arguments must be an object" } }, true);
  try {
    const value = handler(args, context);
    countUsage(module, "tool_calls");
    // A waiting tool answers later with a whole tool result.
    if (value instanceof Park) return value;
    return toolResult(value, false);
  } catch (e) {
    if (!(e instanceof DomainError)) throw e;
    return toolResult({ error: { code: e.code, message: e.message, category: e.category, retryable: e.retryable } }, true);
  }
}

// Counting hooks; the counters area fills them in.
let countUsage = () => {};

function dispatch(peer, request) {
  if (request === null || typeof request !== "object" || Array.isArray(request)) return errorReply(null, -32600, "Invalid Request");
  const hasId = Object.prototype.hasOwnProperty.call(request, "id");
  const id = hasId ? request.id : null;
  if (request.jsonrpc !== "2.0" || typeof request.method !== "string") return hasId ? errorReply(id, -32600, "Invalid Request") : null;
  const context = { peer: peer || {}, id, wake: [] };
  let handler;
  try {
    handler = authorize(context.peer, request.method);
  } catch (e) {
    if (!(e instanceof MethodNotFound)) throw e;
    return hasId ? errorReply(id, -32601, "Method not found") : null;
  }
  let result;
  try {
    result = handler(param.object(request.params, "params"), context);
  } catch (e) {
    if (!(e instanceof DomainError)) throw e;
    if (!hasId) return null;
    return errorReply(id, e.rpcCode, e.message, { code: e.code, category: e.category, retryable: e.retryable });
  }
  if (!hasId) return null;
  if (result instanceof Park) {
    const key = result.object + "#" + ++parkSequence;
    parkedPolls.set(key, { id, connection: context.peer.connection, emptyResult: result.emptyResult });
    const answer = reply(id, null);
    answer.park = { key, deadlineMs: result.deadlineMs };
    if (context.wake.length) answer.wake = context.wake;
    return answer;
  }
  const answer = reply(id, result === undefined ? null : result);
  if (context.wake.length) answer.wake = context.wake;
  return answer;
}

// The empty answer of a poll whose deadline passed; a poll answered otherwise is long gone.
function wake(key) {
  const poll = parkedPolls.get(key);
  if (!poll) return null;
  parkedPolls.delete(key);
  const emptyResult = typeof poll.emptyResult === "function" ? poll.emptyResult() : poll.emptyResult;
  return reply(poll.id, emptyResult === undefined ? null : emptyResult);
}

// Steps the areas run when a connection closes, given its identifier.
const connectionClosedHooks = [];

function closeConnection(peer) {
  const connection = peer && peer.connection;
  for (const [key, poll] of parkedPolls) if (poll.connection === connection) parkedPolls.delete(key);
  for (const hook of connectionClosedHooks) hook(connection);
  return null;
}

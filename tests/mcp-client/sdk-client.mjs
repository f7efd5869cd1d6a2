// An agent's MCP client (the SDK's Client over its stdio transport) against vazadar-mcp: first
// with no services helper, then through the real vazadar-services and its shipped core, all in
// a temporary HOME and install. Usage:
//   node sdk-client.mjs --mcp <vazadar-mcp> --services <vazadar-services> --core <vazadar-core.js>
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { McpError } from "@modelcontextprotocol/sdk/types.js";

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const name of ["mcp", "services", "core"]) if (!options[name]) throw new Error("missing --" + name);

const temp = fs.mkdtempSync(path.join(os.tmpdir(), "vzsdk-"));
const home = path.join(temp, "h");
const prefix = path.join(temp, "p");
const helpers = path.join(prefix, "libexec", "vazadar");
const servicesFolder = path.join(home, ".local", "share", "Vazadar", "services");
fs.mkdirSync(helpers, { recursive: true });
fs.mkdirSync(path.join(prefix, "share", "vazadar"), { recursive: true });
fs.mkdirSync(home);
for (const [from, name] of [[options.mcp, "vazadar-mcp"], [options.services, "vazadar-services"]]) {
  fs.copyFileSync(from, path.join(helpers, name));
  fs.chmodSync(path.join(helpers, name), 0o755);
}
fs.copyFileSync(options.core, path.join(prefix, "share", "vazadar", "vazadar-core.js"));
const environment = { HOME: home, PATH: "/usr/bin:/bin" };

const results = { passed: 0, failed: 0 };
async function check(name, body) {
  try {
    await body();
    results.passed++;
    console.log("ok - " + name);
  } catch (error) {
    results.failed++;
    console.log("not ok - " + name + "\n  " + String(error && error.stack ? error.stack : error).replace(/\n/g, "\n  "));
  }
}

// A client of vazadar-mcp for one module and registration; its standard error is collected.
async function connect(module, registration) {
  const transport = new StdioClientTransport({
    command: path.join(helpers, "vazadar-mcp"),
    args: ["--module", module, "--registration", registration],
    env: environment,
    stderr: "pipe",
  });
  const client = new Client({ name: "vazadar-sdk-test", version: "1.0.0" });
  const errors = [];
  transport.stderr.on("data", (chunk) => errors.push(chunk.toString()));
  const ended = new Promise((resolve) => transport.stderr.on("end", resolve));
  // Everything the program wrote to standard error, once it ended (after the client closed).
  const session = { client, transport, stderr: async () => (await ended, errors.join("")) };
  session.connected = client.connect(transport).then(() => session);
  return session;
}

async function rejectsWith(promise, code) {
  try {
    await promise;
  } catch (error) {
    assert.ok(error instanceof McpError, "not an MCP error: " + error);
    assert.equal(error.code, code, error.message);
    return error;
  }
  assert.fail("expected the MCP error " + code);
}

// The helper, started with the temporary HOME; resolves once its socket answers.
function startHelper() {
  const child = spawn(path.join(helpers, "vazadar-services"), [], { env: environment, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk.toString()));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the helper did not start: " + log)), 60000);
    child.stderr.on("data", () => {
      if (log.includes("listening on ")) {
        clearTimeout(timer);
        resolve({ child, log: () => log });
      }
    });
    child.on("exit", (status) => reject(new Error("the helper ended with " + status + ": " + log)));
  });
}

// The application's connection with its native registration, for its own requests.
async function application() {
  const folder = path.join(servicesFolder, "registrations");
  const native = fs.readdirSync(folder)
    .map((name) => JSON.parse(fs.readFileSync(path.join(folder, name), "utf8")))
    .find((r) => JSON.stringify(r.modules) === '["native"]');
  const socket = net.createConnection(path.join(servicesFolder, "vazadar.sock"));
  let buffer = "";
  const waiting = [];
  socket.on("data", (chunk) => {
    buffer += chunk.toString();
    let feed;
    while ((feed = buffer.indexOf("\n")) >= 0) {
      const line = buffer.slice(0, feed);
      buffer = buffer.slice(feed + 1);
      waiting.shift()(JSON.parse(line));
    }
  });
  const next = () => new Promise((resolve) => waiting.push(resolve));
  await new Promise((resolve) => socket.once("connect", resolve));
  socket.write(JSON.stringify({ type: "hello", registration: native.id, secret: native.secret, protocol: 1, productVersion: "0.2.12" }) + "\n");
  const welcome = await next();
  assert.equal(welcome.type, "welcome");
  let id = 0;
  return {
    async call(method, params) {
      socket.write(JSON.stringify({ jsonrpc: "2.0", id: ++id, method, params }) + "\n");
      const reply = await next();
      if (reply.error) throw new Error(method + ": " + JSON.stringify(reply.error));
      return reply.result;
    },
    close: () => socket.end(),
  };
}

// The JSON a tool answered with; a tool error fails.
function toolValue(result) {
  assert.equal(result.isError, false, JSON.stringify(result));
  return JSON.parse(result.content[0].text);
}

const crosstalkTools = ["crosstalk_register", "crosstalk_peers", "crosstalk_send", "crosstalk_inbox", "crosstalk_ack",
  "crosstalk_status", "crosstalk_withdraw", "crosstalk_unregister"];
let localTools;
let helper;
let app;

try {
  await check("without the helper: connect, list tools, a tool call fails retryably", async () => {
    const session = await (await connect("crosstalk", "reg_none")).connected;
    assert.equal(session.client.getServerVersion().name, "vazadar-crosstalk");
    const listed = await session.client.listTools();
    assert.deepEqual(listed.tools.map((t) => t.name), crosstalkTools);
    localTools = listed.tools;
    const error = await rejectsWith(session.client.callTool({ name: "crosstalk_peers", arguments: {} }), -32050);
    assert.equal(error.data.retryable, true);
    assert.equal(error.data.category, "SERVICE_UNAVAILABLE");
    await session.client.close();
    assert.equal(await session.stderr(), "");
  });

  helper = await startHelper();
  app = await application();

  await check("through the helper: the core's tools equal the local catalogue, a tool call is answered", async () => {
    const issued = await app.call("registrations.create", { modules: ["crosstalk"] });
    const session = await (await connect("crosstalk", issued.registration.registrationId)).connected;
    assert.equal(session.client.getServerVersion().name, "vazadar-crosstalk");
    const listed = await session.client.listTools();
    assert.deepEqual(listed.tools, localTools);
    const answered = await session.client.callTool({ name: "crosstalk_peers", arguments: {} });
    assert.ok(Array.isArray(answered.content), JSON.stringify(answered));
    await session.client.close();
    assert.equal(await session.stderr(), "");
  });

  await check("a Crosstalk exchange between two clients", async () => {
    const project = path.join(temp, "project");
    fs.mkdirSync(project);
    const sessions = [];
    for (const name of ["alpha", "beta"]) {
      const issued = await app.call("registrations.create", { modules: ["crosstalk"] });
      const session = await (await connect("crosstalk", issued.registration.registrationId)).connected;
      const registered = toolValue(await session.client.callTool({ name: "crosstalk_register", arguments: { session: name, project } }));
      session.id = registered.session.sessionId;
      sessions.push(session);
    }
    const [alpha, beta] = sessions;
    await app.call("crosstalk.open_direct", { project, sessionA: alpha.id, sessionB: beta.id });
    // Beta waits in its inbox; alpha's message wakes it.
    const waiting = beta.client.callTool({ name: "crosstalk_inbox", arguments: { wait_ms: 20000 } }, undefined, { timeout: 60000 });
    // Lines of one connection are answered in order: once this ping is back, the inbox call waits.
    await beta.client.ping();
    const sent = toolValue(await alpha.client.callTool({ name: "crosstalk_send", arguments: { to: beta.id, body: "hello beta", idempotency_key: "k1" } }));
    const inbox = toolValue(await waiting);
    assert.deepEqual(inbox.messages.map((m) => [m.from, m.body]), [[alpha.id, "hello beta"]]);
    const acked = toolValue(await beta.client.callTool({ name: "crosstalk_ack", arguments: { ids: [sent.message.messageId] } }));
    assert.deepEqual(acked.acknowledged, [sent.message.messageId]);
    // The acknowledged message is kept; withdrawing it takes nothing back.
    const withdrawn = toolValue(await alpha.client.callTool({ name: "crosstalk_withdraw", arguments: { id: sent.message.messageId } }));
    assert.deepEqual(withdrawn.withdrawn, []);
    assert.deepEqual(withdrawn.kept.map((d) => d.state), ["acknowledged_by_session"]);
    for (const session of sessions) await session.client.close();
  });

  await check("a refused registration is reported once", async () => {
    const issued = await app.call("registrations.create", { modules: ["memory"] });
    const session = await connect("crosstalk", issued.registration.registrationId);
    const error = await rejectsWith(session.connected, -32051);
    assert.equal(error.data.category, "UNAUTHORIZED");
    assert.equal(error.data.retryable, false);
    await session.client.close();
    assert.equal(await session.stderr(), "vazadar-mcp: registration refused (UNAUTHORIZED)\n");
  });
} catch (error) {
  results.failed++;
  console.log("not ok - setting up: " + (error && error.stack ? error.stack : error));
} finally {
  if (app) app.close();
  if (helper) {
    const ended = new Promise((resolve) => helper.child.once("exit", resolve));
    helper.child.kill("SIGTERM");
    await ended;
  }
  fs.rmSync(temp, { recursive: true, force: true });
}

console.log(`${results.passed} passed, ${results.failed} failed`);
process.exit(results.failed === 0 ? 0 : 1);

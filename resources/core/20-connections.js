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

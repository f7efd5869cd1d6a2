// Brings the schema up to date, then hands the host its functions.

sql.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
sql.tx(() => {
  const applied = meta.get("migrations") || [];
  for (const [name, up] of migrations) {
    if (applied.includes(name)) continue;
    up();
    applied.push(name);
  }
  meta.set("migrations", applied);
  meta.set("schema_version", applied.length);
});

globalThis.VazadarCore = {
  dispatch,
  wake,
  closeConnection,
  // No write is left pending between calls.
  drain() { return null; },
  service: {
    configureService,
    indexTick,
    spawnSupervisor(operation, parameters) {
      const run = supervisorOperations[operation];
      if (!run) return { ok: false, error: "unknown operation: " + String(operation) };
      return run(parameters || {});
    },
  },
};

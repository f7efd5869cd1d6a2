// Shared Memory: folders and agent transcripts the user consented to, indexed in paced slices
// into memory-index.db (chunks of about 40 lines under an FTS5 table), searched and read back
// with references that name the chunk, its content hash and its generation.

const index = host.index;
const MEMORY_CHUNK_LINES = 40;
const MEMORY_FILE_LIMIT = 10 * 1024 * 1024;
const MEMORY_READ_RANGE = 1024 * 1024;
const MEMORY_BATCH = 64;
const MEMORY_MAX_CURSORS = 8;
const MEMORY_READ_LIMIT = 64 * 1024;
const MEMORY_SEARCH_LIMIT = 50;
const MEMORY_TOKEN_CHARS = 4;

migrations.push(["memory", () => {
  sql.exec(`CREATE TABLE IF NOT EXISTS mem_sources (
    source_id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    root TEXT NOT NULL,
    parser TEXT NOT NULL,
    retention_mode TEXT NOT NULL,
    project_id TEXT,
    enabled INTEGER NOT NULL DEFAULT 1,
    status TEXT NOT NULL DEFAULT 'active',
    reason TEXT,
    detail TEXT,
    dev INTEGER,
    ino INTEGER,
    docs INTEGER NOT NULL DEFAULT 0,
    skipped INTEGER NOT NULL DEFAULT 0,
    excluded INTEGER NOT NULL DEFAULT 0,
    bytes INTEGER NOT NULL DEFAULT 0,
    indexed_at_ms INTEGER,
    tombstone INTEGER NOT NULL DEFAULT 0,
    needs_build INTEGER NOT NULL DEFAULT 1,
    created_ms INTEGER NOT NULL)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS mem_references (
    reference TEXT PRIMARY KEY,
    registration TEXT NOT NULL,
    chunk_id INTEGER NOT NULL,
    content_hash TEXT NOT NULL,
    generation INTEGER NOT NULL)`);
  sql.exec(`CREATE TABLE IF NOT EXISTS mem_drafts (
    registration TEXT NOT NULL,
    idempotency_key TEXT NOT NULL,
    draft_id TEXT NOT NULL,
    title TEXT NOT NULL,
    summary TEXT NOT NULL,
    concept_id TEXT,
    citation_ids TEXT NOT NULL,
    attention_id TEXT,
    created_ms INTEGER NOT NULL,
    PRIMARY KEY (registration, idempotency_key))`);
  index.exec(`CREATE TABLE IF NOT EXISTS docs (
    doc_id INTEGER PRIMARY KEY,
    source_id TEXT NOT NULL,
    path TEXT NOT NULL,
    title TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    mtime_ms REAL,
    size INTEGER NOT NULL,
    generation INTEGER NOT NULL,
    line_basis TEXT NOT NULL,
    indexed_ms INTEGER NOT NULL)`);
  index.exec("CREATE INDEX IF NOT EXISTS docs_source ON docs(source_id, generation)");
  index.exec(`CREATE TABLE IF NOT EXISTS chunks (
    chunk_id INTEGER PRIMARY KEY,
    doc_id INTEGER NOT NULL,
    ordinal INTEGER NOT NULL,
    line_start INTEGER NOT NULL,
    line_end INTEGER NOT NULL,
    start_byte INTEGER NOT NULL,
    end_byte INTEGER NOT NULL,
    text TEXT NOT NULL)`);
  index.exec("CREATE INDEX IF NOT EXISTS chunks_doc ON chunks(doc_id)");
  index.exec("CREATE VIRTUAL TABLE IF NOT EXISTS chunks_fts USING fts5(text, title, tokenize = 'unicode61')");
  index.exec(`CREATE TABLE IF NOT EXISTS builds (
    source_id TEXT PRIMARY KEY,
    live_gen INTEGER,
    building_gen INTEGER,
    state TEXT NOT NULL,
    stale INTEGER NOT NULL DEFAULT 0,
    docs INTEGER NOT NULL DEFAULT 0,
    skipped INTEGER NOT NULL DEFAULT 0,
    excluded INTEGER NOT NULL DEFAULT 0,
    bytes INTEGER NOT NULL DEFAULT 0)`);
  index.exec(`CREATE TABLE IF NOT EXISTS walk (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    source_id TEXT NOT NULL,
    path TEXT NOT NULL,
    kind TEXT NOT NULL)`);
  index.exec("CREATE INDEX IF NOT EXISTS walk_source ON walk(source_id, seq)");
  index.exec("CREATE TABLE IF NOT EXISTS excluded_paths (source_id TEXT NOT NULL, path TEXT NOT NULL)");
}]);

function byteLength(text) { return utf8Length(text); }

function insertedId() { return index.all("SELECT last_insert_rowid() AS id")[0].id; }

// Names never indexed; they count as excluded.
function memoryExcluded(name) {
  return name === ".git" || name === "node_modules" || name.startsWith(".env") || name.endsWith(".pem") ||
    name.endsWith(".key") || name.startsWith("id_");
}

function servicesFolderPrefix() {
  return serviceConfig.homeDir.replace(/\/+$/, "") + "/.local/share/Vazadar/services";
}

function transcriptKind(real) {
  const home = serviceConfig.homeDir.replace(/\/+$/, "");
  if (real === home + "/.claude/projects") return "claude_code_transcripts";
  if (real === home + "/.codex/sessions") return "codex_transcripts";
  return "folder";
}

function sourceRow(id) {
  const rows = sql.all("SELECT * FROM mem_sources WHERE source_id = ?", [id]);
  if (rows.length !== 1) notFound("no such source: " + id);
  return rows[0];
}

function buildRow(sourceId) {
  const rows = index.all("SELECT * FROM builds WHERE source_id = ?", [sourceId]);
  return rows.length ? rows[0] : { source_id: sourceId, live_gen: null, building_gen: null, state: "idle", stale: 0 };
}

function sourceProjection(row) {
  const state = { status: row.status };
  if (row.status === "unavailable" && row.reason) state.reason = row.reason;
  if (row.status === "disconnected" && row.detail) state.detail = row.detail;
  const out = {
    source_id: row.source_id,
    root: row.root,
    kind: row.kind,
    parser: row.parser,
    retention_mode: row.retention_mode,
    enabled: row.enabled === 1,
    state,
    docs: row.docs,
    skipped: row.skipped,
    bytes: row.bytes,
    indexed_at_ms: row.indexed_at_ms,
    tombstone: row.tombstone === 1 ? {} : null,
  };
  if (row.project_id !== null) out.project_id = row.project_id;
  return out;
}

// The root's state now: missing, unreadable, another volume or another folder.
function checkSourceRoot(row) {
  if (row.tombstone === 1 || row.status === "paused" || row.status === "purged") return row.status;
  let status = "active", reason = null, detail = null;
  const stat = host.fs.lstat(row.root);
  if (stat === null) {
    status = "unavailable";
    reason = "offline";
  } else if (stat.kind !== "dir") {
    status = "unavailable";
    reason = "permission";
  } else if (row.dev !== null && stat.dev !== row.dev) {
    status = "disconnected";
    detail = "volume_mismatch";
  } else if (row.ino !== null && stat.ino !== row.ino) {
    status = "disconnected";
    detail = "root_replaced";
  } else {
    try {
      host.fs.listDir(row.root);
    } catch (e) {
      status = "unavailable";
      reason = "permission";
    }
  }
  if (status !== row.status || reason !== row.reason || detail !== row.detail) {
    sql.run("UPDATE mem_sources SET status = ?, reason = ?, detail = ? WHERE source_id = ?", [status, reason, detail, row.source_id]);
    if (status === "active" && row.status === "unavailable") sql.run("UPDATE mem_sources SET needs_build = 1 WHERE source_id = ?", [row.source_id]);
  }
  return status;
}

nativeMethods["memory.add_source"] = (params) => {
  const root = param.text(params, "root");
  const parser = param.text(params, "parser", { max: 64 });
  const retention = param.text(params, "retention_mode", { max: 64 });
  if (!root.startsWith("/")) invalid("root must be an absolute path");
  const stat = host.fs.lstat(root);
  if (stat === null) notFound("no such folder: " + root);
  if (stat.kind !== "dir") invalid("root must be a folder");
  const real = host.fs.realpath(root);
  const services = host.fs.lstat(servicesFolderPrefix()) === null ? servicesFolderPrefix() : host.fs.realpath(servicesFolderPrefix());
  if (real === services || real.startsWith(services + "/") || services.startsWith(real + "/"))
    refuse("FORBIDDEN", "the services folder cannot be a Shared Memory source", "policy");
  const projectId = params.project_id === undefined ? projectFor(real).id : projectParam(params.project_id, "project_id");
  const existing = sql.all("SELECT source_id FROM mem_sources WHERE root = ? AND tombstone = 0", [real]);
  if (existing.length) return { source: sourceProjection(sourceRow(existing[0].source_id)) };
  const sourceId = "src_" + host.crypto.randomIdB64url(12);
  sql.run(`INSERT INTO mem_sources(source_id, kind, root, parser, retention_mode, project_id, dev, ino, created_ms)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [sourceId, transcriptKind(real), real, parser, retention, projectId, stat.dev, stat.ino, now()]);
  return { source: sourceProjection(sourceRow(sourceId)) };
};

function setSourceStatus(params, status, extra) {
  const row = sourceRow(param.text(params, "source_id", { max: 64 }));
  if (row.tombstone === 1 && status !== "purged") refuse("CONFLICT", "the source is disconnected", "conflict");
  sql.run("UPDATE mem_sources SET status = ?, reason = NULL, detail = NULL" + (extra || "") + " WHERE source_id = ?", [status, row.source_id]);
  return { source: sourceProjection(sourceRow(row.source_id)) };
}

nativeMethods["memory.pause_source"] = (params) => setSourceStatus(params, "paused", ", enabled = 0");
nativeMethods["memory.resume_source"] = (params) => setSourceStatus(params, "active", ", enabled = 1, needs_build = 1");
nativeMethods["memory.rescan_source"] = (params) => setSourceStatus(params, "active", ", needs_build = 1");
nativeMethods["memory.disconnect_source"] = (params) => {
  const row = sourceRow(param.text(params, "source_id", { max: 64 }));
  sql.run("UPDATE mem_sources SET status = 'disconnected', tombstone = 1, enabled = 0, needs_build = 0 WHERE source_id = ?", [row.source_id]);
  stopBuild(row.source_id);
  return { source: sourceProjection(sourceRow(row.source_id)) };
};

function stopBuild(sourceId) {
  const build = buildRow(sourceId);
  if (build.building_gen !== null) removeGeneration(sourceId, build.building_gen);
  index.run("DELETE FROM walk WHERE source_id = ?", [sourceId]);
  index.run("UPDATE builds SET building_gen = NULL, state = CASE WHEN live_gen IS NULL THEN 'idle' ELSE 'published' END WHERE source_id = ?", [sourceId]);
  closeCursorsOf(sourceId);
}

function removeGeneration(sourceId, generation, keep) {
  const docs = index.all(keep === undefined ? "SELECT doc_id FROM docs WHERE source_id = ? AND generation = ?" : "SELECT doc_id FROM docs WHERE source_id = ? AND generation != ?",
                         [sourceId, keep === undefined ? generation : keep]);
  for (const doc of docs) {
    for (const chunk of index.all("SELECT chunk_id FROM chunks WHERE doc_id = ?", [doc.doc_id])) index.run("DELETE FROM chunks_fts WHERE rowid = ?", [chunk.chunk_id]);
    index.run("DELETE FROM chunks WHERE doc_id = ?", [doc.doc_id]);
    index.run("DELETE FROM docs WHERE doc_id = ?", [doc.doc_id]);
  }
  return docs.length;
}

nativeMethods["memory.purge_source"] = (params) => {
  const row = sourceRow(param.text(params, "source_id", { max: 64 }));
  if (row.tombstone !== 1) refuse("CONFLICT", "disconnect the source before purging it", "conflict");
  stopBuild(row.source_id);
  let removed = 0;
  index.tx(() => {
    removed = removeGeneration(row.source_id, null, -1);
    index.run("DELETE FROM builds WHERE source_id = ?", [row.source_id]);
    index.run("DELETE FROM excluded_paths WHERE source_id = ?", [row.source_id]);
  });
  sql.run("UPDATE mem_sources SET status = 'purged', docs = 0, bytes = 0, skipped = 0 WHERE source_id = ?", [row.source_id]);
  return { source_id: row.source_id, state: "complete", removed_docs: removed, attempts: 1, last_error: null, originals: "untouched",
           limits: ["Only Vazadar's index data was removed; the original files were not touched."] };
};

function overviewIndex() {
  const builds = index.all("SELECT * FROM builds");
  const lives = builds.map((b) => b.live_gen).filter((g) => g !== null);
  const out = { build_state: builds.some((b) => b.state === "building") ? "building" : builds.some((b) => b.state === "failed_validation") ? "failed_validation" : lives.length ? "published" : "idle",
                stale: builds.some((b) => b.stale === 1) };
  if (lives.length) out.live_gen = Math.max(...lives);
  return out;
}

function pendingSources() {
  return sql.all("SELECT COUNT(*) AS n FROM mem_sources WHERE tombstone = 0 AND enabled = 1 AND status = 'active' AND needs_build = 1")[0].n +
    index.all("SELECT COUNT(*) AS n FROM builds WHERE state = 'building'")[0].n;
}

nativeMethods["memory.overview"] = () => {
  for (const row of sql.all("SELECT * FROM mem_sources WHERE tombstone = 0 AND status IN ('active', 'unavailable', 'disconnected')")) checkSourceRoot(row);
  const sources = sql.all("SELECT * FROM mem_sources ORDER BY created_ms, rowid").map(sourceProjection);
  const storage = index.all("SELECT COALESCE(SUM(size), 0) AS n FROM docs")[0].n;
  return {
    projects: sql.all("SELECT id, name FROM projects ORDER BY name, id").map((p) => ({ project_id: p.id, name: p.name })),
    sources,
    index: overviewIndex(),
    storage_bytes: storage,
    indexing_pending: pendingSources(),
  };
};

// Indexing: one slice per tick, resumable; the walk queue lives in memory-index.db, open
// directory cursors only in this process.
const openCursors = new Map();

function closeCursorsOf(sourceId) {
  for (const [seq, entry] of openCursors) {
    if (entry.sourceId !== sourceId) continue;
    host.fs.listDirClose(entry.cursor);
    openCursors.delete(seq);
  }
}

function startBuild(row) {
  const gen = (meta.get("memory_generation") || 0) + 1;
  meta.set("memory_generation", gen);
  index.run("DELETE FROM walk WHERE source_id = ?", [row.source_id]);
  index.run("INSERT INTO walk(source_id, path, kind) VALUES (?, ?, 'dir')", [row.source_id, row.root]);
  index.run(`INSERT INTO builds(source_id, building_gen, state) VALUES (?, ?, 'building')
             ON CONFLICT(source_id) DO UPDATE SET building_gen = excluded.building_gen, state = 'building', docs = 0, skipped = 0, excluded = 0, bytes = 0`,
            [row.source_id, gen]);
  index.run("DELETE FROM excluded_paths WHERE source_id = ?", [row.source_id]);
  sql.run("UPDATE mem_sources SET needs_build = 0 WHERE source_id = ?", [row.source_id]);
}

function finishBuild(sourceId, ok) {
  const build = buildRow(sourceId);
  if (build.building_gen === null) return;
  if (!ok) {
    removeGeneration(sourceId, build.building_gen);
    index.run("UPDATE builds SET building_gen = NULL, state = 'failed_validation', stale = CASE WHEN live_gen IS NULL THEN 0 ELSE 1 END WHERE source_id = ?", [sourceId]);
    return;
  }
  removeGeneration(sourceId, null, build.building_gen);
  index.run("UPDATE builds SET live_gen = building_gen, building_gen = NULL, state = 'published', stale = 0 WHERE source_id = ?", [sourceId]);
  const done = buildRow(sourceId);
  sql.run("UPDATE mem_sources SET docs = ?, skipped = ?, excluded = ?, bytes = ?, indexed_at_ms = ? WHERE source_id = ?",
          [done.docs, done.skipped, done.excluded, done.bytes, now(), sourceId]);
}

// Text lines of one transcript line: the user's and the assistant's messages.
function transcriptText(line) {
  let value;
  try {
    value = JSON.parse(line);
  } catch (e) {
    return [];
  }
  if (value === null || typeof value !== "object") return [];
  const message = value.message && typeof value.message === "object" ? value.message : value.payload && typeof value.payload === "object" ? value.payload : value;
  const role = message.role || value.type;
  if (role !== "user" && role !== "assistant") return [];
  const parts = [];
  const content = message.content;
  if (typeof content === "string") parts.push(content);
  else if (Array.isArray(content)) {
    for (const part of content) {
      if (part && typeof part.text === "string" && /text/.test(String(part.type || "text"))) parts.push(part.text);
    }
  }
  return parts.length ? [role + ": " + parts.join("\n")] : [];
}

function chunkText(text) {
  const lines = text.split("\n");
  if (lines.length && lines[lines.length - 1] === "") lines.pop();
  const chunks = [];
  let byte = 0;
  for (let start = 0; start < lines.length; start += MEMORY_CHUNK_LINES) {
    const slice = lines.slice(start, start + MEMORY_CHUNK_LINES);
    const body = slice.join("\n");
    const length = byteLength(body) + (start + slice.length < lines.length ? 1 : 0);
    chunks.push({ text: body, lineStart: start + 1, lineEnd: start + slice.length, startByte: byte, endByte: byte + byteLength(body) });
    byte += length;
  }
  return chunks;
}

// Reads, chunks and stores one file; false when it was skipped.
function indexFile(row, build, path, stat) {
  if (stat.size > MEMORY_FILE_LIMIT) return false;
  let text = "";
  for (let offset = 0; ;) {
    const part = host.fs.readTextRange(path, offset, MEMORY_READ_RANGE);
    if (part.error) return false;
    text += part.text;
    offset += byteLength(part.text);
    if (part.eof || part.text.length === 0) break;
  }
  let basis = "original";
  if (row.kind !== "folder") {
    if (!path.endsWith(".jsonl")) return false;
    text = text.split("\n").flatMap(transcriptText).join("\n");
    basis = "normalized";
  }
  const name = path.slice(path.lastIndexOf("/") + 1);
  const hash = host.crypto.sha256Hex(text);
  const docId = index.run(`INSERT INTO docs(source_id, path, title, content_hash, mtime_ms, size, generation, line_basis, indexed_ms)
                           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
                          [row.source_id, path, name, hash, stat.mtimeMs, stat.size, build.building_gen, basis, now()]) && insertedId();
  chunkText(text).forEach((chunk, ordinal) => {
    const chunkId = index.run(`INSERT INTO chunks(doc_id, ordinal, line_start, line_end, start_byte, end_byte, text) VALUES (?, ?, ?, ?, ?, ?, ?)`,
                              [docId, ordinal, chunk.lineStart, chunk.lineEnd, chunk.startByte, chunk.endByte, chunk.text]) && insertedId();
    index.run("INSERT INTO chunks_fts(rowid, text, title) VALUES (?, ?, ?)", [chunkId, chunk.text, name]);
  });
  index.run("UPDATE builds SET docs = docs + 1, bytes = bytes + ? WHERE source_id = ?", [stat.size, row.source_id]);
  return true;
}

// One step of a source's walk: a batch of a directory, or one file.
function walkStep(row) {
  const build = buildRow(row.source_id);
  const items = index.all("SELECT * FROM walk WHERE source_id = ? ORDER BY seq LIMIT 1", [row.source_id]);
  if (!items.length) {
    finishBuild(row.source_id, true);
    return;
  }
  const item = items[0];
  if (item.kind === "file") {
    index.run("DELETE FROM walk WHERE seq = ?", [item.seq]);
    const stat = host.fs.lstat(item.path);
    if (stat === null || stat.kind !== "file") return;
    if (!indexFile(row, build, item.path, stat)) index.run("UPDATE builds SET skipped = skipped + 1 WHERE source_id = ?", [row.source_id]);
    return;
  }
  let entry = openCursors.get(item.seq);
  if (!entry) {
    if (openCursors.size >= MEMORY_MAX_CURSORS) {
      const [oldest, held] = openCursors.entries().next().value;
      host.fs.listDirClose(held.cursor);
      openCursors.delete(oldest);
    }
    let cursor;
    try {
      cursor = host.fs.listDirOpen(item.path);
    } catch (e) {
      index.run("DELETE FROM walk WHERE seq = ?", [item.seq]);
      if (item.path === row.root) finishBuild(row.source_id, false);
      return;
    }
    entry = { cursor, sourceId: row.source_id, seen: 0 };
    openCursors.set(item.seq, entry);
  }
  let batch;
  try {
    batch = host.fs.listDirNext(entry.cursor, MEMORY_BATCH);
  } catch (e) {
    batch = null;
  }
  if (batch === null) {
    openCursors.delete(item.seq);
    index.run("DELETE FROM walk WHERE seq = ?", [item.seq]);
    return;
  }
  for (const child of batch.entries) {
    const path = item.path.replace(/\/$/, "") + "/" + child.name;
    if (memoryExcluded(child.name)) {
      index.run("UPDATE builds SET excluded = excluded + 1 WHERE source_id = ?", [row.source_id]);
      index.run("INSERT INTO excluded_paths(source_id, path) VALUES (?, ?)", [row.source_id, path]);
      continue;
    }
    if (child.stat.kind === "dir") index.run("INSERT INTO walk(source_id, path, kind) VALUES (?, ?, 'dir')", [row.source_id, path]);
    else if (child.stat.kind === "file") index.run("INSERT INTO walk(source_id, path, kind) VALUES (?, ?, 'file')", [row.source_id, path]);
  }
  if (batch.done) {
    openCursors.delete(item.seq);
    index.run("DELETE FROM walk WHERE seq = ?", [item.seq]);
  }
}

function indexTick(workMs) {
  const budget = typeof workMs === "number" && workMs > 0 ? workMs : 20;
  const started = host.clock.monoMs();
  if (!featureToggle("shared_memory")) return { more: false };
  // One commit per slice: the index database syncs every commit.
  index.exec("BEGIN IMMEDIATE");
  try {
    indexSlice(started, budget);
  } catch (e) {
    index.exec("ROLLBACK");
    throw e;
  }
  index.exec("COMMIT");
  return { more: pendingSources() > 0 };
}

function indexSlice(started, budget) {
  while (host.clock.monoMs() - started < budget) {
    const building = index.all("SELECT source_id FROM builds WHERE state = 'building' ORDER BY source_id LIMIT 1");
    let row;
    if (building.length) {
      row = sql.all("SELECT * FROM mem_sources WHERE source_id = ?", [building[0].source_id])[0];
      if (!row || row.tombstone === 1 || row.enabled !== 1 || row.status !== "active") {
        // Removed, paused or gone mid-walk: the build ends cleanly.
        stopBuild(building[0].source_id);
        continue;
      }
    } else {
      const waiting = sql.all("SELECT * FROM mem_sources WHERE tombstone = 0 AND enabled = 1 AND needs_build = 1 AND status IN ('active', 'unavailable') ORDER BY created_ms, rowid");
      row = waiting.find((r) => checkSourceRoot(r) === "active");
      if (!row) break;
      startBuild(sourceRow(row.source_id));
      continue;
    }
    walkStep(row);
  }
}

// Search: each term quoted, so nothing from outside is FTS syntax.
function ftsQuery(query, any) {
  const terms = (query.match(/[\p{L}\p{N}_]+/gu) || []).slice(0, 32);
  return terms.map((t) => '"' + t.replace(/"/g, '""') + '"').join(any ? " OR " : " ");
}

function liveChunks(registration, query, { transcriptMode = "include", projectId, limit = 20, offset = 0 } = {}) {
  const sources = sql.all("SELECT * FROM mem_sources WHERE tombstone = 0").filter((s) =>
    (projectId === undefined || s.project_id === projectId) &&
    (transcriptMode === "include" || (transcriptMode === "only") === (s.kind !== "folder")));
  const lives = new Map();
  for (const s of sources) {
    const build = buildRow(s.source_id);
    if (build.live_gen !== null) lives.set(s.source_id, { gen: build.live_gen, source: s });
  }
  const run = (any) => {
    const match = ftsQuery(query, any);
    if (!match) return [];
    return index.all(`SELECT c.*, d.source_id, d.path, d.title, d.content_hash, d.generation, d.indexed_ms, d.mtime_ms, d.line_basis,
                             bm25(chunks_fts) AS rank
                      FROM chunks_fts JOIN chunks c ON c.chunk_id = chunks_fts.rowid JOIN docs d ON d.doc_id = c.doc_id
                      WHERE chunks_fts MATCH ? ORDER BY rank, c.chunk_id LIMIT 1000`, [match])
      .filter((r) => lives.has(r.source_id) && lives.get(r.source_id).gen === r.generation);
  };
  let rows = run(false);
  let relaxed = false;
  if (!rows.length) {
    rows = run(true);
    relaxed = rows.length > 0;
  }
  return { rows: rows.slice(offset, offset + limit), total: rows.length, relaxed, sources, lives };
}

function issueReference(registration, row) {
  const reference = "mref_" + host.crypto.randomIdB64url(16);
  sql.run("INSERT INTO mem_references(reference, registration, chunk_id, content_hash, generation) VALUES (?, ?, ?, ?, ?)",
          [reference, registration, row.chunk_id, row.content_hash, row.generation]);
  return reference;
}

function hitProjection(registration, row, sources) {
  const source = sources.find((s) => s.source_id === row.source_id);
  return {
    reference: issueReference(registration, row),
    source_id: row.source_id,
    doc_id: "doc_" + row.doc_id,
    source_kind: source ? source.kind : undefined,
    title: row.title,
    excerpt: row.text.length > 600 ? row.text.slice(0, 600) : row.text,
    location: { path: row.path, line_start: row.line_start, line_end: row.line_end, start_byte: row.start_byte, end_byte: row.end_byte, line_basis: row.line_basis },
    content_hash: row.content_hash,
    generation: row.generation,
    indexed_at_ms: row.indexed_ms,
    modified_at_ms: row.mtime_ms,
  };
}

function searchOutcome(query, found) {
  if (found.total) {
    if (found.sources.some((s) => s.status === "unavailable")) return "unavailable";
    if (index.all("SELECT COUNT(*) AS n FROM builds WHERE stale = 1")[0].n) return "stale";
    if (index.all("SELECT COUNT(*) AS n FROM builds WHERE state = 'building'")[0].n) return "incomplete";
    return "ok";
  }
  const terms = (query.match(/[\p{L}\p{N}_]+/gu) || []).map((t) => t.toLowerCase());
  const excluded = index.all("SELECT path FROM excluded_paths").some((e) => terms.some((t) => e.path.toLowerCase().includes(t)));
  if (excluded) return "excluded";
  if (found.sources.some((s) => s.status === "unavailable")) return "unavailable";
  if (pendingSources() > 0) return "incomplete";
  return "no_matches";
}

function search(registration, params, { limit, cursor }) {
  const query = param.text(params, "query", { max: 1000 });
  const mode = params.transcript_mode === undefined ? "include" : param.text(params, "transcript_mode", { max: 16 });
  if (!["include", "exclude", "only"].includes(mode)) invalid("transcript_mode must be include, exclude or only");
  const projectId = params.project_id === undefined || params.project_id === "" ? undefined : param.text(params, "project_id", { max: 64 });
  const offset = cursor === undefined ? 0 : Number(/^c(\d+)$/.exec(cursor)?.[1] ?? invalid("cursor is not one this search gave"));
  const found = liveChunks(registration, query, { transcriptMode: mode, projectId, limit, offset });
  // The references of every hit in one commit.
  const hits = sql.tx(() => found.rows.map((r) => hitProjection(registration, r, found.sources)));
  const out = { outcome: searchOutcome(query, found), relaxed: found.relaxed, hits };
  if (offset + limit < found.total) out.next_cursor = "c" + (offset + limit);
  return out;
}

nativeMethods["memory.search"] = (params) => search("native", params, { limit: 20 });

// A reference of this registration, still current and readable.
function resolveReference(registration, reference) {
  const rows = sql.all("SELECT * FROM mem_references WHERE reference = ? AND registration = ?", [reference, registration]);
  if (rows.length !== 1) notFound("no such reference");
  const ref = rows[0];
  const chunk = index.all(`SELECT c.*, d.source_id, d.path, d.title, d.content_hash, d.generation, d.indexed_ms, d.mtime_ms, d.line_basis
                           FROM chunks c JOIN docs d ON d.doc_id = c.doc_id WHERE c.chunk_id = ?`, [ref.chunk_id]);
  const source = chunk.length ? sql.all("SELECT * FROM mem_sources WHERE source_id = ?", [chunk[0].source_id])[0] : undefined;
  if (source && source.tombstone === 1) notFound("no such reference");
  if (!chunk.length || chunk[0].content_hash !== ref.content_hash || chunk[0].generation !== ref.generation)
    refuse("STALE_REFERENCE", "the referenced text changed; search again", "stale", true);
  if (checkSourceRoot(source) !== "active" || host.fs.lstat(chunk[0].path) === null)
    refuse("SOURCE_UNAVAILABLE", "the source cannot be read now", "unavailable", true);
  return chunk[0];
}

function readProjection(chunk, start, end) {
  const text = chunk.text;
  const from = Math.min(start || 0, text.length);
  const to = Math.min(end === undefined ? text.length : end, from + MEMORY_READ_LIMIT, text.length);
  return {
    title: chunk.title,
    path: chunk.path,
    text: text.slice(from, to),
    truncated: to < text.length,
    range: { start_byte: chunk.start_byte, end_byte: chunk.end_byte },
    location: { path: chunk.path, line_start: chunk.line_start, line_end: chunk.line_end, start_byte: chunk.start_byte, end_byte: chunk.end_byte, line_basis: chunk.line_basis },
    content_hash: chunk.content_hash,
    generation: chunk.generation,
    indexed_at_ms: chunk.indexed_ms,
    modified_at_ms: chunk.mtime_ms,
  };
}

nativeMethods["memory.read"] = (params) => readProjection(resolveReference("native", param.text(params, "reference", { max: 64 })));

nativeMethods["memory.export"] = (params) => {
  const ids = param.texts(params, "source_ids", { maxItems: 1000 });
  const sources = ids.map(sourceRow);
  const docs = [];
  const chunks = [];
  for (const s of sources) {
    const build = buildRow(s.source_id);
    if (build.live_gen === null || s.tombstone === 1) continue;
    for (const d of index.all("SELECT * FROM docs WHERE source_id = ? AND generation = ? ORDER BY doc_id", [s.source_id, build.live_gen])) {
      docs.push({ source_id: s.source_id, doc_id: "doc_" + d.doc_id, path: d.path, content_hash: d.content_hash, generation: d.generation });
      for (const c of index.all("SELECT * FROM chunks WHERE doc_id = ? ORDER BY ordinal", [d.doc_id]))
        chunks.push({ doc_id: "doc_" + d.doc_id, ordinal: c.ordinal, line_start: c.line_start, line_end: c.line_end, text: c.text });
    }
  }
  const lines = (list) => list.map((v) => JSON.stringify(v)).join("\n") + (list.length ? "\n" : "");
  const files = [
    { name: "sources.jsonl", content: lines(sources.map(sourceProjection)) },
    { name: "documents.jsonl", content: lines(docs) },
    { name: "chunks.jsonl", content: lines(chunks) },
  ];
  return {
    version: 1,
    format: "vazadar-memory-export",
    sha256: host.crypto.sha256Hex(files.map((f) => f.name + "\n" + f.content).join("\n")),
    counts: { sources: sources.length, documents: docs.length, chunks: chunks.length, tombstones: sources.filter((s) => s.tombstone === 1).length },
    files,
  };
};

// Tools of the module "memory": every source is granted to every Shared Memory registration.

toolHandlers.kb_search = (args, context) => {
  const limit = param.integer(args, "limit", { optional: true, min: 1, max: MEMORY_SEARCH_LIMIT }) || 10;
  const cursor = param.text(args, "cursor", { optional: true, max: 32 });
  const params = { query: args.query, transcript_mode: args.mode };
  return search(context.peer.registration, params, { limit, cursor });
};

toolHandlers.kb_read = (args, context) => {
  const chunk = resolveReference(context.peer.registration, param.text(args, "ref", { max: 64 }));
  const start = param.integer(args, "start", { optional: true });
  const end = param.integer(args, "end", { optional: true });
  if (start !== undefined && end !== undefined && end < start) invalid("end must not be before start");
  const read = readProjection(chunk, start, end);
  return Object.assign(read, { citation: { ref: args.ref, path: chunk.path, line_start: chunk.line_start, line_end: chunk.line_end } });
};

toolHandlers.kb_context = (args, context) => {
  const registration = context.peer.registration;
  const budget = param.integer(args, "budget_tokens", { optional: true, min: 1, max: 100000 }) || 2000;
  let chunks;
  if (args.refs !== undefined) chunks = param.texts(args, "refs", { maxItems: 50 }).map((ref) => ({ ref, chunk: resolveReference(registration, ref) }));
  else {
    const found = liveChunks(registration, param.text(args, "query", { max: 1000 }), { limit: 50 });
    chunks = found.rows.map((row) => ({ ref: issueReference(registration, row), chunk: row }));
  }
  const seen = new Set();
  const excerpts = [];
  let used = 0;
  for (const { ref, chunk } of chunks) {
    if (seen.has(chunk.chunk_id)) continue;
    seen.add(chunk.chunk_id);
    const tokens = Math.ceil(chunk.text.length / MEMORY_TOKEN_CHARS);
    if (used + tokens > budget) break;
    used += tokens;
    excerpts.push({ ref, path: chunk.path, line_start: chunk.line_start, line_end: chunk.line_end, text: chunk.text, generation: chunk.generation });
  }
  return { excerpts, budget_tokens: budget, used_tokens: used };
};

toolHandlers.kb_sources = () => ({
  sources: sql.all("SELECT * FROM mem_sources WHERE tombstone = 0 ORDER BY created_ms, rowid").map((s) => {
    const build = buildRow(s.source_id);
    return { source_id: s.source_id, kind: s.kind, root: s.root, state: sourceProjection(s).state, docs: s.docs,
             indexed_at_ms: s.indexed_at_ms, generation: build.live_gen, stale: build.stale === 1 };
  }),
});

toolHandlers.kb_stats = () => {
  const granted = sql.all("SELECT * FROM mem_sources WHERE tombstone = 0");
  let chunkCount = 0;
  for (const s of granted) {
    const build = buildRow(s.source_id);
    if (build.live_gen === null) continue;
    chunkCount += index.all("SELECT COUNT(*) AS n FROM chunks c JOIN docs d ON d.doc_id = c.doc_id WHERE d.source_id = ? AND d.generation = ?",
                            [s.source_id, build.live_gen])[0].n;
  }
  return {
    sources: granted.length,
    documents: granted.reduce((n, s) => n + s.docs, 0),
    chunks: chunkCount,
    skipped: granted.reduce((n, s) => n + s.skipped, 0),
    health: granted.some((s) => s.status !== "active" && s.status !== "paused") ? "degraded" : "ok",
  };
};

toolHandlers.kb_propose = (args, context) => {
  const registration = context.peer.registration;
  const key = param.text(args, "idempotency_key", { max: 200 });
  const title = param.text(args, "title", { max: 200 });
  const summary = param.text(args, "summary", { max: 4000 });
  const conceptId = param.text(args, "concept_id", { optional: true, max: 200 });
  const citations = param.texts(args, "citation_ids", { optional: true, maxItems: 20 }) || [];
  for (const ref of citations)
    if (sql.all("SELECT 1 FROM mem_references WHERE reference = ? AND registration = ?", [ref, registration]).length !== 1)
      notFound("no such reference: " + ref);
  const earlier = sql.all("SELECT * FROM mem_drafts WHERE registration = ? AND idempotency_key = ?", [registration, key]);
  if (earlier.length) return { draft_id: earlier[0].draft_id, state: "draft", replayed: true };
  const draftId = "draft_" + host.crypto.randomIdB64url(12);
  const attentionId = attention.add("notification", { area: "memory", title: "Draft proposed: " + title, text: summary, draftId, citations });
  sql.run(`INSERT INTO mem_drafts(registration, idempotency_key, draft_id, title, summary, concept_id, citation_ids, attention_id, created_ms)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
          [registration, key, draftId, title, summary, conceptId === undefined ? null : conceptId, JSON.stringify(citations), attentionId, now()]);
  context.wake.push("attention");
  return { draft_id: draftId, state: "draft", published: false };
};

featureAreas.shared_memory.acceptedWork = () => ({ running: 0, queued: 0, deliveries: 0, indexing: pendingSources() });

#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/VazadarServiceHost/CoreRuntimeFixture.hpp"
#include "tests/VazadarServiceHost/CoreRuntimeTestAccess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

constexpr const char* callScript = R"JS(
"use strict";
let counter = 0;
globalThis.VazadarCore = {
  service: {
    indexTick(ms) { return { more: ms > 10, ms }; },
    whoami() { return this === VazadarCore.service ? "holder" : "other"; },
  },
  nested: { deeper: { fn() { return "deep"; } }, number: 5, text: "abc" },
  count() { return arguments.length; },
  echo(...args) { return args; },
  nothing() {},
  nul() { return null; },
  text() { return 'a"b'; },
  unicode() { return "\u00e9\u0000\u20ac\ud83d\ude00"; },
  fn() { return function () {}; },
  badJSON() { return { toJSON() { throw new Error("no"); } }; },
  thrower() { throw new Error("boom"); },
  throwsText() { throw "plain"; },
  increment() { return ++counter; },
  notAFunction: 7,
};
)JS";

class CoreRuntimeTest : public testing::CoreRuntimeFixture {
protected:
    // A call and the result text, or "error: " and the error's description.
    struct CallCase {
        const char* name;
        const char* arguments;
        const char* expected;
    };
    static void expectCalls(CoreRuntime& runtime, const std::vector<CallCase>& cases) {
        for (const auto& c : cases)
            EXPECT_EQ(outcome(runtime.callSynchronized(c.name, c.arguments)), c.expected) << c.name << " " << c.arguments;
    }
};

TEST_F(CoreRuntimeTest, CallsResolveDottedNamesAndAnswerJSONText) {
    auto runtime = start(callScript);
    ASSERT_TRUE(runtime);
    const std::vector<CallCase> cases{
        {"service.indexTick", "[20]", R"({"more":true,"ms":20})"},
        {"service.indexTick", "[5.5]", R"({"more":false,"ms":5.5})"},
        {"service.whoami", "[]", R"("other")"},
        {"nested.deeper.fn", "[]", R"("deep")"},
        {"count", "[]", "0"},
        {"count", R"([1,[2],{"a":null}])", "3"},
        {"echo", R"([1,"x",null,true,{"k":[1.5]}])", R"([1,"x",null,true,{"k":[1.5]}])"},
        {"nothing", "[]", "null"},
        {"nul", "[]", "null"},
        {"text", "[]", R"("a\"b")"},
        {"unicode", "[]", "\"\xC3\xA9\\u0000\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"fn", "[]", "error: core function returned a value that is not JSON"},
        {"badJSON", "[]", "error: core function returned a value that is not JSON"},
        {"count", "[]", "0"},
        {"thrower", "[]", "error: javascript exception: Error: boom"},
        {"throwsText", "[]", "error: javascript exception: plain"},
        {"count", "[]", "0"},
        {"", "[]", "error: VazadarCore has no function ''"},
        {".count", "[]", "error: VazadarCore has no function '.count'"},
        {"count.", "[]", "error: VazadarCore has no function 'count.'"},
        {"nested..deeper.fn", "[]", "error: VazadarCore has no function 'nested..deeper.fn'"},
        {"nested.number.toFixed", "[]", "error: VazadarCore has no function 'nested.number.toFixed'"},
        {"nested.text.length", "[]", "error: VazadarCore has no function 'nested.text.length'"},
        {"missing", "[]", "error: VazadarCore has no function 'missing'"},
        {"notAFunction", "[]", "error: VazadarCore has no function 'notAFunction'"},
        {"count", "{}", "error: arguments must be a JSON array"},
        {"count", "5", "error: arguments must be a JSON array"},
        {"count", "not json", "error: arguments must be a JSON array"},
        {"count", "[1,", "error: arguments must be a JSON array"},
        {"count", "", "error: arguments must be a JSON array"},
        {"count", "[[]]", "1"},
    };
    expectCalls(*runtime, cases);
}

TEST_F(CoreRuntimeTest, TheScriptsStateLastsAndCallsNeverOverlap) {
    auto runtime = start(callScript);
    ASSERT_TRUE(runtime);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) EXPECT_TRUE(runtime->callSynchronized("increment", "[]"));
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(outcome(runtime->callSynchronized("increment", "[]")), "201");

    // On the queue itself, and then-bodies inside the same hold of it.
    EXPECT_EQ(outcome(runtime->queue().sync([&] { return runtime->call("increment", "[]"); })), "202");
    auto held = runtime->call("increment", "[]", [&](const std::string& result) {
        return result + (runtime->queue().isCurrent() ? " on the core queue" : " elsewhere");
    });
    EXPECT_EQ(held, "203 on the core queue");
    bool ran = false;
    auto failed = runtime->call("missing", "[]", [&](const std::string&) { ran = true; });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), CoreRuntimeError::of(CoreRuntimeError::Kind::unknownFunction, "missing"));
    EXPECT_FALSE(ran);
}

using CoreRuntimeDeathTest = CoreRuntimeTest;

TEST_F(CoreRuntimeDeathTest, CallsKeepToTheirQueue) {
#if VAZADAR_DCHECKS
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts its own runtime
    auto runtime = start(callScript);
    ASSERT_TRUE(runtime);
    EXPECT_DEATH((void)runtime->call("count", "[]"), "call must run on the queue \"com.vazadar.servicehost.core\"");
    EXPECT_DEATH(runtime->queue().sync([&] { (void)runtime->callSynchronized("count", "[]"); }),
                 "a synchronous core call was made from the core queue");
#endif
}

TEST_F(CoreRuntimeTest, StartFailuresNameTheirCause) {
    using Kind = CoreRuntimeError::Kind;
    struct Case {
        const char* script;
        CoreRuntimeError expected;
    };
    const std::vector<Case> cases{
        {"throw new Error('broken');", CoreRuntimeError::of(Kind::scriptFailure, "javascript exception: Error: broken")},
        {"let VazadarCore = {};", CoreRuntimeError::of(Kind::bundleMissingExport)},
        {"globalThis.VazadarCore = null;", CoreRuntimeError::of(Kind::bundleMissingExport)},
        {"", CoreRuntimeError::of(Kind::bundleMissingExport)},
        {"try { __VazadarHost.sql.exec('NOT SQL'); } catch (e) {} globalThis.VazadarCore = {};",
         CoreRuntimeError::of(Kind::scriptFailure, "host error: sqlite 1: near \"NOT\": syntax error")},
    };
    for (const auto& c : cases) {
        auto runtime = tryStart(c.script);
        ASSERT_FALSE(runtime) << c.script;
        EXPECT_EQ(std::get<CoreRuntimeError>(runtime.error()), c.expected) << c.script;
    }
    auto syntax = tryStart("globalThis.VazadarCore = {");
    ASSERT_FALSE(syntax);
    EXPECT_EQ(CoreRuntime::describe(syntax.error()).rfind("javascript exception: SyntaxError", 0), 0u)
        << CoreRuntime::describe(syntax.error());

    testing::writeFile(temp / "latin1.js", "globalThis.VazadarCore = {s: '\xE9'};");
    auto latin1 = CoreRuntime::create(temp / "latin1.js", services() / "vazadar.db", services() / "memory-index.db");
    EXPECT_EQ(CoreRuntime::describe(latin1.error()), "cannot read core bundle: " + (temp / "latin1.js").string() + ": not UTF-8 text");
    auto missing = CoreRuntime::create(temp / "missing.js", services() / "vazadar.db", services() / "memory-index.db");
    EXPECT_EQ(CoreRuntime::describe(missing.error()),
              "cannot read core bundle: " + (temp / "missing.js").string() + ": No such file or directory");

    const auto noFolder = temp / "nowhere" / "vazadar.db";
    auto database = CoreRuntime::create(temp / "vazadar-core.js", noFolder, services() / "memory-index.db");
    ASSERT_FALSE(database);
    EXPECT_EQ(std::get<SQLiteError>(database.error()).code, 14);
    fs::create_directories(services() / "folder.db");
    auto index = CoreRuntime::create(temp / "vazadar-core.js", services() / "vazadar.db", services() / "folder.db");
    ASSERT_FALSE(index);
    EXPECT_EQ(CoreRuntime::describe(index.error()).rfind("cannot open database " + (services() / "folder.db").string(), 0), 0u);
}

TEST_F(CoreRuntimeTest, ItOpensBothDatabasesPrivately) {
    auto runtime = start(R"JS(
      globalThis.VazadarCore = {
        write() {
          __VazadarHost.sql.exec("CREATE TABLE s(x)");
          __VazadarHost.index.exec("CREATE VIRTUAL TABLE i USING fts5(body)");
          __VazadarHost.index.run("INSERT INTO i VALUES (?)", ["shared memory index"]);
          return __VazadarHost.index.all("SELECT body FROM i WHERE i MATCH ?", ["memory"]);
        },
      };)JS");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(outcome(runtime->callSynchronized("write", "[]")), R"([{"body":"shared memory index"}])");
    for (const char* name : {"vazadar.db", "memory-index.db"}) EXPECT_EQ(testing::permissionsOf(services() / name), 0600u) << name;
    EXPECT_EQ(testing::permissionsOf(services()), 0700u);
}

constexpr const char* sinkScript = R"JS(
const sql = __VazadarHost.sql;
const index = __VazadarHost.index;
let seen = null;
const insert = (x) => sql.run("INSERT INTO t VALUES (?)", [x]);
globalThis.VazadarCore = {
  setup() { sql.exec("CREATE TABLE t(x)"); index.exec("CREATE TABLE t(x)"); },
  count(db) { return (db === "index" ? index : sql).all("SELECT count(*) AS n FROM t")[0].n; },
  seen() { return seen; },
  caughtHostError() { try { sql.run("NOT SQL"); } catch (e) { seen = e.message; return "caught"; } },
  txCommit() {
    const o = { a: [1, { b: 2 }, undefined], u: undefined, d: new Date(5) };
    o.self = o;
    const r = sql.tx(() => { insert(1); return o; });
    return { copy: r !== o && r.a !== o.a && r.self === r, a: r.a, hasU: "u" in r, date: r.d instanceof Date && r.d.getTime() };
  },
  txUndefined() { return sql.tx(() => { insert(2); }) === undefined; },
  txCaughtInside() {
    try {
      sql.tx(() => { insert(3); try { sql.run("NOT SQL"); } catch (e) {} return 1; });
    } catch (e) { seen = e.message; }
    return "returned";
  },
  txNested() { try { sql.tx(() => { insert(4); return sql.tx(() => 1); }); } catch (e) { seen = e.message; } },
  txThrows() { sql.tx(() => { insert(5); throw new Error("inner"); }); },
  txNotAFunction() { return sql.tx(42); },
  txIndex() { return index.tx(() => index.run("INSERT INTO t VALUES (?)", [1]).changes); },
  txGetterThrows() { return sql.tx(() => ({ get bad() { throw new Error("getter"); } })); },
  symbolText() { sql.exec(Symbol("s")); return 1; },
};
)JS";

TEST_F(CoreRuntimeTest, AHostErrorFailsTheCallEvenWhenCaughtAndTransactionsRollBack) {
    auto runtime = start(sinkScript);
    ASSERT_TRUE(runtime);
    ASSERT_TRUE(runtime->callSynchronized("setup", "[]"));
    auto call = [&](const char* name, const char* arguments = "[]") { return outcome(runtime->callSynchronized(name, arguments)); };
    const std::string syntax = "sqlite 1: near \"NOT\": syntax error";

    EXPECT_EQ(call("caughtHostError"), "error: host error: " + syntax);
    EXPECT_EQ(call("seen"), R"("sqlite 1: near \"NOT\": syntax error")");  // the script saw it thrown; the next call runs

    EXPECT_EQ(call("txCommit"), R"({"copy":true,"a":[1,{"b":2},null],"hasU":false,"date":5})");
    EXPECT_EQ(call("txUndefined"), "true");
    EXPECT_EQ(call("count"), "2");

    EXPECT_EQ(call("txCaughtInside"), "error: host error: " + syntax);
    EXPECT_EQ(call("seen"), R"("transaction body threw")");
    EXPECT_EQ(call("txNested"), "error: host error: sqlite 1: cannot start a transaction within a transaction");
    EXPECT_EQ(call("seen"), R"("transaction body threw")");
    EXPECT_EQ(call("txThrows"), "error: javascript exception: Error: inner");
    EXPECT_EQ(call("txNotAFunction"), "error: host error: transaction body threw");
    EXPECT_EQ(call("txGetterThrows"), "error: javascript exception: Error: getter");
    EXPECT_EQ(call("count"), "2");  // every failed body rolled back

    EXPECT_EQ(call("txIndex"), "1");
    EXPECT_EQ(call("count", R"(["index"])"), "1");
    EXPECT_EQ(call("count"), "2");

    EXPECT_EQ(call("symbolText").rfind("error: javascript exception: TypeError", 0), 0u) << call("symbolText");
    EXPECT_EQ(call("count"), "2");
}

TEST_F(CoreRuntimeTest, ParametersBindByTheirScriptType) {
    auto runtime = start(R"JS(
      const sql = __VazadarHost.sql;
      const bind = (v) => sql.all("SELECT typeof(?1) AS t, ?1 AS v", [v])[0];
      globalThis.VazadarCore = {
        bind,
        bindUndefined() { return bind(undefined); },
        bindFunction() { return bind(() => 1); },
        bindSymbol() { return bind(Symbol("s")); },
        notAList() { return sql.run("SELECT 1", 5); },
        unbound() { return sql.all("SELECT ?1 AS v")[0]; },
        nullList() { return [sql.all("SELECT ?1 AS v", null)[0], sql.run("SELECT ?1", undefined)]; },
        tooFew() { return sql.all("SELECT ?, ?", [1]); },
        changes() { sql.exec("CREATE TABLE t(x)"); return sql.run("INSERT INTO t VALUES (?), (?)", ["a", 2]); },
      };)JS");
    ASSERT_TRUE(runtime);
    const std::vector<CallCase> cases{
        {"bind", "[1]", R"({"t":"real","v":1})"},
        {"bind", "[1.5]", R"({"t":"real","v":1.5})"},
        {"bind", "[true]", R"({"t":"integer","v":1})"},
        {"bind", "[false]", R"({"t":"integer","v":0})"},
        {"bind", R"(["x"])", R"({"t":"text","v":"x"})"},
        {"bind", "[null]", R"({"t":"null","v":null})"},
        {"bindUndefined", "[]", R"({"t":"null","v":null})"},
        {"bind", "[{}]", "error: host error: unsupported host parameter type: object"},
        {"bind", "[[1]]", "error: host error: unsupported host parameter type: array"},
        {"bindFunction", "[]", "error: host error: unsupported host parameter type: function"},
        {"bindSymbol", "[]", "error: host error: unsupported host parameter type: symbol"},
        {"notAList", "[]", "error: host error: unsupported host parameter type: number"},
        {"unbound", "[]", R"({"v":null})"},
        {"nullList", "[]", R"([{"v":null},{"changes":0}])"},
        {"tooFew", "[]", "error: host error: statement expects 2 parameters, got 1"},
        {"changes", "[]", R"({"changes":2})"},
    };
    expectCalls(*runtime, cases);
}

TEST_F(CoreRuntimeTest, CryptoAndClockMembers) {
    std::atomic<double> wall{1.7e12};
    std::atomic<double> mono{42.25};
    CoreRuntime::Options options;
    options.clocks = ClockHost([&] { return wall.load(); }, [&] { return mono.load(); });
    auto runtime = start(R"JS(
      const c = __VazadarHost.crypto;
      const K = "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=";
      const S = "kqAJqfDUyrhyDoILX2QlQKKye1QWUD+Ps3YiI+vbadoIWsHkPhWZbkWPNhPQ8R2MOHsurrQwKu6wDSkWErsMAA==";
      globalThis.VazadarCore = {
        digests() { return [c.sha256Hex("abc"), c.sha256HexB64("YWJj"), c.sha256HexB64("not base64"), c.sha256Hex("\u00e9") === c.sha256HexB64("w6k=")]; },
        signatures() { return [c.verifyEd25519(K, "cg==", S), c.verifyEd25519(K, "cw==", S), c.verifyEd25519(K, "cg==", "x"), c.verifyEd25519()]; },
        ids() { return [c.randomIdB64url(12).length, c.randomIdB64url(32).length, c.randomIdB64url(2.7).length, c.randomIdB64url(5000).length,
                        c.randomIdB64url(-5), c.randomIdB64url("x"), c.randomIdB64url(Infinity).length, /^[A-Za-z0-9_-]+$/.test(c.randomIdB64url(64))]; },
        clock() { return [__VazadarHost.clock.wallMs(), __VazadarHost.clock.monoMs()]; },
      };)JS",
                         std::move(options));
    ASSERT_TRUE(runtime);
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_EQ(outcome(runtime->callSynchronized("digests", "[]")), "[\"" + abc + "\",\"" + abc + "\",\"" + empty + "\",true]");
    EXPECT_EQ(outcome(runtime->callSynchronized("signatures", "[]")), "[true,false,false,false]");
    EXPECT_EQ(outcome(runtime->callSynchronized("ids", "[]")), R"([16,43,3,1366,"","",1366,true])");
    EXPECT_EQ(outcome(runtime->callSynchronized("clock", "[]")), "[1700000000000,42.25]");
    mono = 1042.5;
    EXPECT_EQ(outcome(runtime->callSynchronized("clock", "[]")), "[1700000000000,1042.5]");
}

constexpr const char* filesScript = R"JS(
const fs = __VazadarHost.fs;
globalThis.VazadarCore = {
  stat(p) { const s = fs.lstat(p); return s && [s.kind, s.size, typeof s.mtimeMs, typeof s.dev, typeof s.ino, s.dataless]; },
  real(p) { return fs.realpath(p); },
  read(p, o, m) { return fs.readTextRange(p, o, m); },
  readOdd(p) {
    return [fs.readTextRange(p, NaN, 1), fs.readTextRange(p, Infinity, 1), fs.readTextRange(p, 0, -1),
            fs.readTextRange(p, 2 ** 63, 1), fs.readTextRange(p, 0, 2 ** 63), fs.readTextRange(p, 1.9, 2.9)];
  },
  list(p) { return fs.listDir(p).map((e) => e.name + ":" + e.stat.kind).sort(); },
  free(p) { return fs.freeBytes(p) > 0; },
  walk(p) {
    const c = fs.listDirOpen(p);
    const names = [];
    for (;;) {
      const b = fs.listDirNext(c, 64);
      names.push(...b.entries.map((e) => e.name));
      if (b.done) break;
    }
    return { c, names: names.sort(), after: fs.listDirClose(c) };
  },
  oddBatches(p) {
    const c = fs.listDirOpen(p);
    const odd = [fs.listDirNext(c, 0), fs.listDirNext(c, 65), fs.listDirNext(c, 1.5), fs.listDirNext(-1, 1), fs.listDirNext(c, "x")];
    for (const bad of [-1, 1.5, NaN, Infinity, "x"]) fs.listDirClose(bad);
    const last = fs.listDirNext(c, 64);
    return { odd, stillOpen: last !== null && last.done };
  },
  nine(p) {
    const ids = [];
    for (let i = 0; i < 8; i++) ids.push(fs.listDirOpen(p));
    try { fs.listDirOpen(p); } finally { ids.forEach((id) => fs.listDirClose(id)); }
  },
  closedCursor() { return fs.listDirNext(1, 1); },
};
)JS";

TEST_F(CoreRuntimeTest, FileMembersCheckTheirNumbersAndReportFailures) {
    auto runtime = start(filesScript);
    ASSERT_TRUE(runtime);
    const fs::path tree = temp / "tree";
    testing::writeFile(tree / "hello.txt", "hello");
    fs::create_symlink("hello.txt", tree / "link");
    auto call = [&](const char* name, const std::string& path) {
        return outcome(runtime->callSynchronized(name, "[\"" + path + "\"]"));
    };
    const std::string hello = (tree / "hello.txt").string();

    EXPECT_EQ(call("stat", hello), R"(["file",5,"number","number","number",false])");
    EXPECT_EQ(call("stat", (tree / "link").string()), R"(["symlink",9,"number","number","number",false])");
    EXPECT_EQ(call("stat", (tree / "missing").string()), "null");
    EXPECT_EQ(call("real", (tree / "link").string()), "\"" + hello + "\"");
    EXPECT_EQ(call("real", (tree / "missing").string()), "null");
    EXPECT_EQ(outcome(runtime->callSynchronized("read", "[\"" + hello + "\", 1, 3]")), R"({"text":"ell","eof":false})");
    EXPECT_EQ(call("readOdd", hello), R"([{"error":"unreadable"},{"error":"unreadable"},{"error":"unreadable"},)"
                                      R"({"error":"unreadable"},{"error":"unreadable"},{"text":"el","eof":false}])");
    EXPECT_EQ(outcome(runtime->callSynchronized("read", "[\"" + hello + "\", 0, 10485761]")), R"({"error":"too_large"})");
    EXPECT_EQ(call("list", tree.string()), R"(["hello.txt:file","link:symlink"])");
    EXPECT_EQ(call("free", tree.string()), "true");
    EXPECT_EQ(call("free", (tree / "missing").string()), "error: host error: statfs " + (tree / "missing").string() + " failed (errno 2)");
    EXPECT_EQ(call("list", (tree / "link").string()), "error: host error: cannot list " + (tree / "link").string() + " (errno 20)");

    EXPECT_EQ(call("walk", tree.string()), R"({"c":1,"names":["hello.txt","link"]})");
    EXPECT_EQ(call("oddBatches", tree.string()), R"({"odd":[null,null,null,null,null],"stillOpen":true})");
    EXPECT_EQ(call("nine", tree.string()), "error: host error: cannot list " + tree.string() + " (errno 24)");
    EXPECT_EQ(outcome(runtime->callSynchronized("closedCursor", "[]")), "error: host error: cannot list directory cursor (errno 22)");
    // The eight were closed again: a full walk still opens.
    EXPECT_EQ(call("walk", tree.string()), R"({"c":11,"names":["hello.txt","link"]})");

    // A folder swapped for a link during the walk, through the host's hooks.
    fs::create_directory(tree / "sub");
    CoreRuntimeTestAccess::setFileHooks(*runtime, {.beforeOpenComponent = [&](const std::string& opened) {
        if (opened == (tree / "sub").string()) {
            fs::rename(tree, temp / "tree.old");
            fs::create_symlink("tree.old", tree);
        }
    }});
    EXPECT_EQ(call("list", (tree / "sub").string()), "error: host error: cannot list " + (tree / "sub").string() + " (errno 116)");
}

TEST_F(CoreRuntimeTest, DatalessFilesAreDescribedButNeverRead) {
    struct DatalessSource final : StatSourcing {
        StatOutcome lstat(const std::string&) override { return StatOutcome::of({.kind = FileKind::file, .size = 3, .flags = kDatalessFlag}); }
        StatOutcome stat(const std::string& path) override { return lstat(path); }
        PathOutcome realpath(const std::string& path) override { return PathOutcome::resolved(path); }
    };
    CoreRuntime::Options options;
    options.statSource = std::make_shared<DatalessSource>();
    auto runtime = start(filesScript, std::move(options));
    ASSERT_TRUE(runtime);
    testing::writeFile(temp / "cloud.txt", "abc");
    const std::string cloud = (temp / "cloud.txt").string();
    EXPECT_EQ(outcome(runtime->callSynchronized("stat", "[\"" + cloud + "\"]")), R"(["file",3,"number","number","number",true])");
    EXPECT_EQ(outcome(runtime->callSynchronized("read", "[\"" + cloud + "\", 0, 3]")), R"({"error":"unreadable"})");
}

}  // namespace
}  // namespace vazadar

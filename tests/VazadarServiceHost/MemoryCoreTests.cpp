// Shared Memory in the domain core: sources over temp file trees, paced index slices into the
// real memory-index.db, search outcomes, reads and their refusals, purge and export, and the
// MCP tools of the module "memory".
#include <sys/stat.h>

#include "tests/VazadarServiceHost/DomainCoreFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::DomainCoreTest;

class MemoryCoreTest : public DomainCoreTest {
protected:
    static std::string lines(const std::string& word, int count) {
        std::string out;
        for (int i = 1; i <= count; ++i) out += word + " line " + std::to_string(i) + "\n";
        return out;
    }
    // A tree with indexed files, excluded names, a link, a non-UTF-8 file and one too large.
    fs::path tree() {
        const fs::path root = temp / "tree";
        fs::create_directories(root / "sub");
        fs::create_directories(root / ".git");
        fs::create_directories(root / "node_modules");
        testing::writeFile(root / "a.txt", lines("alpha beta", 100));
        testing::writeFile(root / "b.md", "# Notes\ngamma delta \xC3\xA9t\xC3\xA9\n");
        testing::writeFile(root / "sub" / "c.txt", "epsilon\n");
        testing::writeFile(root / ".git" / "config", "alpha\n");
        testing::writeFile(root / "node_modules" / "x.js", "alpha\n");
        testing::writeFile(root / "secret.pem", "alpha\n");
        testing::writeFile(root / "bin.dat", std::string("alpha\xFF\xFE", 7));
        testing::writeFile(root / "big.txt", std::string(10 * 1024 * 1024 + 1, 'a'));
        fs::create_symlink(root / "a.txt", root / "link.txt");
        return root;
    }
    std::string addSource(const fs::path& root) {
        JSONValue added = result("memory.add_source", R"({"root":")" + root.string() + R"(","parser":"text","retention_mode":"live"})");
        return textAt(added, {"source", "source_id"});
    }
    // Ticks until the indexer has nothing left; the number of ticks.
    int indexAll(double workMs = 20) {
        for (int ticks = 1; ticks < 10000; ++ticks) {
            auto answer = runtime->callSynchronized("service.indexTick", "[" + std::to_string(workMs) + "]");
            EXPECT_TRUE(answer);
            if (!answer || *answer == R"({"more":false})") return ticks;
        }
        ADD_FAILURE() << "indexing never ended";
        return 0;
    }
    JSONValue search(const std::string& query, const std::string& mode = "include") {
        return result("memory.search", R"({"query":")" + query + R"(","transcript_mode":")" + mode + R"("})");
    }
    JSONValue source(const std::string& id) {
        const JSONValue overview = result("memory.overview");
        for (const auto& s : *overview.member("sources")->arrayValue())
            if (textAt(s, {"source_id"}) == id) return s;
        return JSONValue();
    }
};

TEST_F(MemoryCoreTest, IndexesSearchesReadsAndPurges) {
    const fs::path root = tree();
    fs::create_directories(home() / ".local" / "share" / "Vazadar" / "services" / "inside");
    EXPECT_EQ(failure("memory.add_source", R"({"root":")" + (home() / ".local/share/Vazadar/services/inside").string() +
                                               R"(","parser":"text","retention_mode":"live"})"),
              "-32000 FORBIDDEN");
    EXPECT_EQ(failure("memory.add_source", R"({"root":")" + (root / "a.txt").string() + R"(","parser":"text","retention_mode":"live"})"),
              "-32602 INVALID_ARGUMENT");
    const std::string id = addSource(root);
    EXPECT_EQ(textAt(source(id), {"kind"}), "folder");
    EXPECT_NE(textAt(source(id), {"project_id"}).find("prj_"), std::string::npos);
    EXPECT_EQ(textAt(result("memory.overview"), {"indexing_pending"}), "1");
    indexAll();
    JSONValue indexed = source(id);
    EXPECT_EQ(textAt(indexed, {"docs"}), "3");
    EXPECT_EQ(textAt(indexed, {"skipped"}), "2");
    EXPECT_EQ(textAt(indexed, {"state", "status"}), "active");
    JSONValue overview = result("memory.overview");
    EXPECT_EQ(textAt(overview, {"index", "build_state"}), "published");
    EXPECT_EQ(textAt(overview, {"indexing_pending"}), "0");

    struct Case {
        std::string query;
        std::string outcome;
        bool relaxed;
        size_t hits;
    };
    const std::vector<Case> cases{
        {"alpha", "ok", false, 3},
        {"alpha zzzz", "ok", true, 3},
        {"ETE", "ok", false, 1},
        {"secret", "excluded", false, 0},
        {"nothing_here", "no_matches", false, 0},
        // Query text is never FTS syntax: every word must match, then any.
        {R"(alpha OR \"NEAR(x*)\" -beta)", "ok", true, 3},
    };
    for (const auto& c : cases) {
        JSONValue found = search(c.query);
        EXPECT_EQ(textAt(found, {"outcome"}), c.outcome) << c.query;
        EXPECT_EQ(found.member("relaxed")->boolValue(), c.relaxed) << c.query;
        EXPECT_EQ(found.member("hits")->arrayValue()->size(), c.hits) << c.query;
    }
    JSONValue hit = search("alpha").member("hits")->arrayValue()->front();
    EXPECT_EQ(textAt(hit, {"location", "path"}), (root / "a.txt").string());
    EXPECT_EQ(textAt(hit, {"location", "line_start"}), "1");
    EXPECT_EQ(textAt(hit, {"location", "line_end"}), "40");
    EXPECT_EQ(textAt(hit, {"location", "line_basis"}), "original");
    const std::string reference = textAt(hit, {"reference"});
    JSONValue read = result("memory.read", R"({"reference":")" + reference + R"("})");
    EXPECT_TRUE(textAt(read, {"text"}).starts_with("alpha beta line 1\n")) << textAt(read, {"text"});
    EXPECT_EQ(textAt(read, {"content_hash"}), textAt(hit, {"content_hash"}));

    // A changed file gives a new generation; the old reference is stale.
    testing::writeFile(root / "a.txt", lines("alpha changed", 10));
    result("memory.rescan_source", R"({"source_id":")" + id + R"("})");
    indexAll();
    EXPECT_EQ(failure("memory.read", R"({"reference":")" + reference + R"("})"), "-32000 STALE_REFERENCE");
    EXPECT_EQ(failure("memory.read", R"({"reference":"mref_unknown"})"), "-32000 NOT_FOUND_OR_NOT_VISIBLE");
    const std::string fresh = textAt(search("changed").member("hits")->arrayValue()->front(), {"reference"});
    // A source that cannot be read now refuses reads.
    fs::rename(root, temp / "moved");
    EXPECT_EQ(failure("memory.read", R"({"reference":")" + fresh + R"("})"), "-32000 SOURCE_UNAVAILABLE");
    EXPECT_EQ(textAt(source(id), {"state", "reason"}), "offline");
    EXPECT_EQ(textAt(search("changed"), {"outcome"}), "unavailable");
    fs::rename(temp / "moved", root);

    JSONValue exported = result("memory.export", R"({"source_ids":[")" + id + R"("]})");
    EXPECT_EQ(textAt(exported, {"counts", "documents"}), "3");
    EXPECT_EQ(textAt(exported, {"sha256"}).size(), 64u);
    EXPECT_EQ(names(*exported.member("files"), "name"), (std::vector<std::string>{"sources.jsonl", "documents.jsonl", "chunks.jsonl"}));

    // Disconnected: hidden from search and reads; purged: index data gone, originals kept.
    EXPECT_EQ(failure("memory.purge_source", R"({"source_id":")" + id + R"("})"), "-32000 CONFLICT");
    result("memory.disconnect_source", R"({"source_id":")" + id + R"("})");
    EXPECT_EQ(search("changed").member("hits")->arrayValue()->size(), 0u);
    EXPECT_EQ(failure("memory.read", R"({"reference":")" + fresh + R"("})"), "-32000 NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(source(id).member("tombstone")->objectValue() != nullptr, true);
    JSONValue purged = result("memory.purge_source", R"({"source_id":")" + id + R"("})");
    EXPECT_EQ(textAt(purged, {"state"}), "complete");
    EXPECT_EQ(textAt(purged, {"removed_docs"}), "3");
    EXPECT_EQ(textAt(purged, {"originals"}), "untouched");
    EXPECT_TRUE(fs::exists(root / "a.txt"));
    EXPECT_EQ(textAt(source(id), {"state", "status"}), "purged");
}

TEST_F(MemoryCoreTest, TicksStayWithinTheirBudgetAndPublishOnlyWholeBuilds) {
    const fs::path root = temp / "many";
    fs::create_directories(root);
    for (int i = 0; i < 150; ++i) testing::writeFile(root / ("f" + std::to_string(i) + ".txt"), "word" + std::to_string(i) + " common\n");
    // Every reading of the monotonic clock moves it by one millisecond.
    double mono = 0;
    monoClock = [&] { return mono += 1; };
    const std::string id = addSource(root);
    auto first = runtime->callSynchronized("service.indexTick", "[20.0]");
    EXPECT_EQ(*first, R"({"more":true})");
    EXPECT_EQ(textAt(result("memory.overview"), {"index", "build_state"}), "building");
    EXPECT_EQ(search("common").member("hits")->arrayValue()->size(), 0u);
    EXPECT_GT(indexAll(), 3);
    EXPECT_EQ(textAt(source(id), {"docs"}), "150");
    EXPECT_EQ(search("common", "include").member("hits")->arrayValue()->size(), 20u);

    // A source disconnected in the middle of a build ends it cleanly; the last build stays.
    result("memory.rescan_source", R"({"source_id":")" + id + R"("})");
    runtime->callSynchronized("service.indexTick", "[20.0]");
    result("memory.disconnect_source", R"({"source_id":")" + id + R"("})");
    EXPECT_EQ(*runtime->callSynchronized("service.indexTick", "[20.0]"), R"({"more":false})");
    // Turning the feature off pauses indexing.
    const std::string other = addSource(tree());
    result("features.set_enabled", R"({"feature_key":"shared_memory","enabled":false})");
    EXPECT_EQ(*runtime->callSynchronized("service.indexTick", "[20.0]"), R"({"more":false})");
    EXPECT_EQ(textAt(source(other), {"docs"}), "0");
    EXPECT_EQ(textAt(result("ui.features").member("features")->arrayValue()->front(), {"accepted_work", "indexing"}), "1");
}

TEST_F(MemoryCoreTest, RootStatesAndTranscripts) {
    const fs::path root = tree();
    const std::string id = addSource(root);
    indexAll();
    fs::rename(root, temp / "old");
    fs::create_directories(root);
    EXPECT_EQ(textAt(source(id), {"state", "status"}), "disconnected");
    EXPECT_EQ(textAt(source(id), {"state", "detail"}), "root_replaced");
    fs::remove_all(root);
    EXPECT_EQ(textAt(source(id), {"state", "status"}), "unavailable");
    EXPECT_EQ(textAt(source(id), {"state", "reason"}), "offline");

    const fs::path transcripts = home() / ".claude" / "projects" / "p";
    fs::create_directories(transcripts);
    testing::writeFile(transcripts / "s.jsonl",
                       R"({"type":"user","message":{"role":"user","content":"where is the zebra config"}})" "\n"
                       R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"the zebra lives in stripes.toml"},{"type":"tool_use","name":"x"}]}})" "\n"
                       R"({"type":"summary","summary":"zebra summary not indexed"})" "\n");
    const std::string claude = addSource(home() / ".claude" / "projects");
    EXPECT_EQ(textAt(source(claude), {"kind"}), "claude_code_transcripts");
    indexAll();
    JSONValue only = search("zebra", "only");
    ASSERT_EQ(only.member("hits")->arrayValue()->size(), 1u);
    const JSONValue& hit = only.member("hits")->arrayValue()->front();
    EXPECT_EQ(textAt(hit, {"location", "line_basis"}), "normalized");
    EXPECT_EQ(textAt(hit, {"excerpt"}), "user: where is the zebra config\nassistant: the zebra lives in stripes.toml");
    EXPECT_EQ(search("zebra", "exclude").member("hits")->arrayValue()->size(), 0u);
    EXPECT_EQ(search("summary", "only").member("hits")->arrayValue()->size(), 0u);
    // Codex rollouts: the messages' text parts.
    const fs::path rollouts = home() / ".codex" / "sessions" / "2026";
    fs::create_directories(rollouts);
    testing::writeFile(rollouts / "r.jsonl",
                       R"({"type":"session_meta","payload":{"id":"x","instructions":"giraffe rules"}})" "\n"
                       R"({"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"the giraffe answer"}]}})" "\n");
    const std::string codex = addSource(home() / ".codex" / "sessions");
    EXPECT_EQ(textAt(source(codex), {"kind"}), "codex_transcripts");
    indexAll();
    JSONValue giraffe = search("giraffe", "only");
    ASSERT_EQ(giraffe.member("hits")->arrayValue()->size(), 1u);
    EXPECT_EQ(textAt(giraffe.member("hits")->arrayValue()->front(), {"excerpt"}), "assistant: the giraffe answer");
    // A project filter keeps to the sources of that project.
    const std::string project = textAt(source(claude), {"project_id"});
    EXPECT_EQ(result("memory.search", R"({"query":"zebra","transcript_mode":"include","project_id":")" + project + R"("})")
                  .member("hits")->arrayValue()->size(), 1u);
    EXPECT_EQ(result("memory.search", R"({"query":"zebra","transcript_mode":"include","project_id":"prj_other"})")
                  .member("hits")->arrayValue()->size(), 0u);
}

TEST_F(MemoryCoreTest, TheToolsOfSharedMemory) {
    addSource(tree());
    indexAll();
    const AuthenticatedPeer agent = mcp("memory", "m1");
    const AuthenticatedPeer other = mcp("memory", "m2");
    JSONValue found = tool(agent, "kb_search", R"({"query":"alpha","limit":2})");
    EXPECT_EQ(found.member("hits")->arrayValue()->size(), 2u);
    EXPECT_EQ(textAt(found, {"next_cursor"}), "c2");
    EXPECT_EQ(tool(agent, "kb_search", R"({"query":"alpha","limit":2,"cursor":"c2"})").member("hits")->arrayValue()->size(), 1u);
    EXPECT_EQ(toolFailure(agent, "kb_search", R"({"query":"alpha","limit":51})"), "INVALID_ARGUMENT");
    const std::string ref = textAt(found.member("hits")->arrayValue()->front(), {"reference"});
    JSONValue read = tool(agent, "kb_read", R"({"ref":")" + ref + R"(","start":0,"end":10})");
    EXPECT_EQ(textAt(read, {"text"}), "alpha beta");
    EXPECT_EQ(textAt(read, {"citation", "line_start"}), "1");
    EXPECT_EQ(toolFailure(other, "kb_read", R"({"ref":")" + ref + R"("})"), "NOT_FOUND_OR_NOT_VISIBLE");
    JSONValue context = tool(agent, "kb_context", R"({"refs":[")" + ref + R"(",")" + ref + R"("],"budget_tokens":1000})");
    EXPECT_EQ(context.member("excerpts")->arrayValue()->size(), 1u);
    JSONValue small = tool(agent, "kb_context", R"({"query":"alpha","budget_tokens":10})");
    EXPECT_EQ(small.member("excerpts")->arrayValue()->size(), 0u);
    EXPECT_EQ(tool(agent, "kb_sources").member("sources")->arrayValue()->size(), 1u);
    EXPECT_EQ(textAt(tool(agent, "kb_stats"), {"documents"}), "3");

    const std::string proposal = R"({"idempotency_key":"k1","title":"Alpha","summary":"About alpha.","citation_ids":[")" + ref + R"("]})";
    JSONValue proposed = tool(agent, "kb_propose", proposal);
    EXPECT_EQ(textAt(tool(agent, "kb_propose", proposal), {"draft_id"}), textAt(proposed, {"draft_id"}));
    EXPECT_EQ(toolFailure(other, "kb_propose", proposal), "NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(toolFailure(agent, "kb_propose", R"({"idempotency_key":"k2","title":")" + std::string(201, 't') + R"(","summary":"s"})"),
              "INVALID_ARGUMENT");
    JSONValue panel = result("ui.attention");
    ASSERT_EQ(panel.member("entries")->arrayValue()->size(), 1u);
    EXPECT_EQ(textAt(panel.member("entries")->arrayValue()->front(), {"request", "kind"}), "notification");
}

}  // namespace
}  // namespace vazadar

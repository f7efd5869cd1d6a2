#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VazadarSessions/Sources/KimiCode/KimiCodeStore.hpp"
#include "tests/VazadarSessions/Sources/KimiCode/KimiCodeHome.hpp"

namespace vazadar {
namespace {

using testing::KimiCodeHome;
using testing::TempFolder;
using testing::writeFile;
namespace fs = std::filesystem;

KimiCodeStore storeOf(const KimiCodeHome& home) {
    return KimiCodeStore(home.root(), std::make_shared<KimiCodeStore::Cache>());
}

TEST(KimiCodeStore, ReadsIndexedSessionsWithTheirWireLogs) {
    KimiCodeHome home;
    home.writeIndex(home.indexLine("s1") + "\n" + home.indexLine("s2", "/") + R"({"sessionId":"s3")");
    home.writeState("s1", 5000, R"(,"title":"Fix the build","lastTurnReason":"DONE")");
    home.writeState("s2", 3000);
    writeFile(home.wire("s1"), KimiCodeHome::event(R"({"type":"agent.turn.started"})", 4000) +
                                   KimiCodeHome::event(R"({"type":"content.part","part":{"type":"text","text":"ok"}})", 6000));
    auto store = storeOf(home);
    auto loaded = store.loadSessions();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->sessions.size(), 2u);
    const auto& s1 = loaded->sessions[0];
    EXPECT_EQ(s1.id, "s1");
    EXPECT_EQ(s1.title, "Fix the build");
    EXPECT_EQ(s1.kimiTitle, "Fix the build");
    EXPECT_EQ(s1.cwd, "/work/app");
    EXPECT_EQ(s1.response.activity, SessionActivity::streaming);
    EXPECT_EQ(s1.response.messageText, "ok");
    EXPECT_EQ(s1.updatedAt, Date::fromUnix(6));
    EXPECT_TRUE(s1.wireWrittenAt.has_value());
    const auto& s2 = loaded->sessions[1];
    EXPECT_EQ(s2.title, "Untitled session");
    EXPECT_EQ(s2.response.activity, SessionActivity::starting);
    EXPECT_TRUE(loaded->unreadable.empty());

    // Unchanged files are neither read nor folded again.
    auto before = store.cache()->counts();
    ASSERT_TRUE(store.loadSessions().has_value());
    auto after = store.cache()->counts();
    EXPECT_EQ(after.decodes, before.decodes);
    EXPECT_EQ(after.stateParses, before.stateParses);
    EXPECT_EQ(after.indexParses, before.indexParses);
    EXPECT_EQ(after.sessionHits, before.sessionHits + 2);
}

TEST(KimiCodeStore, TurnReasonFillsAStartingResponse) {
    struct Case {
        std::string reason;
        SessionActivity activity;
    };
    const Case cases[] = {{"done", SessionActivity::idle}, {"FAILED", SessionActivity::error},
                          {"interrupted", SessionActivity::idle}, {"weird", SessionActivity::starting}};
    for (const auto& c : cases) {
        KimiCodeHome home;
        home.writeIndex(home.indexLine("s1"));
        home.writeState("s1", 2000, R"(,"lastTurnReason":")" + c.reason + "\"");
        auto loaded = storeOf(home).loadSessions();
        ASSERT_TRUE(loaded && loaded->sessions.size() == 1) << c.reason;
        EXPECT_EQ(loaded->sessions[0].response.activity, c.activity) << c.reason;
        EXPECT_EQ(loaded->sessions[0].lastTurnReason, c.reason);
    }
}

TEST(KimiCodeStore, ABadIndexLineMakesTheWholeReadFail) {
    KimiCodeHome probe;
    const std::string sessions = probe.root().string() + "/sessions/";
    const std::string cases[] = {
        "{oops\n",
        "[1]\n",
        R"({"sessionDir":")" + sessions + R"(s1","workDir":"/w"})" "\n",
        R"({"sessionId":"s1","sessionDir":")" + sessions + R"(s2","workDir":"/w"})" "\n",
        R"({"sessionId":"s1","sessionDir":"/elsewhere/s1","workDir":"/w"})" "\n",
        R"({"sessionId":"s1","sessionDir":")" + sessions + R"(s1","workDir":"rel"})" "\n",
        R"({"sessionId":"s1","sessionDir":")" + sessions + R"(s1","workDir":"/w"})" "\n" +
            R"({"sessionId":"s1","sessionDir":")" + sessions + R"(s1","workDir":"/w"})" "\n",
        std::string(70000, ' ') + "\n",
    };
    for (const auto& lines : cases) {
        KimiCodeHome home;
        std::string text = lines;
        for (size_t at; (at = text.find(probe.root().string())) != std::string::npos;)
            text.replace(at, probe.root().string().size(), home.root().string());
        home.writeIndex(text);
        EXPECT_FALSE(storeOf(home).loadSessions().has_value()) << lines.substr(0, 80);
    }
    KimiCodeHome nested;
    nested.writeIndex(R"({"sessionId":"s1","sessionDir":")" + nested.root().string() +
                      R"(/sessions/abc/s1","workDir":"/w"})" "\n");
    writeFile(nested.root() / "sessions" / "abc" / "s1" / "state.json", R"({"id":"s1","createdAt":1,"updatedAt":2})");
    auto loaded = storeOf(nested).loadSessions();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->sessions.size(), 1u);
}

TEST(KimiCodeStore, HomeFolderChecks) {
    KimiCodeHome missing;
    auto none = KimiCodeStore(missing.root() / "absent", nullptr).loadSessions();
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->sessions.empty());

    KimiCodeHome real;
    real.writeIndex(real.indexLine("s1"));
    real.writeState("s1", 2000);
    TempFolder links("kimilink");
    fs::create_symlink(real.root(), links / "home");
    EXPECT_FALSE(KimiCodeStore(links / "home", nullptr).loadSessions().has_value());

    KimiCodeHome linkedIndex;
    writeFile(linkedIndex.root() / "real.jsonl", linkedIndex.indexLine("s1"));
    fs::create_symlink(linkedIndex.root() / "real.jsonl", linkedIndex.root() / "session_index.jsonl");
    EXPECT_FALSE(storeOf(linkedIndex).loadSessions().has_value());

    KimiCodeHome tooLarge;
    tooLarge.writeIndex(std::string(KimiCodeStore::indexLimit + 1, '\n'));
    EXPECT_FALSE(storeOf(tooLarge).loadSessions().has_value());
    KimiCodeHome atLimit;
    atLimit.writeIndex(std::string(KimiCodeStore::indexLimit, '\n'));
    auto blank = storeOf(atLimit).loadSessions();
    ASSERT_TRUE(blank.has_value());
    EXPECT_TRUE(blank->sessions.empty());
}

TEST(KimiCodeStore, ScansSessionFoldersWithoutAnIndex) {
    KimiCodeHome home;
    home.writeState("s1", 2000);
    home.writeState("-bad", 2000);
    home.writeState(".hidden", 2000);
    fs::create_directories(home.sessionDir("nostate"));
    writeFile(home.root() / "session_index.jsonl", "");
    auto loaded = storeOf(home).loadSessions();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->sessions.size(), 1u);
    EXPECT_EQ(loaded->sessions[0].id, "s1");
    EXPECT_EQ(loaded->sessions[0].title, "Untitled session");
}

TEST(KimiCodeStore, UnreadableSessionsAreReportedAndOthersKept) {
    struct Case {
        std::string name;
        std::function<void(const KimiCodeHome&)> spoil;
    };
    const Case cases[] = {
        {"id differs", [](const KimiCodeHome& h) { writeFile(h.sessionDir("s2") / "state.json", R"({"id":"x","createdAt":1,"updatedAt":2})"); }},
        {"not json", [](const KimiCodeHome& h) { writeFile(h.sessionDir("s2") / "state.json", "{oops"); }},
        {"relative cwd", [](const KimiCodeHome& h) { writeFile(h.sessionDir("s2") / "state.json", R"({"id":"s2","cwd":"rel"})"); }},
        {"state too large", [](const KimiCodeHome& h) { writeFile(h.sessionDir("s2") / "state.json", R"({"id":"s2","createdAt":1,"updatedAt":2,"pad":")" + std::string(65536, 'x') + "\"}"); }},
        {"wire is a link", [](const KimiCodeHome& h) {
             writeFile(h.root() / "elsewhere.jsonl", "");
             fs::create_directories(h.wire("s2").parent_path());
             fs::create_symlink(h.root() / "elsewhere.jsonl", h.wire("s2"));
         }},
        {"agents folder is a link", [](const KimiCodeHome& h) {
             fs::create_directories(h.root() / "other" / "main");
             fs::create_symlink(h.root() / "other", h.sessionDir("s2") / "agents");
         }},
    };
    for (const auto& c : cases) {
        KimiCodeHome home;
        home.writeIndex(home.indexLine("s1") + home.indexLine("s2"));
        home.writeState("s1", 2000);
        home.writeState("s2", 2000);
        c.spoil(home);
        auto loaded = storeOf(home).loadSessions();
        ASSERT_TRUE(loaded.has_value()) << c.name;
        ASSERT_EQ(loaded->sessions.size(), 1u) << c.name;
        EXPECT_EQ(loaded->sessions[0].id, "s1");
        EXPECT_EQ(loaded->unreadable, std::set<std::string>{"s2"}) << c.name;
    }
}

TEST(KimiCodeStore, FailuresAreLoggedOncePerKey) {
    KimiCodeHome home;
    home.writeIndex(home.indexLine("s1"));
    writeFile(home.sessionDir("s1") / "state.json", R"({"id":"other","createdAt":1,"updatedAt":2})");
    auto store = storeOf(home);
    store.loadSessions();
    store.loadSessions();
    EXPECT_EQ(store.cache()->counts().skipLogs, 1);
    writeFile(home.sessionDir("s1") / "state.json", R"({"id":"another","createdAt":1,"updatedAt":2})");
    store.loadSessions();
    EXPECT_EQ(store.cache()->counts().skipLogs, 2);
}

TEST(KimiCodeStore, LongWireLogsAreReadFromALineBoundaryOfTheirTail) {
    KimiCodeHome home;
    home.writeIndex(home.indexLine("s1"));
    home.writeState("s1", 2000);
    // A broken first line that only the tail read leaves out.
    std::string head = "{broken\n";
    std::string filler;
    std::string line = KimiCodeHome::event(R"({"type":"step.end"})", 3000);
    while (filler.size() < KimiCodeStore::wireLimit) filler += line;
    writeFile(home.wire("s1"), head + filler + KimiCodeHome::event(R"({"type":"agent.turn.started"})", 4000));
    auto loaded = storeOf(home).loadSessions();
    ASSERT_TRUE(loaded && loaded->sessions.size() == 1);
    EXPECT_EQ(loaded->sessions[0].response.activity, SessionActivity::thinking);
    EXPECT_TRUE(loaded->sessions[0].response.turnOpen);
}

}  // namespace
}  // namespace vazadar

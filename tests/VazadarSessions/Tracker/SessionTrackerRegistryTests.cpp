#include <unistd.h>

#include <atomic>
#include <set>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

namespace fs = std::filesystem;

// Which process ids are alive and when each started, as the tracker's environment sees them.
struct ProcessTable {
    std::mutex mutex;
    std::set<int32_t> alive;
    std::map<int32_t, Date> starts;

    bool isAlive(int32_t pid) {
        std::lock_guard lock(mutex);
        return alive.contains(pid);
    }
    std::optional<Date> start(int32_t pid) {
        std::lock_guard lock(mutex);
        auto found = starts.find(pid);
        if (found == starts.end()) return std::nullopt;
        return found->second;
    }
    void set(int32_t pid, bool isAlive, std::optional<Date> startedAt = std::nullopt) {
        std::lock_guard lock(mutex);
        if (isAlive) alive.insert(pid);
        else alive.erase(pid);
        if (startedAt) starts[pid] = *startedAt;
        else starts.erase(pid);
    }
};

RegistryRow row(const std::string& sessionID, std::optional<int32_t> pid, std::optional<std::string> status = "idle",
                std::optional<Date> statusUpdatedAt = std::nullopt, std::optional<Date> startedAt = std::nullopt) {
    RegistryRow r;
    r.sessionID = sessionID;
    r.pid = pid;
    r.status = std::move(status);
    r.statusUpdatedAt = statusUpdatedAt;
    r.startedAt = startedAt;
    return r;
}

RegistryScan scanOf(std::map<std::string, RegistryRow> rows, std::set<std::string> unreadable = {}) {
    RegistryScan scan;
    scan.rows = std::move(rows);
    scan.unreadable = std::move(unreadable);
    return scan;
}

SessionKey claudeKey(const std::string& id) { return SessionKey{AgentKind::claudeCode, "local", id}; }

// The merges are fed directly on the state queue; the real watcher runs on a folder that does
// not exist, and every timer is far away, so nothing else changes the records meanwhile.
class RegistryMerge : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.registryDirectory = home.path() / "no-registry";
        env.tickInterval = 3600;
        env.rescanInterval = 3600;
        env.desktopScanInterval = 3600;
        env.isAlive = [this](int32_t pid) { return processes.isAlive(pid); };
        env.processStart = [this](int32_t pid) { return processes.start(pid); };
        env.uptime = [this] { return uptime.load(); };
        adjust(env);
        make(env);
        ASSERT_TRUE(tracker->start(configuration()));
        generation = SessionTrackerTestAccess::generation(*tracker);
    }
    virtual void adjust(SessionTrackerEnvironment&) {}

    void apply(const RegistryScan& scan) {
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyRegistryScan(t, scan, generation); });
    }
    void reconcile(const AgentsReconciler::Result& result) {
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyReconcilerResult(t, result, generation); });
    }
    std::optional<SessionRecord> record(const std::string& id) {
        std::optional<SessionRecord> found;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
            if (auto it = SessionTrackerTestAccess::records(t).find(claudeKey(id)); it != SessionTrackerTestAccess::records(t).end()) found = it->second;
        });
        return found;
    }
    std::optional<SessionTracker::Tombstone> tombstone(const std::string& id) {
        std::optional<SessionTracker::Tombstone> found;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
            if (auto it = SessionTrackerTestAccess::tombstones(t).find(claudeKey(id)); it != SessionTrackerTestAccess::tombstones(t).end()) found = it->second;
        });
        return found;
    }
    // Registers a session with the given pid and lets the registry forget it again.
    void endThroughRegistry(const std::string& id, std::optional<int32_t> pid) {
        if (pid) processes.set(*pid, true);
        apply(scanOf({{"end.json", row(id, pid)}}));
        ASSERT_TRUE(record(id));
        apply(scanOf({}));
        ASSERT_FALSE(record(id));
        ASSERT_TRUE(tombstone(id));
    }

    ProcessTable processes;
    std::atomic<double> uptime{100.0};
    int64_t generation = 0;
};

TEST_F(RegistryMerge, DuplicateSessionIDsKeepTheNewerStatusTime) {
    Date t = clock.now();
    struct Case {
        const char* name;
        std::optional<Date> first, second;  // status times of 1.json (pid 101) and 2.json (pid 102)
        int32_t winner;
    };
    std::vector<Case> cases = {
        {"newer second", t, t.addingTimeInterval(5), 102},
        {"newer first", t.addingTimeInterval(5), t, 101},
        {"absent counts as distant past", std::nullopt, t, 102},
        {"tie keeps the first", t, t, 101},
    };
    processes.set(101, true);
    processes.set(102, true);
    int n = 0;
    for (const auto& c : cases) {
        std::string id = "dup" + std::to_string(n++);
        apply(scanOf({{"1.json", row(id, 101, "busy", c.first)}, {"2.json", row(id, 102, "idle", c.second)}}));
        auto r = record(id);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->pid, c.winner) << c.name;
        EXPECT_EQ(r->registryStatus, c.winner == 101 ? "busy" : "idle") << c.name;
        EXPECT_TRUE(r->inRegistry) << c.name;
    }
}

TEST_F(RegistryMerge, LivenessOfRows) {
    Date started = clock.now().addingTimeInterval(-60);
    struct Case {
        const char* name;
        std::optional<int32_t> pid;
        bool alive;
        std::optional<double> processStartedAfterRow;  // seconds after the row's startedAt
        bool accepted;
    };
    std::vector<Case> cases = {
        {"started 5.0 s later", 201, true, 5.0, true},
        {"started 5.1 s later", 202, true, 5.1, false},
        {"started before the row", 203, true, -30.0, true},
        {"process start unknown", 204, true, std::nullopt, true},
        {"dead process", 205, false, std::nullopt, false},
        {"no pid", std::nullopt, false, std::nullopt, true},
    };
    std::map<std::string, RegistryRow> files;
    int n = 0;
    for (const auto& c : cases) {
        std::string id = "live" + std::to_string(n++);
        if (c.pid)
            processes.set(*c.pid, c.alive,
                          c.processStartedAfterRow ? std::optional<Date>(started.addingTimeInterval(*c.processStartedAfterRow))
                                                   : std::nullopt);
        RegistryRow r = row(id, c.pid, "idle", std::nullopt, started);
        files[id + ".json"] = r;
        apply(scanOf(files));
        EXPECT_EQ(record(id).has_value(), c.accepted) << c.name << " (registry)";
        // The reconciler applies the same rule.
        std::string viaReconciler = id + "-r";
        r.sessionID = viaReconciler;
        reconcile(std::vector<RegistryRow>{r});
        EXPECT_EQ(record(viaReconciler).has_value(), c.accepted) << c.name << " (reconciler)";
    }

    // A session whose process dies is ended on the next scan although its file is still there.
    processes.set(201, false);
    apply(scanOf(files));
    EXPECT_FALSE(record("live0"));
    EXPECT_TRUE(record("live5"));  // the row without pid stays
}

TEST_F(RegistryMerge, TombstonesReviveOnlyUnderANewKnownPid) {
    struct Case {
        const char* name;
        std::optional<int32_t> endedPid;
        std::optional<int32_t> rowPid;
        bool revived;
    };
    std::vector<Case> cases = {
        {"same pid stays ended", 301, 301, false},
        {"different pid revives", 302, 312, true},
        {"row without pid stays ended", 303, std::nullopt, false},
        {"tombstone without pid stays ended", std::nullopt, 314, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string id = "tomb" + std::to_string(n++);
        endThroughRegistry(id, c.endedPid);
        EXPECT_EQ(tombstone(id)->pid, c.endedPid) << c.name;
        if (c.rowPid) processes.set(*c.rowPid, true);
        apply(scanOf({{"again.json", row(id, c.rowPid)}}));
        EXPECT_EQ(record(id).has_value(), c.revived) << c.name;
        EXPECT_EQ(tombstone(id).has_value(), !c.revived) << c.name;
        if (c.revived) {
            EXPECT_EQ(record(id)->pid, c.rowPid) << c.name;
        }
        apply(scanOf({}));
    }

    // The reconciler honours the same tombstones.
    endThroughRegistry("tomb-r", 320);
    reconcile(std::vector<RegistryRow>{row("tomb-r", 320)});
    EXPECT_FALSE(record("tomb-r"));
    processes.set(321, true);
    reconcile(std::vector<RegistryRow>{row("tomb-r", 321)});
    EXPECT_TRUE(record("tomb-r"));
    EXPECT_FALSE(tombstone("tomb-r"));
}

TEST_F(RegistryMerge, RegistryAndReconcilerHoldARecordTogether) {
    processes.set(401, true);
    processes.set(402, true);
    apply(scanOf({{"401.json", row("both", 401, "idle")}}));
    reconcile(std::vector<RegistryRow>{row("both", 401, "busy"), row("cli-only", 402, "busy")});
    auto both = record("both");
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->inRegistry);
    EXPECT_TRUE(both->inReconciler);
    EXPECT_EQ(both->registryStatus, "idle");  // the registry's status wins over the reconciler's
    auto cliOnly = record("cli-only");
    ASSERT_TRUE(cliOnly);
    EXPECT_FALSE(cliOnly->inRegistry);
    EXPECT_EQ(cliOnly->registryStatus, "busy");

    // The reconciler forgets both: the registry keeps its record, the other one ends.
    reconcile(std::vector<RegistryRow>{});
    both = record("both");
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->inRegistry);
    EXPECT_FALSE(both->inReconciler);
    EXPECT_FALSE(record("cli-only"));
    EXPECT_TRUE(tombstone("cli-only"));

    // Forgotten by the registry too, it ends.
    apply(scanOf({}));
    EXPECT_FALSE(record("both"));
    EXPECT_EQ(tombstone("both")->pid, 401);
}

TEST_F(RegistryMerge, FailedReconcilerRunsAreCountedAndChangeNothing) {
    processes.set(501, true);
    reconcile(std::vector<RegistryRow>{row("cli", 501)});
    ASSERT_TRUE(record("cli"));
    auto before = record("cli");
    for (auto error : {ReconcilerError::launchFailed("no such file"), ReconcilerError::exitStatus(2),
                       ReconcilerError::timedOut(), ReconcilerError::unparsable()})
        reconcile(std::unexpected(error));
    EXPECT_EQ(record("cli"), before);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::stateDiagnostics(t).reconcilerFailures, 4); });
}

TEST_F(RegistryMerge, AnUnreadableFolderChangesNoRecord) {
    processes.set(601, true);
    // The second application of the same row settles the record's registry times.
    RegistryScan readable = scanOf({{"601.json", row("s1", 601, "busy", clock.now())}});
    apply(readable);
    apply(readable);
    std::map<SessionKey, SessionRecord> before;
    std::map<std::string, RegistryRow> filesBefore;
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        before = SessionTrackerTestAccess::records(t);
        filesBefore = SessionTrackerTestAccess::registryFiles(t);
    });
    ASSERT_EQ(before.size(), 1u);

    RegistryScan unreadable;
    unreadable.directoryReadable = false;
    clock.advance(30);
    apply(unreadable);
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        EXPECT_EQ(SessionTrackerTestAccess::records(t), before);
        EXPECT_EQ(SessionTrackerTestAccess::registryFiles(t), filesBefore);
        EXPECT_EQ(SessionTrackerTestAccess::stateDiagnostics(t).registryParseFailures, 0);
    });
}

TEST_F(RegistryMerge, AnUnreadableFileKeepsItsLastGoodRow) {
    processes.set(701, true);
    apply(scanOf({{"701.json", row("s1", 701)}}));
    ASSERT_TRUE(record("s1"));

    // 701.json no longer parses; 702.json never did and contributes nothing.
    apply(scanOf({}, {"701.json", "702.json"}));
    EXPECT_TRUE(record("s1"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        ASSERT_EQ(SessionTrackerTestAccess::registryFiles(t).size(), 1u);
        EXPECT_EQ(SessionTrackerTestAccess::registryFiles(t).begin()->first, "701.json");
        EXPECT_EQ(SessionTrackerTestAccess::stateDiagnostics(t).registryParseFailures, 2);
    });

    // Gone from the folder altogether, the session ends.
    apply(scanOf({}));
    EXPECT_FALSE(record("s1"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_TRUE(SessionTrackerTestAccess::registryFiles(t).empty()); });
}

TEST_F(RegistryMerge, LateWorkOfAnEarlierRunIsDropped) {
    processes.set(801, true);
    int64_t stale = generation;
    ASSERT_TRUE(tracker->start(configuration()));
    generation = SessionTrackerTestAccess::generation(*tracker);
    ASSERT_NE(stale, generation);

    DesktopSessionMeta meta;
    meta.fileID = "local_x";
    meta.cliSessionID = "s1";
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        SessionTrackerTestAccess::applyRegistryScan(t, scanOf({{"801.json", row("s1", 801)}}), stale);
        SessionTrackerTestAccess::applyReconcilerResult(t, std::vector<RegistryRow>{row("s2", 801)}, stale);
        SessionTrackerTestAccess::applyReconcilerResult(t, std::unexpected(ReconcilerError::timedOut()), stale);
        SessionTrackerTestAccess::applyDesktopMetadataScan(t, {meta}, stale);
        EXPECT_TRUE(SessionTrackerTestAccess::records(t).empty());
        EXPECT_TRUE(SessionTrackerTestAccess::registryFiles(t).empty());
        EXPECT_TRUE(SessionTrackerTestAccess::desktopMeta(t).empty());
        EXPECT_EQ(SessionTrackerTestAccess::stateDiagnostics(t).reconcilerFailures, 0);
    });
}

TEST_F(RegistryMerge, NothingMergesWhileClaudeCodeIsOff) {
    processes.set(901, true);
    auto c = configuration();
    c.enabledAgents = {AgentKind::codex};
    ASSERT_TRUE(tracker->start(c));
    generation = SessionTrackerTestAccess::generation(*tracker);
    EXPECT_EQ(SessionTrackerTestAccess::claudeSourcesState(*tracker), SessionTrackerTestAccess::ClaudeSourcesState{});
    apply(scanOf({{"901.json", row("s1", 901)}}));
    reconcile(std::vector<RegistryRow>{row("s2", 901)});
    EXPECT_FALSE(record("s1"));
    EXPECT_FALSE(record("s2"));
}

// Desktop metadata: the timer's scans and the spaced one-shot reads for new sessions.
class RegistryDesktopMerge : public RegistryMerge {
protected:
    void adjust(SessionTrackerEnvironment& env) override {
        env.desktopSessionsDirectory = root();
        writeMeta("local_marker", "marker", "Marker");
    }
    fs::path root() { return home.path() / "claude-code-sessions"; }
    void writeMeta(const std::string& fileID, const std::string& cli, const std::string& title) {
        writeFile(root() / "org" / "user" / (fileID + ".json"),
                  R"({"cliSessionId":")" + cli + R"(","title":")" + title + R"("})");
    }
    bool hasMeta(const std::string& fileID) {
        bool found = false;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
            for (const auto& m : SessionTrackerTestAccess::desktopMeta(t)) found = found || m.fileID == fileID;
        });
        return found;
    }
};

TEST_F(RegistryDesktopMerge, OneShotReadsForNewSessionsAreSpacedASecondApart) {
    // The timer's first read comes at start.
    ASSERT_TRUE(waitFor([&] { return hasMeta("local_marker"); }));
    for (int32_t pid : {11, 12, 13, 14}) processes.set(pid, true);

    writeMeta("local_a", "s1", "First");
    apply(scanOf({{"11.json", row("s1", 11)}}));
    EXPECT_EQ(record("s1")->desktopTitle, "First");

    // Another new session half a second later: no read, so no title yet.
    writeMeta("local_b", "s2", "Second");
    uptime = 100.5;
    apply(scanOf({{"11.json", row("s1", 11)}, {"12.json", row("s2", 12)}}));
    ASSERT_TRUE(record("s2"));
    EXPECT_FALSE(record("s2")->desktopTitle);
    EXPECT_FALSE(hasMeta("local_b"));
    // Nor through the reconciler.
    writeMeta("local_c", "s3", "Third");
    reconcile(std::vector<RegistryRow>{row("s3", 13)});
    ASSERT_TRUE(record("s3"));
    EXPECT_FALSE(record("s3")->desktopTitle);

    // A second after the last read the next new session reads again; every live row is retitled.
    uptime = 101.0;
    writeMeta("local_d", "s4", "Fourth");
    apply(scanOf({{"11.json", row("s1", 11)}, {"12.json", row("s2", 12)}, {"14.json", row("s4", 14)}}));
    EXPECT_EQ(record("s4")->desktopTitle, "Fourth");
    EXPECT_EQ(record("s2")->desktopTitle, "Second");

    // A scan with no new session reads nothing even when due.
    uptime = 200;
    writeMeta("local_e", "s5", "Fifth");
    apply(scanOf({{"11.json", row("s1", 11)}, {"12.json", row("s2", 12)}, {"14.json", row("s4", 14)}}));
    EXPECT_FALSE(hasMeta("local_e"));
}

TEST_F(RegistryDesktopMerge, TheTimersScanTitlesEveryRecord) {
    ASSERT_TRUE(waitFor([&] { return hasMeta("local_marker"); }));
    processes.set(21, true);
    reconcile(std::vector<RegistryRow>{row("s1", 21)});
    ASSERT_TRUE(record("s1"));
    EXPECT_FALSE(record("s1")->desktopTitle);

    DesktopSessionMeta meta;
    meta.fileID = "local_t";
    meta.cliSessionID = "s1";
    meta.title = "From the timer";
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyDesktopMetadataScan(t, {meta}, generation); });
    EXPECT_EQ(record("s1")->desktopTitle, "From the timer");
    EXPECT_EQ(record("s1")->desktopSessionID, "local_t");
    // The scan asks for a publish of its own.
    EXPECT_TRUE(recorder.waitFor([](const auto& list) {
        auto s = findSession(list, "s1");
        return s && s->title == "From the timer";
    }));
}

// The sources that a start creates, and a teardown removes.
class ClaudeSources : public TrackerTest {};

TEST_F(ClaudeSources, StartCreatesWhatTheConfigurationAndEnvironmentAllow) {
    struct Case {
        const char* name;
        bool claudeEnabled, cli, runner, desktop;
        SessionTrackerTestAccess::ClaudeSourcesState expected;
    };
    std::vector<Case> cases = {
        {"claude-code only, no CLI", true, false, true, true, {true, false, true}},
        {"CLI and runner", true, true, true, false, {true, true, false}},
        {"CLI without runner", true, true, false, false, {true, false, false}},
        {"claude-code off", false, true, true, true, {false, false, false}},
    };
    for (const auto& c : cases) {
        auto env = environment();
        env.tickInterval = 3600;
        if (c.runner)
            env.makeAgentsRunner = [](const fs::path&) -> AgentsReconciler::Runner {
                return [] { return AgentsReconciler::RunResult("[]"); };
            };
        if (c.desktop) env.desktopSessionsDirectory = home.path() / "claude-code-sessions";
        make(env);
        auto config = configuration();
        if (c.cli) config.claudeCLI = "/usr/bin/claude";
        if (!c.claudeEnabled) config.enabledAgents = {AgentKind::codex};
        ASSERT_TRUE(tracker->start(config)) << c.name;
        EXPECT_EQ(SessionTrackerTestAccess::claudeSourcesState(*tracker), c.expected) << c.name;
        tracker->stop();
        EXPECT_EQ(SessionTrackerTestAccess::claudeSourcesState(*tracker), SessionTrackerTestAccess::ClaudeSourcesState{}) << c.name;
        release();
    }
}

TEST_F(ClaudeSources, TheReconcilerRunsTheConfiguredProgramAndItsRowsArrive) {
    auto env = environment();
    env.tickInterval = 3600;
    std::mutex mutex;
    std::vector<fs::path> programs;
    int32_t pid = static_cast<int32_t>(::getpid());
    env.makeAgentsRunner = [&](const fs::path& program) -> AgentsReconciler::Runner {
        {
            std::lock_guard lock(mutex);
            programs.push_back(program);
        }
        return [pid] {
            return AgentsReconciler::RunResult("warning: beta\n[{\"sessionId\":\"cli-1\",\"pid\":" + std::to_string(pid) +
                                               ",\"status\":\"busy\"}]");
        };
    };
    make(env);
    auto config = configuration();
    config.claudeCLI = "/opt/claude/bin/claude";
    ASSERT_TRUE(tracker->start(config));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "cli-1") != nullptr; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(programs, std::vector<fs::path>{"/opt/claude/bin/claude"});
}

// The real watcher on a real registry folder, with this test process as the session's process.
TEST_F(ClaudeSources, ARegistryFileMakesTheSessionAndItsRemovalEndsIt) {
    auto env = environment();
    env.tickInterval = 3600;
    env.rescanInterval = 0.5;  // events normally come first; the rescan is the backstop
    make(env);
    int32_t pid = static_cast<int32_t>(::getpid());
    fs::path file = env.registryDirectory / (std::to_string(pid) + ".json");
    std::string millis = formatShortest(std::floor(clock.now().timeIntervalSince1970() * 1000));
    writeFile(file, R"({"sessionId":"e2e-1","pid":)" + std::to_string(pid) + R"(,"status":"busy","statusUpdatedAt":)" +
                        millis + R"(,"name":"registry session","cwd":"/work/p"})");
    ASSERT_TRUE(tracker->start(configuration()));

    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        auto s = findSession(list, "e2e-1");
        return s && s->agent == AgentKind::claudeCode;
    }));
    fs::remove(file);
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "e2e-1") == nullptr; }));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        EXPECT_TRUE(SessionTrackerTestAccess::registryFiles(t).empty());
        EXPECT_TRUE(SessionTrackerTestAccess::tombstones(t).contains(claudeKey("e2e-1")));
    });
}

}  // namespace
}  // namespace vazadar::testing

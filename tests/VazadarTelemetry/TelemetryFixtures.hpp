#pragma once
// Values the telemetry tests and benchmarks share: an environment, sessions with models and
// subagents, exit records and a worst-case day.
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"
#include "VazadarTelemetry/Identity/ModelName.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar::testing {

inline TelemetryEnvironment telemetryEnvironment() {
    TelemetryEnvironment e;
    e.appVersion = "1.4.2";
    e.build = "1207";
    e.osVersion = "12.5";
    e.arch = "x86_64";
    e.lang = "en";
    e.developerBuild = false;
    return e;
}

// A local session of `agent` with `subagents` subagents "sub-0"...
inline SessionSnapshot telemetrySession(std::string id, AgentKind agent, SessionActivity activity,
                                        std::optional<std::string> model = std::nullopt, int subagents = 0) {
    SessionSnapshot s = session(std::move(id), 0, activity, "local", std::move(agent));
    s.model = std::move(model);
    for (int i = 0; i < subagents; ++i) {
        SubagentSnapshot sub;
        sub.id = "sub-" + std::to_string(i);
        sub.parentUID = s.uid();
        sub.activity = activity;
        s.subagents.push_back(std::move(sub));
    }
    s.subagentCount = subagents;
    return s;
}

// A crash with `frames` frames: even ones in the application's own image, odd ones in a
// system library.
inline ExitRecord crashRecord(int index, int frames) {
    ExitRecord r;
    r.id = fmt::format("{:016x}", 0x1000 + index);
    r.day = "2025-03-14";
    r.reason = "crash";
    r.signal = "SIGSEGV";
    r.app = {"1.4.2", "1207", "standard"};
    r.os = "12.5";
    r.dbg = 0;
    if (frames > 0) {
        r.images = std::vector<ExitRecord::Image>{{"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "vazadar", 0x55d4c0a00000ull}};
        r.frames.emplace();
        for (int f = 0; f < frames; ++f) {
            if (f % 2 == 0) r.frames->push_back({0, 0x1a2b30ull + static_cast<uint64_t>(f) * 0x40, std::nullopt});
            else r.frames->push_back({std::nullopt, std::nullopt, "libc.so.6"});
        }
    }
    return r;
}

// A day at every bound: 16 models, all five agents busy with many sessions and subagents,
// outside adapters, every counter past its cap.
inline DayAggregate worstCaseDay() {
    DayAggregate day("2025-03-14", telemetryEnvironment());
    day.keypadModel = DayAggregate::keypadModelID();
    day.minConnected = 1440;
    day.minDriven = 1440;
    day.starts = 250000;
    day.minRunning = 1440;
    day.minBusy = 1440;
    day.unclean = 250000;
    int model = 0;
    for (auto& [kind, agent] : day.agents) {
        agent.enabled = true;
        agent.maxConcurrent = 64;
        agent.busyMin = 1440;
        for (int i = 0; i < 200; ++i) agent.sessions.insert(fmt::format("{:016x}", (model + 1) * 100000 + i));
        for (int i = 0; i < 800; ++i) agent.subagents.insert(fmt::format("{:016x}", (model + 1) * 1000000 + i));
        ++model;
    }
    day.external = {50, {"00000000000000aa", "00000000000000bb"}, 1440};
    const char* names[] = {"claude-opus-4-1", "claude-sonnet-4-5", "claude-haiku-4-5", "other", "gpt-5-codex", "gpt-5", "o3-mini", "other",
                           "glm-4.6",         "qwen3:8b",          "other",            "gemini-2.5-pro", "kimi-k2", "other", "deepseek-r1", "grok-4"};
    const char* agents[] = {"claude-code", "claude-code", "claude-code", "claude-code", "codex", "codex", "codex", "codex",
                            "zcode",       "zcode",       "zcode",       "antigravity", "kimi-code", "kimi-code", "zcode", "zcode"};
    for (int i = 0; i < 16; ++i) {
        ModelDay& m = day.models[ModelKey{agents[i], names[i]}];
        m.busyMin = 1440;
        for (int s = 0; s < 40; ++s) m.sessions.insert(fmt::format("{:016x}", i * 1000 + s));
    }
    for (auto counter : allCases<UICounter>) day.ui[std::string(toString(counter))] = 250000;
    for (auto counter : allCases<ErrorCounter>) day.errors[std::string(toString(counter))] = 250000;
    for (auto name : {"shown", "allow", "deny", "questions"}) day.approvals[name] = 250000;
    TelemetrySettings settings = TelemetrySettings::defaults();
    settings.approveFromKeypad = {"claude-code", "codex", "zcode", "antigravity", "kimi-code"};
    settings.agentKeypadThemes = std::map<std::string, std::string>{
        {"claude-code", "frosted"}, {"codex", "bit"}, {"zcode", "dew"}, {"antigravity", "ember"}, {"kimi-code", "neko"}};
    day.settings = settings;
    return day;
}

}  // namespace vazadar::testing

#pragma once
// A Kimi Code home folder in a temp folder: the index, state files and wire logs, written
// the way Kimi Code lays them out.
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

struct KimiCodeHome {
    TempFolder folder{"kimi"};

    std::filesystem::path root() const { return folder.path(); }
    std::filesystem::path sessionDir(const std::string& id) const { return root() / "sessions" / id; }
    std::filesystem::path wire(const std::string& id) const { return sessionDir(id) / "agents" / "main" / "wire.jsonl"; }

    // One index line, without writing it.
    std::string indexLine(const std::string& id, const std::string& workDir = "/work/app") const {
        return R"({"sessionId":")" + id + R"(","sessionDir":")" + sessionDir(id).string() + R"(","workDir":")" +
               workDir + R"(","createdAt":1000,"updatedAt":2000})" "\n";
    }
    void writeState(const std::string& id, int64_t updatedMs, const std::string& extra = "") const {
        writeFile(sessionDir(id) / "state.json", R"({"id":")" + id + R"(","createdAt":1000,"updatedAt":)" +
                                                     std::to_string(updatedMs) + extra + "}");
    }
    void writeIndex(const std::string& lines) const { writeFile(root() / "session_index.jsonl", lines); }

    static std::string event(const std::string& json, int64_t ms) {
        return R"({"type":"context.append_loop_event","timestamp":)" + std::to_string(ms) + R"(,"event":)" + json + "}\n";
    }
};

}  // namespace vazadar::testing

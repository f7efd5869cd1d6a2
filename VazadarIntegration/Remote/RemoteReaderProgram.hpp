#pragma once
// The python3 program a remote host's event stream runs: it follows the hook spool and the
// host's active Codex rollout logs and prints one record per line, about once a second.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

class RemoteReaderProgram {
public:
    RemoteReaderProgram() = delete;

    // The fixed program text, the same for every host; it ends without calling its entry point.
    static std::string_view fixedText();
    // The program for one host: without homes, its defaults (~/.codex and ~/.codex-bots); with
    // them, the first four that fit 4,096 bytes, handed over as Base64 of a JSON array.
    static std::string script(const std::optional<std::vector<std::string>>& homes);
};

}  // namespace vazadar

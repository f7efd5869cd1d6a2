#pragma once
// The live ping: posts a "VazadarPing" hook event over the hook socket with curl, the way the
// generated hook scripts do.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/HookEndpoint.hpp"

namespace vazadar {

struct HookDiagnosticsPing {
    HookDiagnosticsPing() = delete;

    // The HTTP status the server answered, or unreachable (no usable answer).
    struct Result {
        std::optional<int> code;

        static Result status(int code) { return Result{code}; }
        static Result unreachable() { return Result{}; }
        bool isUnreachable() const { return !code.has_value(); }
        bool operator==(const Result&) const = default;
    };

    static constexpr std::string_view curlPath = "/usr/bin/curl";
    static constexpr size_t maxSocketPathBytes = 103;
    static constexpr size_t maxTokenBytes = 128;

    // 1 to 128 ASCII letters, digits, "-" or "_".
    static bool isValidToken(std::string_view token);
    // Absolute, at most 103 bytes, no control character, DEL, quotation mark or backslash.
    static bool isSafeSocketPath(std::string_view path);
    // The three-line curl configuration read from standard input.
    static std::string configuration(std::string_view socketPath, std::string_view token);

    // Blocks until curl exits (curl gives up after 2 seconds); call it off the main thread.
    // `curl` is the executable to run; tests hand in another one.
    static Result ping(const std::optional<HookEndpoint>& endpoint, std::string_view token,
                       const std::filesystem::path& curl = std::filesystem::path(curlPath));
};

}  // namespace vazadar

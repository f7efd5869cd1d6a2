#pragma once
// How the Antigravity source reaches the app's language server without knowing endpoints:
// one transport for answers, one for reading a conversation's steps. Each is bound to the
// endpoint it was built from. Closures may be called from any thread; a completion runs at
// once on the caller's thread when the call is refused before any request, else on the
// client's own thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vazadar {

struct AntigravityQuestionTransport {
    std::string owner;
    std::function<bool()> isCurrent;
    std::function<void(std::string body, std::function<void(bool)> completion)> send;
    bool validatedAtLookup = false;
};

struct AntigravityTextTransport {
    std::string owner;
    std::function<bool()> isCurrent;
    std::function<void(std::string cascadeID, int64_t stepOffset,
                       std::function<void(std::optional<std::string>)> completion)>
        readSteps;
    bool validatedAtLookup = false;
};

}  // namespace vazadar

#pragma once
// Who holds a waiting permission request or question, told by its request id's prefix.
// One entry per holder; no prefix is a prefix of another, so the order does not matter.
#include <array>
#include <string_view>

namespace vazadar {

enum class RequestHolder { codexAppServer, codexDesktop, antigravity, kimi, adapter, hookServer };

struct RequestHolderPrefix {
    std::string_view prefix;
    RequestHolder holder;
};

inline constexpr std::array<RequestHolderPrefix, 5> requestHolderPrefixes{{
    {"codex-app-server:", RequestHolder::codexAppServer},
    {"codex-desktop:", RequestHolder::codexDesktop},
    {"antigravity:", RequestHolder::antigravity},
    {"kimi:", RequestHolder::kimi},
    {"adapter:", RequestHolder::adapter},
}};

// The holder named by the id; any id without a listed prefix is the hook server's.
constexpr RequestHolder requestHolder(std::string_view requestID) {
    for (const auto& entry : requestHolderPrefixes)
        if (requestID.starts_with(entry.prefix)) return entry.holder;
    return RequestHolder::hookServer;
}

constexpr bool isNativeCodex(RequestHolder holder) {
    return holder == RequestHolder::codexAppServer || holder == RequestHolder::codexDesktop;
}

}  // namespace vazadar

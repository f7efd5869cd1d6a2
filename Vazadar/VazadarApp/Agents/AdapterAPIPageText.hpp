#pragma once
// The adapter API page's decisions: the discovery file's status word and flags, whether a
// token can be regenerated, and the shell example that asks the API for its info.
#include <string>

#include "Vazadar/VazadarApp/Agents/AdapterAPIModel.hpp"

namespace vazadar {

struct AdapterAPIPageText {
    AdapterAPIPageText() = delete;

    // "written", "starting", "off" or "waiting for socket".
    static std::string statusWord(const AdapterAPIModel& api);
    static bool statusOK(const AdapterAPIModel& api) { return api.status.kind == AdapterAPIStatus::Kind::serving; }
    static bool statusNeutral(const AdapterAPIModel& api) { return !api.enabled; }
    static bool regenerateEnabled(const AdapterAPIModel& api) { return statusOK(api); }
    // Seven lines for bash: the socket and token come from the discovery file through jq, and
    // the token reaches curl through a config on a process substitution, never as an argument.
    static std::string curlExample(const std::string& discoveryPath);
};

}  // namespace vazadar

#pragma once
// One session object of a push or an update as validated. An absent member (outer optional
// empty) leaves the stored value alone; a null one (inner optional empty) clears it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequestParsing.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterStoredSession.hpp"

namespace vazadar {

struct AdapterSessionUpdate {
    template <class T>
    using Clearable = std::optional<std::optional<T>>;
    struct Message {
        std::string id;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    std::optional<std::string> title;
    std::optional<SessionActivity> activity;
    Clearable<std::string> cwd, project, model, toolLabel, statusDetail;
    Clearable<ToolKind> toolKind;
    Clearable<Message> message;
    std::optional<int64_t> subagentCount;
    std::optional<std::string> host;
    Clearable<URL> openURL;
    Clearable<int32_t> pid;
    std::optional<bool> background, liveText;
    std::optional<double> ttl;
    AdapterRequestParsing::Parsed request;

    // Reads a session object; `prefix` goes before every member name in messages and fields
    // ("" for an update, "sessions[<i>]." in a push).
    static AdapterSessionUpdate parse(const JSONValue::Object& object, const std::string& prefix,
                                      std::vector<std::string>& warnings, const std::vector<std::string>& urlSchemes,
                                      const std::function<bool(int32_t)>& isOwnLiveProcess);

    // A new record for `key` (title and activity required), renewed at `now`.
    static AdapterStoredSession newStored(const SessionKey& key, const AdapterSessionUpdate& update,
                                          const std::string& prefix, Date now);
    // Applies every present member but the request; renews the record.
    void apply(AdapterStoredSession& stored, Date now) const;
};

}  // namespace vazadar

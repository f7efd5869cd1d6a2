#pragma once
// One UTC day of anonymous usage counts: minutes of use, busy minutes, agents and models
// used (sessions only as anonymous identifiers, models under normalised names), outside
// adapters, interface actions, failures, approval decisions, the keypad model, the
// environment and the latest settings snapshot. A plain value: no I/O, no clock, no locks.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VazadarContracts/Services/ErrorCounter.hpp"
#include "VazadarContracts/Services/TelemetrySample.hpp"
#include "VazadarContracts/Services/UICounter.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Settings/TelemetrySettings.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/AgentDay.hpp"
#include "VazadarTelemetry/Aggregates/ExternalDay.hpp"
#include "VazadarTelemetry/Aggregates/ModelDay.hpp"
#include "VazadarTelemetry/Aggregates/ModelKey.hpp"
#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"

namespace vazadar {

struct DayAggregate {
    static constexpr int64_t maxCount = 100000;
    static constexpr int64_t maxMinutes = 1440;
    // The supported keypad's USB vendor and product id, "046d:c354".
    static const std::string& keypadModelID();

    std::string day;
    TelemetryEnvironment environment;
    std::optional<std::string> keypadModel;
    int64_t minConnected = 0;
    int64_t minDriven = 0;
    int64_t starts = 0;
    int64_t minRunning = 0;
    int64_t minBusy = 0;
    int64_t unclean = 0;
    // Keyed by built-in agent kind.
    std::map<std::string, AgentDay> agents;
    ExternalDay external;
    // At most ModelName::maxDistinct keys for the whole day.
    std::map<ModelKey, ModelDay> models;
    std::map<std::string, int64_t> ui;
    std::map<std::string, int64_t> approvals;
    std::map<std::string, int64_t> errors;
    // The latest settings snapshot, as taken.
    std::optional<TelemetrySettings> settings;

    // An empty value, for decoding.
    DayAggregate() = default;
    // A new day: an empty entry for each built-in agent, every count 0.
    DayAggregate(std::string day, TelemetryEnvironment environment);

    // Records one minute of the day from `sample`.
    void record(const TelemetrySample& sample);
    // Adds the anonymous identifiers of the sessions, their subagents and their models.
    void noteSessions(std::span<const SessionSnapshot> sessions);
    // The key `model` of the built-in `agent` is counted under; may fold the agent's entry
    // with the fewest sessions into its "other" entry to stay within the cap. Nothing when the
    // cap is reached and the agent has no entry to fold.
    std::optional<ModelKey> modelKey(const std::string& agent, const std::string& model);

    void countUI(UICounter counter);
    void countError(ErrorCounter counter);
    void countApproval(bool allowed);
    // Adds one to counts[key] (0 when missing), stopping at maxCount.
    static void count(std::map<std::string, int64_t>& counts, std::string_view key);

    bool operator==(const DayAggregate&) const = default;

private:
    // One session of noteSessions, with its model name already normalised.
    void noteSession(const SessionSnapshot& session, const std::optional<std::string>& modelName);
};

JSON toJSON(const DayAggregate& day);
DecodeResult<DayAggregate> fromJSON(const JSONIn& in, JSONTag<DayAggregate>);

}  // namespace vazadar

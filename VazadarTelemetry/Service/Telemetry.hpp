#pragma once
// Anonymous daily usage aggregates: kept in telemetry.json, uploaded day by day, with the end of
// each run recorded and sent along. Lives on the main queue for the life of the process. The
// user opts out through the preference "vazadar.app.telemetryDisabled": everything kept locally
// goes at once and one forget request follows.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Services/TelemetryRecording.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"
#include "VazadarTelemetry/Aggregates/AnonymousID.hpp"
#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecordIntake.hpp"
#include "VazadarTelemetry/Identity/MachineID.hpp"
#include "VazadarTelemetry/Store/TelemetryFile.hpp"
#include "VazadarTelemetry/Store/TelemetryStore.hpp"
#include "VazadarTelemetry/Upload/Payload.hpp"
#include "VazadarTelemetry/Upload/TelemetrySender.hpp"

namespace vazadar {

class MainQueue;
class PreferencesStore;
class TelemetryTransport;

class Telemetry final : public TelemetryRecording,
                        public ExitRecordIntake,
                        public std::enable_shared_from_this<Telemetry> {
public:
    struct Config {
        // Folder of telemetry.json and of the exit-record files.
        std::filesystem::path directory;
        std::shared_ptr<PreferencesStore> defaults;
        TelemetryEnvironment environment;
        // Explicit endpoint; unset means the built-in one.
        std::optional<std::string> endpoint;
        std::function<std::optional<std::string>()> platformUUID;
        std::function<Date()> now;
        std::function<bool()> developerMode;
        // Exit recording and crash diagnostics; unset means on unless under a test host.
        std::optional<bool> recordsExits;
        double earlyExitSendDelay = 5;
        // The process runs under a test host: no built-in endpoint, no exit recording by default.
        bool testHost = false;
        std::shared_ptr<MainQueue> main;
        // The exchange of one sending pass with `endpoint`; by default verified HTTPS, or plain
        // HTTP to this computer only (nothing for other endpoints, whose exchanges then retry).
        std::function<std::shared_ptr<TelemetryTransport>(const std::string& endpoint)> makeTransport;
        // Runs `action` on the main queue after `seconds`; by default the queue's own delay.
        std::function<void(double seconds, std::function<void()> action)> schedule;
    };

    static constexpr std::string_view fileName = "telemetry.json";
    // The built-in endpoint (a build setting; empty: none).
    static std::string_view defaultEndpoint();
    static constexpr size_t maxStoredExits = 16;
    static constexpr double exitAgeLimit = 604800;
    static constexpr size_t maxOlderDays = 7;
    static constexpr double sampleInterval = 60;
    static constexpr double firstUploadDelay = 60;
    static constexpr double uploadInterval = 3600;
    static constexpr double terminationSendLimit = 3;
    static constexpr std::string_view edition = "standard";

    static std::shared_ptr<Telemetry> make(Config config);
    ~Telemetry() override;

    // TelemetryRecording, main queue only.
    void start(std::function<TelemetrySample()> sampleProvider) override;
    void preferencesChanged() override;
    void shutdown() override;
    void recordUIEvent(UICounter counter) override;
    void recordError(ErrorCounter kind) override;
    void recordApproval(bool allowed) override;
    void observe(std::span<const SessionSnapshot> sessions) override;
    bool isActive() const override;

    void record(const TelemetrySample& sample);
    // ExitRecordIntake.
    void recordExit(const ExitRecord& record) override;

    std::optional<std::string> effectiveEndpoint() const;
    bool isFirstLaunch() const { return isFirstLaunch_; }
    // The upload run; does nothing while one is in progress.
    void sendDue();
    // The body of one day's upload and the ids of the exit records it carries.
    std::optional<Payload::Body> payload(const std::string& day, bool partial);
    std::vector<std::string> closedDays() const;

private:
    friend class TelemetryTestAccess;
    struct SeenSession {
        AnonymousIDCharacters uid;
        std::optional<std::string> model;
        auto operator<=>(const SeenSession&) const = default;
    };
    struct UploadRun;

    explicit Telemetry(Config config);

    Date now() const;
    std::string today() const;
    bool disabled() const;
    bool recordsExits() const;
    void launch(const TelemetrySettings& settings);
    void tick(const std::function<TelemetrySample()>& sampleProvider);
    void updateToday(const std::function<void(DayAggregate&)>& change);
    void recordStart();
    void applySample(const TelemetrySample& sample);
    void storeExit(const ExitRecord& record);
    void pruneExits();
    void removeExits(const std::vector<std::string>& ids);
    void removeDay(const std::string& day);
    void save();
    DayAggregate* todayAggregate();
    const MachineID::Resolved& identity();
    TelemetrySender makeSender() const;

    void scheduleOnce(double seconds, std::function<void(Telemetry&)> action);
    void scheduleRepeating(double first, double interval, std::function<void(Telemetry&)> action);
    void startUploadRun();
    // Posts `action` to the main queue while the service lives.
    template <class Arg, class Action>
    std::function<void(Arg)> onMain(Action action);

    void uploadNextDay(const std::shared_ptr<UploadRun>& run);
    void closedDayReplied(const std::shared_ptr<UploadRun>& run, const std::string& day,
                          const std::vector<std::string>& ids, const TelemetrySender::Reply& reply);
    void uploadToday(const std::shared_ptr<UploadRun>& run);
    void todayReplied(const std::shared_ptr<UploadRun>& run, const Payload::Body& body,
                      const TelemetrySender::Reply& reply);
    bool abandoned(const UploadRun& run) const;
    void endRun();
    void applyStop(int64_t days);
    void forget(std::function<void(Telemetry&)> done);
    void finish();

    const Config config_;
    const TelemetryStore store_;
    TelemetryFile file_;
    bool launched_ = false;
    std::optional<MachineID::Resolved> identity_;
    std::optional<TelemetrySettings> lastSettings_;
    std::function<TelemetrySettings()> settingsSnapshot_;
    std::set<std::string, std::less<>> seenRequests_;
    std::set<AnonymousIDCharacters> seenQuestions_;
    std::set<SeenSession> seenSessions_;
    std::set<AnonymousIDCharacters> seenSubagents_;
    std::optional<std::string> seenDay_;
    bool sending_ = false;
    bool lastDisabled_ = false;
    uint64_t preferenceGeneration_ = 0;
    bool forgetPending_ = false;
    bool sendAfterCurrent_ = false;
    std::optional<Date> lastCurrentAttemptAt_;
    std::optional<std::string> lastSuccessfulCurrentPayload_;
    int64_t ticks_ = 0;
    std::vector<MainTimer> timers_;
    // The senders of the upload run and of the forget request in progress.
    std::optional<TelemetrySender> runSender_;
    std::optional<TelemetrySender> forgetSender_;
    bool isFirstLaunch_ = false;
    bool shutDown_ = false;
};

}  // namespace vazadar

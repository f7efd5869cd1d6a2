#pragma once
// The application's JSON-RPC 2.0 client of vazadar-services. Used on the main thread: each
// call hands its line to the client's worker queue, where the transport does the blocking
// socket work one round trip at a time in call order, and completes back on the main thread.
// Beside the general call it keeps what the Features pane shows: the feature statuses, the
// usage export preview and the last call's error; observers hear every change of them.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Services/Client/ExportPreviewProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/FeaturesProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesClientError.hpp"
#include "VazadarContracts/Services/ServicesFacts.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesTransport.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class MainQueue;
class SerialQueue;
class ServicesFactsBox;

class ServicesClient : public std::enable_shared_from_this<ServicesClient> {
public:
    // The result of a call: the reply's "result" as JSON bytes.
    using Result = std::expected<std::string, ServicesClientError>;
    template <class T>
    using Typed = std::expected<T, ServicesClientError>;

    static constexpr int32_t defaultTimeoutMs = 3000;
    static constexpr double observeInterval = 1.0;

    // A client over `transport` (none: every call fails with notRunning).
    static std::shared_ptr<ServicesClient> make(std::shared_ptr<MainQueue> main, std::shared_ptr<ServicesTransport> transport);
    // The application's client: its own connection to the services socket, the native
    // registration looked up for each connection, and the "service.configure" line (with the
    // facts in `facts`, else the default ones) sent right after each welcome.
    static std::shared_ptr<ServicesClient> makeDefault(std::shared_ptr<MainQueue> main,
                                                       std::shared_ptr<const ServicesFactsBox> facts = nullptr);
    ~ServicesClient();

    // The services folder (socket and registrations inside); nothing when there is no home.
    static std::optional<std::filesystem::path> socketURL();
    // The version the application announces in its hello.
    static std::string productVersion();

    // Main thread. `done` runs on the main thread with the result or the error, which is also
    // recorded in `lastError` (cleared on success). Params that cannot be encoded fail with
    // malformedReply without sending and leave `lastError` alone.
    void call(const std::string& method, JSONValue::Object params, std::function<void(Result)> done);
    // The same, decoded with `T::decode`; a result that does not decode is malformedReply.
    template <class T>
    void call(const std::string& method, JSONValue::Object params, std::function<void(Typed<T>)> done) {
        call(method, std::move(params), [self = shared_from_this(), done = std::move(done)](Result result) {
            if (!result) return done(std::unexpected(result.error()));
            auto json = JSONValue::decode(*result);
            std::optional<T> decoded = json ? T::decode(*json) : std::nullopt;
            if (!decoded) {
                self->setLastError(ServicesClientError::malformedReply());
                return done(std::unexpected(ServicesClientError::malformedReply()));
            }
            done(std::move(*decoded));
        });
    }

    // The convenience operations never fail: they keep the previous state; `lastError` says why.
    void refreshFeatures(std::function<void()> done = {});
    void startObserving();
    void stopObserving();
    void setParticipation(bool participate, std::function<void()> done = {});
    void previewExport(std::function<void()> done = {});
    // The export text for the preview on show; nothing (and nothing sent) without a preview
    // hash, nothing when the call fails or its "jsonl" is not a text.
    void exportUsage(std::function<void(std::optional<std::string>)> done);

    // The id 0 "service.configure" line for `facts`.
    static std::optional<std::string> configureLine(const ServicesFacts& facts);
    // The params of "service.configure": no members.
    static JSONValue::Object configurePayload(const ServicesFacts& facts);
    // A reply line into its result bytes or error.
    static Result decodeReply(const std::string& line);

    const std::optional<FeaturesProjection>& features() const { return features_; }
    const std::optional<ExportPreviewProjection>& exportPreview() const { return exportPreview_; }
    const std::optional<ServicesClientError>& lastError() const { return lastError_; }
    void setFeatures(std::optional<FeaturesProjection> features);
    void setExportPreview(std::optional<ExportPreviewProjection> preview);
    void setLastError(std::optional<ServicesClientError> error);
    int observers() const { return observers_; }

    // Called on the main thread after each change of the three fields above (a value equal
    // to the one held is no change).
    ObserverID addObserver(std::function<void()> observer) { return changed_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { changed_.remove(id); }

private:
    friend class ServicesClientTestAccess;
    ServicesClient(std::shared_ptr<MainQueue> main, std::shared_ptr<ServicesTransport> transport);
    void scheduleTick();

    std::shared_ptr<MainQueue> main_;
    std::shared_ptr<ServicesTransport> transport_;
    std::unique_ptr<SerialQueue> worker_;
    int64_t nextID_ = 1;
    int observers_ = 0;
    MainTimer observeTimer_;
    std::optional<FeaturesProjection> features_;
    std::optional<ExportPreviewProjection> exportPreview_;
    std::optional<ServicesClientError> lastError_;
    ObserverList<> changed_;
};

}  // namespace vazadar

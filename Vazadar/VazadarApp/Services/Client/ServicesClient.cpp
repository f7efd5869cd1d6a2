#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"

#include "Vazadar/VazadarApp/Services/Client/ProjectionMembers.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesFactsBox.hpp"
#include "Vazadar/VazadarApp/Services/Client/UnixSocketServicesTransport.hpp"
#include "VazadarPlatform/Base/ProductVersion.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

std::shared_ptr<ServicesClient> ServicesClient::make(std::shared_ptr<MainQueue> main,
                                                     std::shared_ptr<ServicesTransport> transport) {
    return std::shared_ptr<ServicesClient>(new ServicesClient(std::move(main), std::move(transport)));
}

ServicesClient::ServicesClient(std::shared_ptr<MainQueue> main, std::shared_ptr<ServicesTransport> transport)
    : main_(std::move(main)), transport_(std::move(transport)),
      worker_(std::make_unique<SerialQueue>("com.vazadar.services-client")) {}

ServicesClient::~ServicesClient() { observeTimer_.invalidate(); }

std::shared_ptr<ServicesClient> ServicesClient::makeDefault(std::shared_ptr<MainQueue> main,
                                                            std::shared_ptr<const ServicesFactsBox> facts) {
    auto folder = socketURL();
    if (!folder) return make(std::move(main), nullptr);
    auto registrations = *folder / "registrations";
    auto transport = std::make_shared<UnixSocketServicesTransport>(
        (*folder / "vazadar.sock").string(), productVersion(), defaultTimeoutMs,
        [registrations] { return ServicesRegistration::native(registrations); },
        [facts] { return configureLine(facts ? facts->read() : ServicesFacts{}); });
    return make(std::move(main), std::move(transport));
}

std::optional<std::filesystem::path> ServicesClient::socketURL() { return AppPaths::servicesDirectory(); }

std::string ServicesClient::productVersion() { return std::string(kProductVersion); }

void ServicesClient::call(const std::string& method, JSONValue::Object params, std::function<void(Result)> done) {
    if (!transport_) {
        setLastError(ServicesClientError::notRunning());
        return done(std::unexpected(ServicesClientError::notRunning()));
    }
    const int64_t id = nextID_++;
    auto line = JSONValue(JSONValue::Object{{"jsonrpc", JSONValue("2.0")},
                                            {"id", JSONValue(id)},
                                            {"method", JSONValue(method)},
                                            {"params", JSONValue(std::move(params))}})
                    .sortedJSONData();
    if (!line) return done(std::unexpected(ServicesClientError::malformedReply()));
    worker_->async([self = shared_from_this(), transport = transport_, line = std::move(*line),
                    done = std::move(done)]() mutable {
        auto reply = transport->roundTrip(line);
        auto main = self->main_;
        main->post([self = std::move(self), reply = std::move(reply), done = std::move(done)]() mutable {
            Result result = reply ? decodeReply(*reply) : Result(std::unexpected(reply.error()));
            self->setLastError(result ? std::nullopt : std::optional(result.error()));
            done(std::move(result));
        });
    });
}

ServicesClient::Result ServicesClient::decodeReply(const std::string& line) {
    auto reply = JSONValue::decode(line);
    if (!reply || !reply->objectValue()) return std::unexpected(ServicesClientError::malformedReply());
    if (const JSONValue* error = reply->member("error"); error && error->objectValue()) {
        const JSONValue* code = error->member("code");
        const int64_t rpcCode = code ? ProjectionMembers::integer(*code).value_or(0) : 0;
        const std::string message = ProjectionMembers::textOrNothing(*error, "message").value_or("");
        if (const JSONValue* data = error->member("data"); data && data->objectValue()) {
            if (auto domain = ProjectionMembers::textOrNothing(*data, "code"))
                return std::unexpected(ServicesClientError::core(rpcCode, *domain, message));
        }
        return std::unexpected(ServicesClientError::remote(rpcCode, message));
    }
    if (const JSONValue* result = reply->member("result")) {
        auto bytes = result->sortedJSONData();
        if (bytes) return *bytes;
    }
    return std::unexpected(ServicesClientError::malformedReply());
}

void ServicesClient::refreshFeatures(std::function<void()> done) {
    call<FeaturesProjection>("ui.features", {}, [self = shared_from_this(), done](Typed<FeaturesProjection> result) {
        if (result) self->setFeatures(std::move(*result));
        if (done) done();
    });
}

void ServicesClient::startObserving() {
    if (observers_++ > 0) return;
    main_->post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refreshFeatures();
    });
    observeTimer_.invalidate();
    observeTimer_ = MainTimer::make();
    scheduleTick();
}

void ServicesClient::scheduleTick() {
    main_->postAfter(observeInterval, observeTimer_.guard([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->refreshFeatures();
        self->scheduleTick();
    }));
}

void ServicesClient::stopObserving() {
    const int before = observers_;
    observers_ = std::max(0, observers_ - 1);
    if (before <= 1) {
        observeTimer_.invalidate();
        observeTimer_ = MainTimer();
    }
}

void ServicesClient::setParticipation(bool participate, std::function<void()> done) {
    call("counters.participate", {{"participate", JSONValue(participate)}},
         [self = shared_from_this(), done = std::move(done)](Result) { self->previewExport(done); });
}

void ServicesClient::previewExport(std::function<void()> done) {
    call<ExportPreviewProjection>("counters.preview", {},
                                  [self = shared_from_this(), done](Typed<ExportPreviewProjection> result) {
                                      if (result) self->setExportPreview(std::move(*result));
                                      if (done) done();
                                  });
}

void ServicesClient::exportUsage(std::function<void(std::optional<std::string>)> done) {
    if (!exportPreview_ || !exportPreview_->previewHash) return done(std::nullopt);
    call("counters.export", {{"preview_hash", JSONValue(*exportPreview_->previewHash)}}, [done](Result result) {
        if (!result) return done(std::nullopt);
        auto json = JSONValue::decode(*result);
        done(json ? ProjectionMembers::textOrNothing(*json, "jsonl") : std::nullopt);
    });
}

std::optional<std::string> ServicesClient::configureLine(const ServicesFacts& facts) {
    auto line = JSONValue(JSONValue::Object{{"jsonrpc", JSONValue("2.0")},
                                            {"id", JSONValue(0)},
                                            {"method", JSONValue("service.configure")},
                                            {"params", JSONValue(configurePayload(facts))}})
                    .sortedJSONData();
    if (!line) return std::nullopt;
    return *line;
}

JSONValue::Object ServicesClient::configurePayload(const ServicesFacts&) { return {}; }

void ServicesClient::setFeatures(std::optional<FeaturesProjection> features) {
    if (features == features_) return;
    features_ = std::move(features);
    changed_.notify();
}

void ServicesClient::setExportPreview(std::optional<ExportPreviewProjection> preview) {
    if (preview == exportPreview_) return;
    exportPreview_ = std::move(preview);
    changed_.notify();
}

void ServicesClient::setLastError(std::optional<ServicesClientError> error) {
    if (error == lastError_) return;
    lastError_ = std::move(error);
    changed_.notify();
}

}  // namespace vazadar

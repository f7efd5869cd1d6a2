#pragma once
// This computer's enrolled relay routes, in memory and in "relay-routes.json" in the phone
// pad folder. Every change but emptying is written (atomic replace) before it takes effect in
// memory; a failed write leaves memory as it was. An authorisation check installed by the
// application hides the routes of phones no longer authorised; it is always called without
// the store's lock held. Two stores on one file do not coordinate.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"

namespace vazadar {

class RelayRouteStore {
public:
    template <class T>
    using Result = std::expected<T, RelayEnrolmentError>;
    using Authorization = std::function<bool(const EnrolledRelayRoute&)>;
    using Routes = std::vector<EnrolledRelayRoute>;

    static constexpr std::string_view defaultFileName = "relay-routes.json";
    static constexpr int64_t schemaVersion = 1;

    struct Document {
        int64_t version = schemaVersion;
        Routes routes;
        bool operator==(const Document&) const = default;
    };

    // Loads `fileName` in `directory` (none there: empty, nothing created); without a directory
    // the store keeps its routes in memory only. persistenceFailed ("read failed: ...",
    // "corrupt route store: ...", "unsupported schema version N", "duplicate routeId", a route
    // check's text) or invalidPeerKey; the file is left untouched.
    static Result<std::shared_ptr<RelayRouteStore>> open(std::optional<std::filesystem::path> directory,
                                                         std::string_view fileName = defaultFileName);
    // The phone pad folder, where the application keeps its store.
    static std::filesystem::path standardDirectory();

    Authorization isAuthorized() const;
    void setIsAuthorized(Authorization check);

    // Newest enrolledAt first; equal instants by label, ignoring case.
    Routes routes() const;
    // The sorted routes the check passes; empty without a check.
    Routes authorizedRoutes() const;
    // The first route with this id, when a check is installed and passes it.
    std::optional<EnrolledRelayRoute> authorizedRoute(std::string_view routeId) const;
    // First stored match, unchecked.
    std::optional<EnrolledRelayRoute> route(std::string_view routeId) const;
    std::optional<EnrolledRelayRoute> routeForPhone(std::string_view phoneId) const;

    // Replaces every route of the same phone or route id (returned, in stored order) and
    // appends the new one.
    Result<Routes> upsert(EnrolledRelayRoute route);
    Result<std::optional<EnrolledRelayRoute>> remove(std::string_view routeId);
    Result<Routes> removeRoutes(std::string_view phoneId);
    Result<void> activate(std::string_view routeId);
    // Keeps the routes whose phone is in the map with the same Ed25519 key.
    Result<Routes> retainRoutes(const std::map<std::string, std::string>& phoneKeys);
    Result<Routes> retainRoutes(const std::set<std::string>& phoneIds);
    Result<Routes> removeUnauthorized();
    // Empties the store without writing; the file is deleted only when asked (failures ignored).
    void removeAll(bool deletingFile);

    RelayRouteStore(const RelayRouteStore&) = delete;
    RelayRouteStore& operator=(const RelayRouteStore&) = delete;

private:
    RelayRouteStore(std::optional<std::filesystem::path> directory, std::string fileName, Document document)
        : directory_(std::move(directory)), fileName_(std::move(fileName)), document_(std::move(document)) {}

    // Writes `routes`, then makes them the document; call with the lock held.
    Result<void> commit(Routes routes);
    // Removes the routes `drop` picks, writing only when there are any.
    Result<Routes> removeWhere(const std::function<bool(const EnrolledRelayRoute&)>& drop);

    const std::optional<std::filesystem::path> directory_;
    const std::string fileName_;
    mutable std::mutex lock_;
    Document document_;
    Authorization isAuthorized_;
};

}  // namespace vazadar

#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarPhonePad/Relay/RelayStoreFolder.hpp"
#include "VazadarPhonePad/RelayNet/EnrolledRelayRouteRules.hpp"
#include "VazadarPhonePad/Wire/PhonePadDirectory.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

using Routes = RelayRouteStore::Routes;

RelayEnrolmentError corrupt(const std::string& why) { return RelayEnrolmentError::persistenceFailed("corrupt route store: " + why); }

JSON routeJSON(const EnrolledRelayRoute& route) {
    return JSON{{"routeId", base64Encode(route.routeId)},
                {"macId", route.macId},
                {"phoneId", route.phoneId},
                {"label", route.label},
                {"platform", route.platform},
                {"pxPub", base64Encode(route.pxPub)},
                {"phoneEdPub", base64Encode(route.phoneEdPub)},
                {"accountTag", base64Encode(route.accountTag)},
                {"endpoints", route.endpoints},
                {"enrolledAt", CivilTime::of(route.enrolledAt, TimeZone::utc()).internetDateTime()},
                {"status", std::string(toString(route.status))}};
}

std::expected<EnrolledRelayRoute, std::string> routeFromJSON(const JSON& value, size_t index) {
    const std::string at = "routes[" + std::to_string(index) + "]";
    if (!value.is_object()) return std::unexpected(at + " is not an object");
    auto text = [&](const char* key) -> std::expected<std::string, std::string> {
        auto found = value.find(key);
        if (found == value.end()) return std::unexpected(at + "." + key + " is missing");
        if (!found->is_string()) return std::unexpected(at + "." + key + " is not a string");
        return found->get<std::string>();
    };
    auto bytes = [&](const char* key) -> std::expected<std::string, std::string> {
        auto encoded = text(key);
        if (!encoded) return encoded;
        auto decoded = base64Decode(*encoded);
        if (!decoded) return std::unexpected(at + "." + key + " is not base64");
        return std::move(*decoded);
    };
    EnrolledRelayRoute route;
    for (auto [key, field] : {std::pair{"routeId", &route.routeId}, std::pair{"pxPub", &route.pxPub},
                              std::pair{"phoneEdPub", &route.phoneEdPub}, std::pair{"accountTag", &route.accountTag}}) {
        auto decoded = bytes(key);
        if (!decoded) return std::unexpected(decoded.error());
        *field = std::move(*decoded);
    }
    for (auto [key, field] : {std::pair{"macId", &route.macId}, std::pair{"phoneId", &route.phoneId}, std::pair{"label", &route.label},
                              std::pair{"platform", &route.platform}}) {
        auto read = text(key);
        if (!read) return std::unexpected(read.error());
        *field = std::move(*read);
    }
    auto endpoints = value.find("endpoints");
    if (endpoints == value.end() || !endpoints->is_array()) return std::unexpected(at + ".endpoints is not an array");
    for (const auto& endpoint : *endpoints) {
        if (!endpoint.is_string()) return std::unexpected(at + ".endpoints holds a non-string");
        route.endpoints.push_back(endpoint.get<std::string>());
    }
    auto enrolledAt = text("enrolledAt");
    if (!enrolledAt) return std::unexpected(enrolledAt.error());
    auto date = CivilTime::parseInternetDateTime(*enrolledAt);
    if (!date) return std::unexpected(at + ".enrolledAt is not an ISO 8601 date");
    route.enrolledAt = *date;
    auto status = text("status");
    if (!status) return std::unexpected(status.error());
    auto parsed = fromString<EnrolledRelayRoute::Status>(*status);
    if (!parsed) return std::unexpected(at + ".status is not a route status");
    route.status = *parsed;
    return route;
}

// The writer's form: compact, sorted keys, "/" escaped inside strings (the only place a "/"
// can stand in JSON text).
std::expected<std::string, std::string> encodeDocument(const Routes& routes) {
    JSON list = JSON::array();
    for (const auto& route : routes) list.push_back(routeJSON(route));
    auto bytes = encodeJSON(JSON{{"routes", std::move(list)}, {"version", RelayRouteStore::schemaVersion}});
    if (!bytes) return std::unexpected(bytes.error().description);
    std::string escaped;
    escaped.reserve(bytes->size());
    for (char c : *bytes) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

Routes sorted(Routes routes) {
    std::ranges::stable_sort(routes, [](const EnrolledRelayRoute& a, const EnrolledRelayRoute& b) {
        if (a.enrolledAt != b.enrolledAt) return a.enrolledAt > b.enrolledAt;
        return unicode::composedLess(unicode::lowercased(a.label), unicode::lowercased(b.label));
    });
    return routes;
}

const EnrolledRelayRoute* firstWith(const Routes& routes, const auto& match) {
    auto found = std::ranges::find_if(routes, match);
    return found == routes.end() ? nullptr : &*found;
}

}  // namespace

RelayRouteStore::Result<std::shared_ptr<RelayRouteStore>> RelayRouteStore::open(std::optional<fs::path> directory,
                                                                                 std::string_view fileName) {
    auto make = [&](Document document) {
        return std::shared_ptr<RelayRouteStore>(new RelayRouteStore(directory, std::string(fileName), std::move(document)));
    };
    if (!directory) return make({});
    auto bytes = RelayStoreFolder::readFile(*directory / fileName);
    if (!bytes) return std::unexpected(RelayEnrolmentError::persistenceFailed(bytes.error()));
    if (!*bytes) return make({});
    auto tree = parseJSON(**bytes);
    if (!tree) return std::unexpected(corrupt(tree.error().description));
    if (!tree->is_object()) return std::unexpected(corrupt("the document is not an object"));
    auto version = tree->find("version");
    if (version == tree->end() || !version->is_number_integer()) return std::unexpected(corrupt("version is missing or not a number"));
    auto routes = tree->find("routes");
    if (routes == tree->end() || !routes->is_array()) return std::unexpected(corrupt("routes is missing or not an array"));
    Document document;
    for (size_t i = 0; i < routes->size(); ++i) {
        auto route = routeFromJSON((*routes)[i], i);
        if (!route) return std::unexpected(corrupt(route.error()));
        document.routes.push_back(std::move(*route));
    }
    if (const auto v = version->get<int64_t>(); v != schemaVersion)
        return std::unexpected(RelayEnrolmentError::persistenceFailed("unsupported schema version " + std::to_string(v)));
    std::set<std::string> seen;
    for (const auto& route : document.routes) {
        if (auto checked = EnrolledRelayRouteRules::check(route); !checked) return std::unexpected(checked.error());
        if (!seen.insert(route.routeId).second) return std::unexpected(RelayEnrolmentError::persistenceFailed("duplicate routeId"));
    }
    return make(std::move(document));
}

fs::path RelayRouteStore::standardDirectory() { return phonePadDirectory(); }

RelayRouteStore::Authorization RelayRouteStore::isAuthorized() const {
    std::lock_guard guard(lock_);
    return isAuthorized_;
}

void RelayRouteStore::setIsAuthorized(Authorization check) {
    std::lock_guard guard(lock_);
    isAuthorized_ = std::move(check);
}

Routes RelayRouteStore::routes() const {
    std::lock_guard guard(lock_);
    return sorted(document_.routes);
}

Routes RelayRouteStore::authorizedRoutes() const {
    Authorization check;
    Routes all;
    {
        std::lock_guard guard(lock_);
        check = isAuthorized_;
        all = sorted(document_.routes);
    }
    if (!check) return {};
    std::erase_if(all, [&](const EnrolledRelayRoute& route) { return !check(route); });
    return all;
}

std::optional<EnrolledRelayRoute> RelayRouteStore::authorizedRoute(std::string_view routeId) const {
    std::optional<EnrolledRelayRoute> found;
    Authorization check;
    {
        std::lock_guard guard(lock_);
        if (auto route = firstWith(document_.routes, [&](const auto& r) { return r.routeId == routeId; })) found = *route;
        check = isAuthorized_;
    }
    if (!found || !check || !check(*found)) return std::nullopt;
    return found;
}

std::optional<EnrolledRelayRoute> RelayRouteStore::route(std::string_view routeId) const {
    std::lock_guard guard(lock_);
    auto route = firstWith(document_.routes, [&](const auto& r) { return r.routeId == routeId; });
    return route ? std::optional(*route) : std::nullopt;
}

std::optional<EnrolledRelayRoute> RelayRouteStore::routeForPhone(std::string_view phoneId) const {
    std::lock_guard guard(lock_);
    auto route = firstWith(document_.routes, [&](const auto& r) { return r.phoneId == phoneId; });
    return route ? std::optional(*route) : std::nullopt;
}

RelayRouteStore::Result<void> RelayRouteStore::commit(Routes routes) {
    if (directory_) {
        auto encoded = encodeDocument(routes);
        if (!encoded) return std::unexpected(RelayEnrolmentError::persistenceFailed("encode failed: " + encoded.error()));
        auto folder = RelayStoreFolder::prepare(*directory_);
        if (!folder) return std::unexpected(RelayEnrolmentError::persistenceFailed(folder.error()));
        if (auto written = folder->replace(fileName_, *encoded); !written)
            return std::unexpected(RelayEnrolmentError::persistenceFailed(written.error()));
    }
    document_ = Document{schemaVersion, std::move(routes)};
    return {};
}

RelayRouteStore::Result<Routes> RelayRouteStore::removeWhere(const std::function<bool(const EnrolledRelayRoute&)>& drop) {
    Routes kept;
    Routes removed;
    for (const auto& route : document_.routes) (drop(route) ? removed : kept).push_back(route);
    if (removed.empty()) return removed;
    if (auto written = commit(std::move(kept)); !written) return std::unexpected(written.error());
    return removed;
}

RelayRouteStore::Result<Routes> RelayRouteStore::upsert(EnrolledRelayRoute route) {
    std::lock_guard guard(lock_);
    Routes kept;
    Routes replaced;
    for (const auto& stored : document_.routes)
        (stored.phoneId == route.phoneId || stored.routeId == route.routeId ? replaced : kept).push_back(stored);
    kept.push_back(std::move(route));
    if (auto written = commit(std::move(kept)); !written) return std::unexpected(written.error());
    return replaced;
}

RelayRouteStore::Result<std::optional<EnrolledRelayRoute>> RelayRouteStore::remove(std::string_view routeId) {
    std::lock_guard guard(lock_);
    auto removed = removeWhere([&](const auto& r) { return r.routeId == routeId; });
    if (!removed) return std::unexpected(removed.error());
    return removed->empty() ? std::nullopt : std::optional(removed->front());
}

RelayRouteStore::Result<Routes> RelayRouteStore::removeRoutes(std::string_view phoneId) {
    std::lock_guard guard(lock_);
    return removeWhere([&](const auto& r) { return r.phoneId == phoneId; });
}

RelayRouteStore::Result<void> RelayRouteStore::activate(std::string_view routeId) {
    std::lock_guard guard(lock_);
    auto found = std::ranges::find_if(document_.routes, [&](const auto& r) { return r.routeId == routeId; });
    if (found == document_.routes.end() || found->status == EnrolledRelayRoute::Status::active) return {};
    Routes changed = document_.routes;
    changed[static_cast<size_t>(found - document_.routes.begin())].status = EnrolledRelayRoute::Status::active;
    return commit(std::move(changed));
}

RelayRouteStore::Result<Routes> RelayRouteStore::retainRoutes(const std::map<std::string, std::string>& phoneKeys) {
    std::lock_guard guard(lock_);
    return removeWhere([&](const EnrolledRelayRoute& r) {
        auto key = phoneKeys.find(r.phoneId);
        return key == phoneKeys.end() || key->second != r.phoneEdPub;
    });
}

RelayRouteStore::Result<Routes> RelayRouteStore::retainRoutes(const std::set<std::string>& phoneIds) {
    std::lock_guard guard(lock_);
    return removeWhere([&](const EnrolledRelayRoute& r) { return !phoneIds.contains(r.phoneId); });
}

RelayRouteStore::Result<Routes> RelayRouteStore::removeUnauthorized() {
    Authorization check;
    Routes all;
    {
        std::lock_guard guard(lock_);
        check = isAuthorized_;
        all = document_.routes;
    }
    if (!check) return Routes{};
    std::set<std::string> refused;
    for (const auto& route : all)
        if (!check(route)) refused.insert(route.routeId);
    std::lock_guard guard(lock_);
    return removeWhere([&](const EnrolledRelayRoute& r) { return refused.contains(r.routeId); });
}

void RelayRouteStore::removeAll(bool deletingFile) {
    std::lock_guard guard(lock_);
    document_ = Document{};
    if (deletingFile && directory_) {
        std::error_code ignored;
        fs::remove(*directory_ / fileName_, ignored);
    }
}

}  // namespace vazadar

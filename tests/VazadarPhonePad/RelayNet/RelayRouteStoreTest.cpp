#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"
#include "VazadarPhonePad/Relay/RelayEnvelopeCipher.hpp"
#include "VazadarPhonePad/RelayNet/EnrolledRelayRouteRules.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/RelayTestPhone.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Error = RelayEnrolmentError;
using Status = EnrolledRelayRoute::Status;

std::string bytes(char c, size_t n) { return std::string(n, c); }

EnrolledRelayRoute route(char id, std::string phoneId, std::string label = "Phone", double at = 1000) {
    return *EnrolledRelayRouteRules::make(EnrolledRelayRoute{.routeId = bytes(id, 16),
                                                             .macId = "mac-1",
                                                             .phoneId = std::move(phoneId),
                                                             .label = std::move(label),
                                                             .platform = "ios",
                                                             .pxPub = bytes('\x09', 32),
                                                             .phoneEdPub = bytes('e', 32),
                                                             .accountTag = bytes('a', 16),
                                                             .endpoints = {"https://relay.example/v1"},
                                                             .enrolledAt = Date{at},
                                                             .status = Status::pendingClaim});
}

const std::string phoneA = "00000000-0000-4000-8000-00000000000a";
const std::string phoneB = "00000000-0000-4000-8000-00000000000b";
const std::string phoneC = "00000000-0000-4000-8000-00000000000c";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> labels(const RelayRouteStore::Routes& routes) {
    std::vector<std::string> out;
    for (const auto& r : routes) out.push_back(r.label);
    return out;
}

TEST(RelayRouteStore, FirstChangeCreatesPrivateFileAndReopens) {
    testing::TempFolder temp;
    const fs::path folder = temp.path() / "Vazadar" / "PhonePad";
    auto store = RelayRouteStore::open(folder);
    ASSERT_TRUE(store.has_value());
    EXPECT_TRUE((*store)->routes().empty());
    EXPECT_FALSE(fs::exists(folder));

    auto added = (*store)->upsert(route('r', phoneA));
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(added->empty());
    const fs::path file = folder / RelayRouteStore::defaultFileName;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    const std::string text = readAll(file);
    EXPECT_NE(text.find(R"("endpoints":["https:\/\/relay.example\/v1"])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("enrolledAt":"2001-01-01T00:16:40Z")"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with(R"({"routes":[{"accountTag":)")) << text;

    auto reopened = RelayRouteStore::open(folder);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ((*reopened)->routes(), (*store)->routes());

    // Readers take "/" unescaped as well.
    std::string plain = text;
    for (size_t at; (at = plain.find("\\/")) != std::string::npos;) plain.erase(at, 1);
    writeAll(file, plain);
    auto unescaped = RelayRouteStore::open(folder);
    ASSERT_TRUE(unescaped.has_value());
    EXPECT_EQ((*unescaped)->routes(), (*store)->routes());
}

TEST(RelayRouteStore, RefusesFilesItCannotTrust) {
    testing::TempFolder temp;
    auto good = *RelayRouteStore::open(temp.path() / "good");
    auto spaced = route('r', phoneA);
    spaced.label = "  Spaced  ";
    ASSERT_TRUE(good->upsert(spaced).has_value());
    const std::string valid = readAll(temp.path() / "good" / RelayRouteStore::defaultFileName);
    auto replaced = [&](std::string from, std::string to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    auto twice = [&] {
        JSON tree = *parseJSON(valid);
        tree["routes"].push_back(tree["routes"][0]);
        return *encodeJSON(tree);
    };
    struct Case {
        const char* name;
        std::string text;
        std::optional<Error> error;
        std::string prefix;  // for texts that carry a description
    };
    const std::vector<Case> cases{
        {"version 2", replaced(R"("version":1)", R"("version":2)"), Error::persistenceFailed("unsupported schema version 2"), ""},
        {"not JSON", "{routes", std::nullopt, "corrupt route store: "},
        {"unknown status", replaced(R"("pendingClaim")", R"("claimed")"), std::nullopt, "corrupt route store: "},
        {"missing key", replaced(R"("platform":"ios",)", ""), std::nullopt, "corrupt route store: "},
        {"duplicate routeId", twice(), Error::persistenceFailed("duplicate routeId"), ""},
        {"zero pxPub", replaced(R"("pxPub":"CQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQk=")",
                                R"("pxPub":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")"),
         Error::of(Error::Case::invalidPeerKey), ""},
        {"bad platform", replaced(R"("ios")", R"("iOS")"), Error::persistenceFailed("invalid platform"), ""},
    };
    for (const auto& c : cases) {
        const fs::path folder = temp.path() / c.name;
        writeAll(folder / RelayRouteStore::defaultFileName, c.text);
        auto store = RelayRouteStore::open(folder);
        ASSERT_FALSE(store.has_value()) << c.name;
        if (c.error) {
            EXPECT_EQ(store.error(), *c.error) << c.name;
        } else {
            EXPECT_EQ(store.error().kind(), Error::Case::persistenceFailed) << c.name;
            EXPECT_TRUE(store.error().text().starts_with(c.prefix)) << c.name << ": " << store.error();
        }
        EXPECT_EQ(readAll(folder / RelayRouteStore::defaultFileName), c.text) << c.name;
    }

    // A stored label keeps its spaces.
    auto reopened = *RelayRouteStore::open(temp.path() / "good");
    EXPECT_EQ(reopened->routes().front().label, "  Spaced  ");

    // A link in place of the file, and a folder in place of it, are read failures.
    const fs::path linked = temp.path() / "linked";
    fs::create_directories(linked);
    fs::create_symlink(temp.path() / "good" / RelayRouteStore::defaultFileName, linked / RelayRouteStore::defaultFileName);
    auto viaLink = RelayRouteStore::open(linked);
    ASSERT_FALSE(viaLink.has_value());
    EXPECT_TRUE(viaLink.error().text().starts_with("read failed: ")) << viaLink.error();
}

TEST(RelayRouteStore, ChangesFollowTheirRules) {
    testing::TempFolder temp;
    auto store = *RelayRouteStore::open(temp.path());
    ASSERT_TRUE(store->upsert(route('1', phoneA, "b-phone", 100)).has_value());
    ASSERT_TRUE(store->upsert(route('2', phoneB, "A-phone", 100)).has_value());
    ASSERT_TRUE(store->upsert(route('3', phoneC, "later", 200)).has_value());
    EXPECT_EQ(labels(store->routes()), (std::vector<std::string>{"later", "A-phone", "b-phone"}));

    // Same phone, or same route id: the old one goes.
    auto replaced = store->upsert(route('4', phoneA, "b-phone again", 50));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(labels(*replaced), (std::vector<std::string>{"b-phone"}));
    auto sameId = store->upsert(route('4', phoneC, "new phone", 60));
    ASSERT_TRUE(sameId.has_value());
    EXPECT_EQ(labels(*sameId), (std::vector<std::string>{"later", "b-phone again"}));
    EXPECT_EQ(labels(store->routes()), (std::vector<std::string>{"A-phone", "new phone"}));

    // Activating an active route, or a missing one, writes nothing.
    const fs::path file = temp.path() / RelayRouteStore::defaultFileName;
    ASSERT_TRUE(store->activate(bytes('4', 16)).has_value());
    EXPECT_EQ(store->route(bytes('4', 16))->status, Status::active);
    fs::remove(file);
    ASSERT_TRUE(store->activate(bytes('4', 16)).has_value());
    ASSERT_TRUE(store->activate(bytes('9', 16)).has_value());
    EXPECT_FALSE(fs::exists(file));

    EXPECT_EQ(store->routeForPhone(phoneB)->label, "A-phone");
    auto nothing = store->remove(bytes('9', 16));
    ASSERT_TRUE(nothing.has_value());
    EXPECT_FALSE(nothing->has_value());
    EXPECT_FALSE(fs::exists(file));
    auto removed = store->remove(bytes('2', 16));
    ASSERT_TRUE(removed.has_value() && removed->has_value());
    EXPECT_EQ((*removed)->label, "A-phone");
    EXPECT_TRUE(fs::exists(file));

    ASSERT_TRUE(store->upsert(route('5', phoneA, "x")).has_value());
    auto retained = store->retainRoutes(std::map<std::string, std::string>{{phoneA, bytes('e', 32)}, {phoneC, bytes('f', 32)}});
    ASSERT_TRUE(retained.has_value());
    EXPECT_EQ(labels(*retained), (std::vector<std::string>{"new phone"}));
    EXPECT_EQ(labels(*store->retainRoutes(std::set<std::string>{phoneB})), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(store->routes().empty());
}

TEST(RelayRouteStore, OnlyAuthorisedRoutesAreVisible) {
    testing::TempFolder temp;
    auto store = *RelayRouteStore::open(temp.path());
    ASSERT_TRUE(store->upsert(route('1', phoneA, "a")).has_value());
    ASSERT_TRUE(store->upsert(route('2', phoneB, "b")).has_value());
    EXPECT_TRUE(store->authorizedRoutes().empty());
    EXPECT_FALSE(store->authorizedRoute(bytes('1', 16)).has_value());
    EXPECT_EQ(store->routes().size(), 2u);

    // The check may use the store: it is never called under its lock.
    store->setIsAuthorized([&store](const EnrolledRelayRoute& r) { return r.phoneId == phoneA && store->route(r.routeId).has_value(); });
    EXPECT_EQ(labels(store->authorizedRoutes()), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(store->authorizedRoute(bytes('1', 16)).has_value());
    EXPECT_FALSE(store->authorizedRoute(bytes('2', 16)).has_value());
    auto dropped = store->removeUnauthorized();
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(labels(*dropped), (std::vector<std::string>{"b"}));
    EXPECT_EQ(labels((*RelayRouteStore::open(temp.path()))->routes()), (std::vector<std::string>{"a"}));
    store->setIsAuthorized(nullptr);
}

TEST(RelayRouteStore, FailedWriteLeavesMemoryAndFolderAsTheyWere) {
    testing::TempFolder temp;
    const fs::path folder = temp.path() / "PhonePad";
    auto store = *RelayRouteStore::open(folder);
    ASSERT_TRUE(store->upsert(route('1', phoneA)).has_value());
    const auto before = store->routes();
    fs::remove_all(folder);
    writeAll(folder, "");  // a file where the folder was
    auto failed = store->upsert(route('2', phoneB));
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().text().starts_with("directory setup failed: ")) << failed.error();
    EXPECT_EQ(store->routes(), before);
    EXPECT_FALSE(store->activate(bytes('1', 16)).has_value());
    EXPECT_EQ(store->routes(), before);

    // Back to a folder: no temp file is ever left.
    fs::remove(folder);
    ASSERT_TRUE(store->upsert(route('2', phoneB)).has_value());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{std::string(RelayRouteStore::defaultFileName)}));
}

TEST(RelayRouteStore, MemoryOnlyAndEmptying) {
    auto memory = *RelayRouteStore::open(std::nullopt);
    ASSERT_TRUE(memory->upsert(route('1', phoneA)).has_value());
    EXPECT_EQ(memory->routes().size(), 1u);

    testing::TempFolder temp;
    auto store = *RelayRouteStore::open(temp.path());
    ASSERT_TRUE(store->upsert(route('1', phoneA)).has_value());
    store->removeAll(false);
    EXPECT_TRUE(store->routes().empty());
    EXPECT_EQ((*RelayRouteStore::open(temp.path()))->routes().size(), 1u);
    store->removeAll(true);
    EXPECT_FALSE(fs::exists(temp.path() / RelayRouteStore::defaultFileName));
}

TEST(RelayRouteStore, RouteRulesAndContext) {
    EXPECT_EQ(route('\0', phoneA).id(), std::string(22, 'A'));
    auto check = [](auto change) {
        EnrolledRelayRoute r = route('1', phoneA);
        change(r);
        auto made = EnrolledRelayRouteRules::make(r);
        return made ? std::optional<Error>() : std::optional<Error>(made.error());
    };
    EXPECT_EQ(check([](auto& r) { r.routeId = bytes('1', 15); }), Error::persistenceFailed("invalid routeId length"));
    EXPECT_EQ(check([](auto& r) { r.macId = " \n"; }), Error::persistenceFailed("invalid macId"));
    EXPECT_EQ(check([](auto& r) { r.phoneId = "00000000-0000-4000-8000-00000000000A"; }), Error::persistenceFailed("invalid phoneId"));
    EXPECT_EQ(check([](auto& r) { r.label = std::string(129, 'l'); }), Error::persistenceFailed("invalid label"));
    EXPECT_EQ(check([](auto& r) { r.platform = "windows"; }), Error::persistenceFailed("invalid platform"));
    EXPECT_EQ(check([](auto& r) { r.pxPub = bytes('\0', 32); }), Error::of(Error::Case::invalidPeerKey));
    EXPECT_EQ(check([](auto& r) { r.phoneEdPub = bytes('e', 31); }), Error::persistenceFailed("invalid phoneEdPub length"));
    EXPECT_EQ(check([](auto& r) { r.accountTag = bytes('a', 17); }), Error::persistenceFailed("invalid accountTag length"));
    EXPECT_EQ(check([](auto& r) { r.endpoints = std::vector<std::string>(9, "https://x"); }), Error::persistenceFailed("invalid endpoints"));
    EXPECT_EQ(route('1', phoneA, " Pixel \n").label, "Pixel");

    // The route's context seals an envelope its phone opens.
    testing::RelayTestPhone phone;
    auto mac = *RelayStaticKeyPair::generate();
    EnrolledRelayRoute r = route('1', phoneA);
    r.pxPub = phone.pxPub();
    auto context = routeContext(r, mac);
    ASSERT_TRUE(context.has_value());
    testing::TempFolder temp;
    auto counters = *RelayCounterStore::open(temp.path());
    const std::string ca = bytes('c', 8);
    auto sealed = RelayEnvelopeCipher::sealMessage(RelayDirection::macToPhone, *context, ca, JSON{{"kind", "ping"}}, 1767225600000,
                                                   *counters, std::nullopt, false);
    ASSERT_TRUE(sealed.has_value()) << sealed.error();
    auto opened = phone.open(sealed->wireJson, r.routeId, mac.publicKeyRaw());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(opened->object["kind"], "ping");
    r.routeId = bytes('1', 15);
    EXPECT_EQ(routeContext(r, mac).error(), RelayCoreError::invalidFieldLength("route"));
}

}  // namespace
}  // namespace vazadar

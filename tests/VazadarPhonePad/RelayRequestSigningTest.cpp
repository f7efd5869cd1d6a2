#include <gtest/gtest.h>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <sstream>
#include <string>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"

using namespace vazadar;
namespace http = boost::beast::http;
using Request = http::request<http::string_body>;

namespace {

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

// The Mac's side: a request to the relay with its signed headers.
Request signedRequest(const Ed25519Key& key, http::verb method, const std::string& target, const std::string& body) {
    Request request(method, target, 11);
    request.set(http::field::host, "relay.test");
    request.body() = body;
    request.prepare_payload();
    const std::string path = target.substr(0, target.find('?'));
    const std::string timestamp =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    const std::string nonce = RelayCoding::hex(*RelayCoding::randomBytes(8));
    const std::string message = RelayCoding::requestSigningMessage(view(request.method_string()), path, body, timestamp, nonce);
    request.set("X-Vazadar-Ts", timestamp);
    request.set("X-Vazadar-Nonce", nonce);
    request.set("X-Vazadar-Sig", base64Encode(*key.sign(message)));
    request.set("X-Vazadar-Mac-Pub", base64Encode(key.publicKey()));
    return request;
}

// The bytes on the wire, read back as the relay reads them.
Request throughTheWire(const Request& request) {
    std::ostringstream wire;
    wire << request;
    const std::string bytes = wire.str();
    http::request_parser<http::string_body> parser;
    boost::beast::error_code error;
    parser.eager(true);
    parser.put(boost::asio::buffer(bytes), error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(parser.is_done());
    return parser.release();
}

// The relay's side: rebuild the message from what arrived and verify it with the key the
// request names.
bool relayAccepts(const Request& request) {
    const std::string_view target = view(request.target());
    auto publicKey = RelayCoding::base64Decode(view(request["X-Vazadar-Mac-Pub"]));
    auto signature = RelayCoding::base64Decode(view(request["X-Vazadar-Sig"]));
    if (!publicKey || !signature) return false;
    const std::string message = RelayCoding::requestSigningMessage(view(request.method_string()), target.substr(0, target.find('?')),
                                                                   request.body(), view(request["X-Vazadar-Ts"]),
                                                                   view(request["X-Vazadar-Nonce"]));
    return Ed25519Key::verify(*publicKey, message, *signature);
}

}  // namespace

TEST(RelayRequestSigningTest, RelayRebuildsAndVerifiesTheSignedMessage) {
    auto key = Ed25519Key::generate();
    ASSERT_TRUE(key);
    const Request post = signedRequest(*key, http::verb::post, "/v1/env", R"({"route":"AAAA","ct":"x/y"})");
    EXPECT_TRUE(relayAccepts(throughTheWire(post)));
    EXPECT_EQ(post["X-Vazadar-Nonce"].size(), 16u);
    EXPECT_EQ(post["X-Vazadar-Sig"].size(), 88u);
    EXPECT_EQ(post["X-Vazadar-Mac-Pub"].size(), 44u);

    const Request upgrade = signedRequest(*key, http::verb::get, "/v1/ws", "");
    EXPECT_TRUE(relayAccepts(throughTheWire(upgrade)));
    const Request poll = signedRequest(*key, http::verb::get, "/v1/poll?wait=20", "");
    EXPECT_TRUE(relayAccepts(throughTheWire(poll)));
}

TEST(RelayRequestSigningTest, AnyChangeToTheSignedPartsIsRefused) {
    auto key = Ed25519Key::generate();
    ASSERT_TRUE(key);
    const Request original = signedRequest(*key, http::verb::post, "/v1/env", R"({"n":1})");
    ASSERT_TRUE(relayAccepts(original));

    auto changed = [&](auto change) {
        Request copy = original;
        change(copy);
        copy.prepare_payload();
        return relayAccepts(throughTheWire(copy));
    };
    EXPECT_FALSE(changed([](Request& r) { r.method(http::verb::put); }));
    EXPECT_FALSE(changed([](Request& r) { r.target("/v1/poll"); }));
    EXPECT_FALSE(changed([](Request& r) { r.body() = R"({"n":2})"; }));
    EXPECT_FALSE(changed([](Request& r) { r.body() += " "; }));
    EXPECT_FALSE(changed([](Request& r) { r.set("X-Vazadar-Ts", std::string(view(r["X-Vazadar-Ts"])) + "0"); }));
    EXPECT_FALSE(changed([](Request& r) { r.set("X-Vazadar-Nonce", "0000000000000000"); }));
    EXPECT_FALSE(changed([&](Request& r) { r.set("X-Vazadar-Mac-Pub", base64Encode(Ed25519Key::generate()->publicKey())); }));
    EXPECT_FALSE(changed([](Request& r) { r.erase("X-Vazadar-Sig"); }));
    // Neither the host nor the query is covered: the relay has to hold the time window and
    // refuse a nonce it has seen.
    EXPECT_TRUE(changed([](Request& r) { r.set(http::field::host, "elsewhere.test"); }));
    EXPECT_TRUE(changed([](Request& r) { r.target("/v1/env?x=1"); }));
}

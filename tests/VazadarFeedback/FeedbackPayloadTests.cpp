#include <gtest/gtest.h>

#include "VazadarFeedback/Values/FeedbackPayload.hpp"
#include "VazadarFeedback/Values/PrettyJSON.hpp"

namespace vazadar {
namespace {

const std::string uuid = "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9";
const std::string hash = "q1w2e3r4t5y6u7i8o9p0aS";

std::expected<FeedbackPayload, FeedbackError> make(std::string_view message, std::string_view email = "", std::string machineHash = hash,
                                                   std::optional<FeedbackDiagnostics> diagnostics = std::nullopt) {
    return FeedbackPayload::make(uuid, FeedbackKind::bug, message, email, "1.4.2", std::move(machineHash), std::move(diagnostics));
}

FeedbackDiagnostics diagnostics() {
    return FeedbackDiagnostics::make("1.4.2", "1234", "6.8.0", true, {"codex", "claude-code", "com.example.tool"},
                                     {.autoTakeOverOnLaunch = true, .keyActionsEnabled = true, .showBackgroundSessions = false,
                                      .handoverOnSleep = true});
}

TEST(FeedbackPayload, ValidatesMessageAddressAndHashInThatOrder) {
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // one flag, two scalars
    struct Case {
        std::string name;
        std::string message;
        std::string email;
        std::string hash;
        std::optional<FeedbackError> error;
    } cases[] = {
        {"white space only", " \n\t\xE2\x80\xA8 ", "", hash, FeedbackError::invalidMessage},
        {"4000 scalars", std::string(4000, 'a'), "", hash, std::nullopt},
        {"4001 scalars", std::string(4001, 'a'), "", hash, FeedbackError::invalidMessage},
        {"2000 flags = 4000 scalars", [&] { std::string s; for (int i = 0; i < 2000; ++i) s += flag; return s; }(), "", hash, std::nullopt},
        {"2000 flags and one", [&] { std::string s = "x"; for (int i = 0; i < 2000; ++i) s += flag; return s; }(), "", hash,
         FeedbackError::invalidMessage},
        {"tab, line feed, return", "a\tb\nc\rd", "", hash, std::nullopt},
        {"U+0085 inside", "a\xC2\x85" "b", "", hash, std::nullopt},
        {"NUL", std::string("a\0b", 3), "", hash, FeedbackError::invalidMessage},
        {"BEL", "a\x07" "b", "", hash, FeedbackError::invalidMessage},
        {"ESC", "a\x1B" "b", "", hash, FeedbackError::invalidMessage},
        {"DEL", "a\x7F" "b", "", hash, FeedbackError::invalidMessage},
        {"address of spaces", "hi", "   ", hash, std::nullopt},
        {"address", "hi", " me@example.org ", hash, std::nullopt},
        {"address without a dot", "hi", "me@example", hash, FeedbackError::invalidEmail},
        {"address of 255 bytes", "hi", std::string(243, 'a') + "@example.org", hash, FeedbackError::invalidEmail},
        {"address of 254 bytes", "hi", std::string(242, 'a') + "@example.org", hash, std::nullopt},
        {"bad message and address", "", "x", hash, FeedbackError::invalidMessage},
        {"bad address and hash", "hi", "x", "short", FeedbackError::invalidEmail},
        {"hash of 21", "hi", "", hash.substr(1), FeedbackError::invalidMachineHash},
        {"hash of 23", "hi", "", hash + "a", FeedbackError::invalidMachineHash},
        {"hash with +", "hi", "", "+" + hash.substr(1), FeedbackError::invalidMachineHash},
        {"hash with /", "hi", "", "/" + hash.substr(1), FeedbackError::invalidMachineHash},
    };
    for (const auto& c : cases) {
        auto payload = make(c.message, c.email, c.hash);
        if (c.error) EXPECT_EQ(payload.error(), *c.error) << c.name;
        else EXPECT_TRUE(payload.has_value()) << c.name << ": " << (payload ? "" : description(payload.error()));
    }
    auto trimmed = make("\n  two\n lines \t\n", "  ");
    ASSERT_TRUE(trimmed.has_value());
    EXPECT_EQ(trimmed->message, "two\n lines");
    EXPECT_EQ(trimmed->email, std::nullopt);
    EXPECT_EQ(trimmed->id, "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9");
    EXPECT_EQ(trimmed->jsonText().find("\"email\""), std::string::npos);
}

TEST(FeedbackDiagnostics, NormalisesWhatDoesNotFit) {
    struct Case {
        std::string version, build, system, wantVersion, wantBuild, wantSystem;
    } cases[] = {
        {"1.4.2", "1234", "14.5", "1.4.2", "1234", "14.5"},
        {"1.4.2-beta.3", "", "14.5.1", "1.4.2-beta.3", "0", "14.5.1"},
        {"1.4", "123456789", "100.1", "dev", "0", "0.0"},
        {"v1.4.2", "12a", "14", "dev", "0", "0.0"},
        {"1.4.2-Beta", "1", "6.8", "dev", "1", "6.8"},
        {"1.4." + std::string(62, '2'), "1", "6.8", "dev", "1", "6.8"},
    };
    for (const auto& c : cases) {
        auto d = FeedbackDiagnostics::make(c.version, c.build, c.system, false, {}, {});
        EXPECT_EQ(d.appVersion, c.wantVersion) << c.version;
        EXPECT_EQ(d.appBuild, c.wantBuild) << c.build;
        EXPECT_EQ(d.systemVersion, c.wantSystem) << c.system;
    }
    EXPECT_EQ(diagnostics().enabledAgents, (std::vector<std::string>{"claude-code", "codex"}));
}

TEST(FeedbackPayload, WireFormIsSortedPrettyPrintedAndRoundTrips) {
    auto payload = FeedbackPayload::make(uuid, FeedbackKind::idea, "Paths like a/b \"quoted\"\nnext", "me@example.org", "1.4.2", hash,
                                         diagnostics());
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->jsonText(), R"({
  "app_version" : "1.4.2",
  "diagnostics" : {
    "app_build" : "1234",
    "app_version" : "1.4.2",
    "enabled_agents" : [
      "claude-code",
      "codex"
    ],
    "keypad_connected" : true,
    "macos_version" : "6.8.0",
    "settings" : {
      "auto_take_over_on_launch" : true,
      "handover_on_sleep" : true,
      "key_actions_enabled" : true,
      "show_background_sessions" : false
    }
  },
  "email" : "me@example.org",
  "id" : "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9",
  "kind" : "idea",
  "machine_hash" : "q1w2e3r4t5y6u7i8o9p0aS",
  "message" : "Paths like a/b \"quoted\"\nnext",
  "source" : "app"
})");
    auto decoded = JSONValue::decode(payload->jsonText());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(FeedbackPayload::fromJSONValue(*decoded), *payload);
    EXPECT_EQ(PrettyJSON::print(JSONValue(JSONValue::Object{{"e", JSONValue::Array{}}, {"c", "\x01"}})),
              "{\n  \"c\" : \"\\u0001\",\n  \"e\" : []\n}");
}

TEST(FeedbackPayload, TheWireFormMayTakeExactly16384Bytes) {
    auto base = make("x", "", hash, diagnostics());
    ASSERT_TRUE(base.has_value());
    const size_t overhead = base->jsonText().size() - 1;
    // A message of four-byte scalars fills the form to the limit within the 4000-scalar cap.
    const size_t room = FeedbackPayload::maxWireBytes - overhead;
    std::string message;
    while (message.size() + 4 <= room) message += "\xF0\x9F\x98\x80";
    message += std::string(room - message.size(), 'x');
    auto exact = make(message, "", hash, diagnostics());
    ASSERT_TRUE(exact.has_value()) << description(exact.error());
    EXPECT_EQ(exact->jsonText().size(), FeedbackPayload::maxWireBytes);
    EXPECT_EQ(make(message + "x", "", hash, diagnostics()).error(), FeedbackError::payloadTooLarge);
    EXPECT_TRUE(make(message + "x", "", hash, std::nullopt).has_value()) << "leaving out diagnostics shrinks it";
}

TEST(FeedbackPayload, TheMailLinkCarriesTheSubjectAndTheExactBody) {
    auto payload = FeedbackPayload::make(uuid, FeedbackKind::idea, "a&b=c?\nd e", "", "1.4.2", hash, std::nullopt);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->mailtoURL(""), std::nullopt);
    const auto url = payload->mailtoURL("feedback@vazadar.example");
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->starts_with("mailto:feedback@vazadar.example?subject=Vazadar%20feedback%3A%20idea&body=%7B%0A%20%20%22app_version%22"))
        << *url;
    // Decoding the body value gives the wire form back byte for byte.
    const std::string encoded = url->substr(url->find("&body=") + 6);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        ASSERT_NE(encoded[i], '&');
        if (encoded[i] == '%') {
            decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    EXPECT_EQ(decoded, payload->jsonText());
}

TEST(FeedbackKind, RawValuesAndErrorTexts) {
    std::vector<std::string> raw;
    for (auto kind : FeedbackKinds::all) raw.emplace_back(FeedbackKinds::rawValue(kind));
    EXPECT_EQ(raw, (std::vector<std::string>{"bug", "idea", "complaint", "other"}));
    EXPECT_EQ(FeedbackKinds::fromRawValue("complaint"), FeedbackKind::complaint);
    EXPECT_EQ(FeedbackKinds::fromRawValue("Bug"), std::nullopt);
    EXPECT_EQ(description(FeedbackError::payloadTooLarge), "Feedback exceeds 16 KB. Shorten the message or leave out diagnostics.");
    EXPECT_EQ(description(FeedbackError::queueFull), "There are 20 queued messages. Please use email or wait for them to send.");
}

}  // namespace
}  // namespace vazadar

// The services client's pure parts: reply decoding, projections, texts and the Features
// pane's models.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Services/Client/ExportPreviewProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/FeaturesProjection.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesRegistration.hpp"
#include "Vazadar/VazadarApp/Services/Features/ExportPreviewModel.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeatureTexts.hpp"
#include "Vazadar/VazadarApp/Services/Features/FeaturesPaneModel.hpp"
#include "Vazadar/VazadarApp/Services/Features/ServicesWindowKind.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using Error = ServicesClientError;

JSONValue json(std::string_view text) {
    auto value = JSONValue::decode(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : JSONValue();
}

std::optional<FeaturesProjection> features(std::string_view text) { return FeaturesProjection::decode(json(text)); }
std::optional<ExportPreviewProjection> preview(std::string_view text) { return ExportPreviewProjection::decode(json(text)); }

TEST(ServicesReplies, DecodeIntoResultOrError) {
    struct Case {
        std::string line;
        ServicesClient::Result expected;
    };
    const std::vector<Case> cases = {
        {R"({"jsonrpc":"2.0","id":1,"error":{"code":-32050,"message":"m"}})", std::unexpected(Error::remote(-32050, "m"))},
        {R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"m","data":{"code":"CONFLICT"}}})",
         std::unexpected(Error::core(-32000, "CONFLICT", "m"))},
        {R"({"id":1,"error":{"code":"x","message":7,"data":{"code":3}}})", std::unexpected(Error::remote(0, ""))},
        {R"({"id":1,"error":{"code":1.5}})", std::unexpected(Error::remote(0, ""))},
        {R"({"jsonrpc":"2.0","id":1,"result":null})", std::string("null")},
        {R"({"id":1,"result":5})", std::string("5")},
        {R"({"id":1,"result":"t"})", std::string("\"t\"")},
        {R"({"id":1,"result":[true,{"b":1,"a":2}]})", std::string(R"([true,{"a":2,"b":1}])")},
        {R"({"id":1,"error":"text","result":{"a":1}})", std::string(R"({"a":1})")},
        {R"({"id":1})", std::unexpected(Error::malformedReply())},
        {R"([1])", std::unexpected(Error::malformedReply())},
        {"not json", std::unexpected(Error::malformedReply())},
    };
    for (const auto& c : cases) EXPECT_EQ(ServicesClient::decodeReply(c.line), c.expected) << c.line;
}

TEST(ServicesProjections, FeaturesDropOnlyWhatDoesNotDecode) {
    auto decoded = features(R"({"features":[{"feature_key":"spawn","toggle":true},{"feature_key":7},"x",
        {"feature_key":"crosstalk","accepted_work":{"running":"2"}},
        {"feature_key":"crosstalk","accepted_work":null,"reason":"quota"},
        {"feature_key":"crosstalk","reason":"second"},
        {"feature_key":"shared_memory","accepted_work":{"running":2.0,"queued":-1,"indexing":null}}]})");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->features.size(), 4u);
    EXPECT_EQ(decoded->features[0].toggle, true);
    EXPECT_EQ(decoded->status(ServicesFeature::crosstalk).reason, "quota");  // the first of two
    EXPECT_FALSE(decoded->status(ServicesFeature::crosstalk).acceptedWork);
    const auto memory = decoded->status(ServicesFeature::sharedMemory).acceptedWork;
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->running, 2);
    EXPECT_EQ(memory->queued, -1);
    EXPECT_EQ(memory->indexing, std::nullopt);

    for (auto text : {R"({"features":"none"})", "{}", R"({"features":null})"}) {
        auto empty = features(text);
        ASSERT_TRUE(empty) << text;
        EXPECT_TRUE(empty->features.empty()) << text;
        EXPECT_EQ(empty->status(ServicesFeature::spawn), FeatureStatusProjection{});
    }
    EXPECT_FALSE(features("[]"));
    // Numbers must be whole and inside 64 bits.
    EXPECT_TRUE(features(R"({"features":[{"feature_key":"spawn","accepted_work":{"queued":1.5}}]})")->features.empty());
    EXPECT_TRUE(features(R"({"features":[{"feature_key":"spawn","accepted_work":{"queued":1e19}}]})")->features.empty());
    // A key in capitals names no feature.
    EXPECT_FALSE(features(R"({"features":[{"feature_key":"SPAWN"}]})")->find(ServicesFeature::spawn));
    EXPECT_EQ(servicesFeatureFromString("shared_memory"), ServicesFeature::sharedMemory);
    EXPECT_EQ(servicesFeatureFromString("Shared_Memory"), std::nullopt);
}

TEST(ServicesProjections, AcceptedWorkIdle) {
    for (auto [text, idle] : std::vector<std::pair<std::string, bool>>{
             {R"({"running":0,"queued":-1})", true}, {"{}", true}, {R"({"deliveries":1})", false}}) {
        auto work = AcceptedWorkProjection::decode(json(text));
        ASSERT_TRUE(work) << text;
        EXPECT_EQ(work->isIdle(), idle) << text;
    }
}

TEST(ServicesProjections, ExportPreviewReadsEachMemberAlone) {
    EXPECT_EQ(preview(R"({"participating":"yes","participation":"withdrawn"})")->participating, false);
    EXPECT_EQ(preview(R"({"participation":"paused"})")->participating, std::nullopt);
    EXPECT_EQ(preview(R"({"participation":true,"participating":false})")->participating, false);
    EXPECT_EQ(preview(R"({"participation":"participating"})")->participating, true);
    EXPECT_EQ(preview(R"({"preview_hash":"h1"})")->previewHash, "h1");
    EXPECT_EQ(preview(R"({"previewHash":5,"preview_hash":"h1"})")->previewHash, "h1");
    EXPECT_EQ(preview(R"({"fields":"x","purpose":3})")->fields, std::nullopt);
    EXPECT_EQ(preview(R"({"purpose":3})")->purpose, std::nullopt);
    auto fields = preview(R"({"fields":[{"name":"day","meaning":"calendar day","value":"d"},3,{"name":"n","value":"v"}]})");
    ASSERT_TRUE(fields && fields->fields);
    EXPECT_EQ(*fields->fields, (std::vector<ExportPreviewProjection::Field>{{"day", "calendar day"}, {"n", "v"}}));
    EXPECT_FALSE(preview("\"x\""));
}

TEST(FeatureTexts, StatusLabelsAndReasons) {
    using enum FeatureStatusTone;
    auto status = [](std::string_view text) { return FeatureStatusProjection::decode(json(text)); };
    struct Case {
        std::optional<FeatureStatusProjection> status;
        std::string text;
        FeatureStatusTone tone;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Unknown", problem},
        {status(R"({"health":"unavailable","effective":true})"), "Unavailable", problem},
        {status(R"({"health":"degraded","effective":true})"), "Degraded", attention},
        {status(R"({"health":"starting","toggle":false})"), "Starting", attention},
        {status(R"({"health":"ok","effective":true})"), "Active", on},
        {status(R"({"toggle":false})"), "Off", off},
        {status(R"({})"), "Unknown", problem},
        {status(R"({"toggle":true,"effective":false,"reason":"quota"})"), "Usage limit reached", attention},
        {status(R"({"toggle":true,"effective":false,"reason":"OK"})"), "Unknown", attention},
        {status(R"({"toggle":true,"reason":"provider_unavailable"})"), "Provider unavailable", attention},
    };
    for (const auto& c : cases) EXPECT_EQ(featureStatusLabel(c.status), std::pair(c.text, c.tone)) << c.text;
    EXPECT_EQ(featureReasonText(std::nullopt), "Unknown");
    EXPECT_EQ(featureReasonText("toggle_off"), "Off");
    EXPECT_EQ(featureReasonText("client_denied"), "Client access denied");

    EXPECT_EQ(countPhrase(1, "task running", "tasks running"), "1 task running");
    EXPECT_EQ(countPhrase(2, "task running", "tasks running"), "2 tasks running");
    for (auto none : {std::optional<int64_t>(0), std::optional<int64_t>(-3), std::optional<int64_t>()})
        EXPECT_EQ(countPhrase(none, "a", "b"), std::nullopt);
}

TEST(FeatureTexts, ErrorSentences) {
    const std::string rebuilt = "The services helper is from another Vazadar build. Restart Vazadar.";
    const std::vector<std::pair<Error, std::string>> cases = {
        {Error::refused("version_mismatch"), rebuilt},
        {Error::refused("protocol_mismatch"), rebuilt},
        {Error::refused("draining"), "Vazadar services are restarting for an update."},
        {Error::refused(""), "Vazadar services refused this app's connection."},
        {Error::remote(1, "m"), "Vazadar services could not complete the last request."},
        {Error::core(1, "C", "m"), "Vazadar services could not complete the last request."},
        {Error::transport("x"), "Vazadar services did not answer."},
        {Error::malformedReply(), "Vazadar services did not answer."},
        {Error::notRunning(), "Vazadar services are not running on this computer."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.userMessage(), text);
}

TEST(FeaturesPaneModel, RowsBeforeAndAfterTheFirstAnswer) {
    const std::vector<ServicesFeature> order(allServicesFeatures.begin(), allServicesFeatures.end());
    auto empty = FeaturesPaneModel::build(std::nullopt, std::nullopt, "/s/vazadar.sock", order);
    ASSERT_EQ(empty.rows.size(), 3u);
    for (const auto& row : empty.rows) {
        EXPECT_FALSE(row.toggleOn);
        EXPECT_EQ(row.caption, FeaturesPaneModel::caption(row.feature, false));
        EXPECT_EQ(row.statusText, "Unknown");
        EXPECT_EQ(row.tone, FeatureStatusTone::problem);
    }
    EXPECT_EQ(empty.connectionText, std::nullopt);
    EXPECT_EQ(empty.advanced, (std::vector<FeatureDiagnosticLine>{{"Helper socket", "/s/vazadar.sock"}, {"Protocol", "1"}}));

    auto model = FeaturesPaneModel::build(
        features(R"({"features":[{"feature_key":"spawn","toggle":true,"effective":false,"reason":"provider_unavailable"}]})"),
        Error::transport("x"), "/s/vazadar.sock", order);
    const auto& spawn = model.rows[2];
    EXPECT_EQ(spawn.title, "Spawn");
    EXPECT_TRUE(spawn.toggleOn);
    EXPECT_EQ(spawn.caption, "Start agent runs from a brief and review what they change.");
    EXPECT_EQ(spawn.statusText, "Provider unavailable");
    EXPECT_EQ(spawn.tone, FeatureStatusTone::attention);
    EXPECT_EQ(model.connectionText, "Vazadar services did not answer.");
}

TEST(FeaturesPaneModel, SwitchingOffAsksOnlyWithPendingWork) {
    auto projection = features(R"({"features":[
        {"feature_key":"crosstalk","accepted_work":{"deliveries":1}},
        {"feature_key":"spawn","accepted_work":{"running":0,"queued":3}},
        {"feature_key":"shared_memory","accepted_work":{"running":0,"indexing":null}}]})");
    auto ask = [&](ServicesFeature feature, bool on) { return FeaturesPaneModel::toggleDecision(feature, on, projection); };

    auto crosstalk = ask(ServicesFeature::crosstalk, false);
    ASSERT_TRUE(crosstalk.confirm);
    EXPECT_EQ(crosstalk.confirm->title, "Turn off Crosstalk?");
    EXPECT_EQ(crosstalk.confirm->workLines, std::vector<std::string>{"1 accepted message still being delivered"});
    EXPECT_EQ(crosstalk.confirm->cancelIntents(),
              (std::vector<FeaturesIntent>{FeaturesIntent::cancelAcceptedWork(ServicesFeature::crosstalk),
                                           FeaturesIntent::setEnabled(ServicesFeature::crosstalk, false)}));
    EXPECT_EQ(ask(ServicesFeature::spawn, false).confirm->workLines,
              std::vector<std::string>{"3 queued requests, held while Spawn is off"});
    const auto direct = [](ServicesFeature f, bool on) { return FeatureToggleDecision{std::nullopt, {FeaturesIntent::setEnabled(f, on)}}; };
    EXPECT_EQ(ask(ServicesFeature::sharedMemory, false), direct(ServicesFeature::sharedMemory, false));
    EXPECT_EQ(ask(ServicesFeature::crosstalk, true), direct(ServicesFeature::crosstalk, true));
    EXPECT_EQ(FeaturesPaneModel::toggleDecision(ServicesFeature::spawn, false, std::nullopt), direct(ServicesFeature::spawn, false));

    EXPECT_EQ(FeaturesPaneModel::pendingWorkLines(ServicesFeature::crosstalk, {2, 1, 2, 1}),
              (std::vector<std::string>{"2 tasks running", "1 queued request", "2 accepted messages still being delivered",
                                        "1 indexing job in progress"}));
}

TEST(ExportPreviewModel, LinesFieldsAndFallbackDocument) {
    EXPECT_FALSE(ExportPreviewModel::make(std::nullopt));
    auto model = ExportPreviewModel::make(
        preview(R"({"purpose":"p","participating":true,"fields":[{"name":"a","meaning":"1"},{"value":"x"},{"name":"a","value":"2"},{"name":"b"}]})"));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->participating);
    EXPECT_EQ(model->lines, (std::vector<FeatureDiagnosticLine>{{"Purpose", "p"}, {"Recipient", "Unknown"}, {"Retention", "Unknown"}}));
    EXPECT_EQ(model->fields, (std::vector<FeatureDiagnosticLine>{{"a", "1"}, {"a", "2"}, {"b", "Unknown"}}));
    EXPECT_EQ(exportFallbackDocument(model->fields), "{\n  \"a\" : \"1\",\n  \"b\" : \"Unknown\"\n}");
    EXPECT_EQ(exportFallbackDocument({}), "{}");
}

TEST(ServicesWindowKinds, NamesTitlesAndFrames) {
    EXPECT_EQ(servicesWindowKindFromString("connections"), ServicesWindowKind::connections);
    EXPECT_EQ(servicesWindowKindFromString("Connections"), std::nullopt);
    EXPECT_EQ(ServicesWindowKinds::windowTitle(ServicesWindowKind::connections), "Vazadar Connections");
    EXPECT_EQ(ServicesWindowKinds::frameKey(ServicesWindowKind::sharedMemory), "VazadarServices.sharedMemory");
}

TEST(ServicesRegistration, TheApplicationsRegistrationIsTheFirstNativeOneInForce) {
    testing::TempFolder folder{"vzreg"};
    auto write = [&](const std::string& name, const std::string& text) { testing::writeFile(folder / name, text); };
    EXPECT_EQ(ServicesRegistration::native(folder / "missing"), std::nullopt);
    write("reg_a.json", R"({"id":"reg_a","secret":"sa","modules":["native"],"revoked":true})");
    write("reg_b.json", R"({"id":"reg_b","secret":"sb","modules":["native","spawn"]})");
    write("reg_c.json", "not json");
    write("other.json", R"({"id":"other","secret":"so","modules":["native"]})");
    EXPECT_EQ(ServicesRegistration::native(folder.path()), std::nullopt);
    write("reg_d.json", R"({"id":"reg_d","secret":"sd","modules":["native"],"revoked":"yes"})");
    write("reg_e.json", R"({"id":"reg_e","secret":"se","modules":["native"]})");
    EXPECT_EQ(ServicesRegistration::native(folder.path()), (ServicesRegistration{"reg_d", "sd"}));
}

}  // namespace
}  // namespace vazadar

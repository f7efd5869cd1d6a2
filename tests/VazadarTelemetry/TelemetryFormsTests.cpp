#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Store/TelemetryFile.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

TelemetryFile fullFile() {
    TelemetryFile file;
    file.days.push_back(worstCaseDay());
    DayAggregate small("2025-03-15", telemetryEnvironment());
    small.environment.developerBuild = std::nullopt;
    small.record(TelemetrySample::empty(TelemetrySettings::defaults()));
    small.settings.reset();
    file.days.push_back(small);
    file.running = true;
    file.stopUntil = Date::fromUnix(1700000000.5);
    file.lastPartialAt = Date::fromUnix(1741910400.25);
    ExitRecord diagnosed = crashRecord(1, 0);
    diagnosed.kind = "EXC_BAD_ACCESS";
    diagnosed.src = "mk";
    diagnosed.sig = 1;
    diagnosed.frames = std::vector<ExitRecord::Frame>{{std::nullopt, std::nullopt, "unknown"}};
    file.exits = std::vector<ExitRecord>{crashRecord(0, 4), diagnosed};
    return file;
}

DecodeResult<DayAggregate> decodeDay(const JSON& json) { return decodeJSON<DayAggregate>(*encodeJSON(json)); }

}  // namespace

TEST(TelemetryForms, AFullFileSurvivesEncodingAndDecoding) {
    const TelemetryFile file = fullFile();
    const auto bytes = encodeJSON(toJSON(file));
    ASSERT_TRUE(bytes.has_value());
    const auto decoded = decodeJSON<TelemetryFile>(*bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(*decoded, file);
    // Dates are seconds since 1970 and keep their fraction.
    const auto json = *parseJSON(*bytes);
    EXPECT_EQ(json["stopUntil"].get<double>(), 1700000000.5);
    EXPECT_EQ(json["lastPartialAt"].get<double>(), 1741910400.25);
    // Absent optionals are left out, never null.
    EXPECT_FALSE(json["days"][1].contains("settings"));
    EXPECT_FALSE(json["days"][1].contains("keypadModel"));
    EXPECT_FALSE(json["days"][1]["environment"].contains("developerBuild"));
    EXPECT_FALSE(json["exits"][0].contains("kind"));
    EXPECT_EQ(bytes->find("null"), std::string::npos);
}

TEST(TelemetryForms, ModelsAreStoredAsAnArrayAlternatingKeyAndValue) {
    DayAggregate day("2025-03-14", telemetryEnvironment());
    day.models[ModelKey{"codex", "gpt-5"}] = ModelDay{{"00000000000000ab"}, 3};
    const JSON json = toJSON(day);
    EXPECT_EQ(json["models"], JSON::parse(R"([{"agent":"codex","model":"gpt-5"},{"busyMin":3,"sessions":["00000000000000ab"]}])"));

    // A later duplicate key wins; set elements that repeat collapse.
    JSON twice = json;
    twice["models"] = JSON::parse(R"([{"agent":"codex","model":"gpt-5"},{"busyMin":3,"sessions":["a"]},
                                      {"agent":"codex","model":"gpt-5"},{"busyMin":9,"sessions":["b","b"]}])");
    const auto decoded = decodeDay(twice);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->models, (std::map<ModelKey, ModelDay>{{ModelKey{"codex", "gpt-5"}, ModelDay{{"b"}, 9}}}));

    JSON odd = json;
    odd["models"].push_back(JSON::parse(R"({"agent":"zcode","model":"glm-4"})"));
    EXPECT_FALSE(decodeDay(odd).has_value());
}

TEST(TelemetryForms, ARequiredFieldMissingNullOrMistypedFailsTheDay) {
    const JSON good = toJSON(worstCaseDay());
    ASSERT_TRUE(decodeDay(good).has_value());
    struct Case {
        std::string description;
        std::function<void(JSON&)> change;
    };
    const Case cases[] = {
        {"no errors", [](JSON& j) { j.erase("errors"); }},
        {"no environment", [](JSON& j) { j.erase("environment"); }},
        {"null starts", [](JSON& j) { j["starts"] = nullptr; }},
        {"fractional starts", [](JSON& j) { j["starts"] = 1.5; }},
        {"starts as text", [](JSON& j) { j["starts"] = "1"; }},
        {"environment without lang", [](JSON& j) { j["environment"].erase("lang"); }},
        {"agent without subagents", [](JSON& j) { j["agents"]["codex"].erase("subagents"); }},
        {"session id not a string", [](JSON& j) { j["external"]["sessions"].push_back(7); }},
        {"ui count not a number", [](JSON& j) { j["ui"]["popover"] = true; }},
        {"settings without brightness", [](JSON& j) { j["settings"].erase("brightness"); }},
        {"settings hue as text", [](JSON& j) { j["settings"]["agentHues"]["codex"] = "red"; }},
        {"model key without model", [](JSON& j) { j["models"][0].erase("model"); }},
        {"models an object", [](JSON& j) { j["models"] = JSON::object(); }},
    };
    for (const auto& c : cases) {
        JSON changed = good;
        c.change(changed);
        EXPECT_FALSE(decodeDay(changed).has_value()) << c.description;
    }

    // Optional fields may be missing or null; unknown keys are ignored.
    JSON lenient = good;
    lenient["keypadModel"] = nullptr;
    lenient.erase("settings");
    lenient["environment"]["developerBuild"] = nullptr;
    lenient["futureField"] = JSON::array();
    const auto decoded = decodeDay(lenient);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(decoded->keypadModel, std::nullopt);
    EXPECT_EQ(decoded->settings, std::nullopt);
    EXPECT_EQ(decoded->environment.developerBuild, std::nullopt);
}

TEST(TelemetryForms, ExitRecordsKeepOptionalFieldsAbsentAndRefuseBadOnes) {
    const ExitRecord record = crashRecord(3, 2);
    const JSON json = toJSON(record);
    EXPECT_EQ(json, JSON::parse(R"({"id":"0000000000001003","day":"2025-03-14","reason":"crash","signal":"SIGSEGV",
        "app":{"ver":"1.4.2","build":"1207","ed":"standard"},"os":"12.5","dbg":0,
        "images":[{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","name":"vazadar","load":94372253138944}],
        "frames":[{"i":0,"o":1714992},{"lib":"libc.so.6"}]})"));
    EXPECT_EQ(decodeJSON<ExitRecord>(*encodeJSON(json)), record);
    for (auto change : std::initializer_list<std::function<void(JSON&)>>{
             [](JSON& j) { j.erase("reason"); }, [](JSON& j) { j["app"].erase("ver"); }, [](JSON& j) { j["frames"][0]["o"] = -1; },
             [](JSON& j) { j["images"][0]["load"] = "0x1"; }, [](JSON& j) { j["dbg"] = true; }}) {
        JSON bad = json;
        change(bad);
        EXPECT_FALSE(decodeJSON<ExitRecord>(*encodeJSON(bad)).has_value()) << bad.dump();
    }
}

TEST(TelemetryForms, ANonFiniteSettingFailsTheStoredEncoding) {
    TelemetryFile file;
    file.days.push_back(worstCaseDay());
    file.days[0].settings->brightness = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encodeJSON(toJSON(file)).has_value());
    file.days[0].settings->brightness = 0.5;
    (*file.days[0].settings->agentHues)["codex"] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeJSON(toJSON(file)).has_value());
}

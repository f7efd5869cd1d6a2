// What a frame delivers, whatever it costs: worst-case keys still fit one packet in the
// device's form, and the number of key workers never changes a byte.
#include <gtest/gtest.h>

#include <string>

#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {

constexpr double baseTime = 800000000.0;

std::string repeated(const std::string& word, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += word + " ";
    return out;
}

SessionSnapshot session(int i, SessionActivity activity, bool longTexts) {
    SessionSnapshot s;
    s.id = "k" + std::to_string(i);
    s.agent = i % 2 ? AgentKind::codex : AgentKind::claudeCode;
    s.host = i % 3 ? "local" : "build-box";
    s.title = longTexts ? repeated("Extraordinarily-long-session-title", 12) : "Session " + std::to_string(i);
    s.activity = activity;
    s.activitySince = Date{baseTime - 40 - i};
    s.lastEventAt = Date{baseTime - 40 - i};
    s.statusDetail = longTexts ? repeated("WWWW@@@@####", 40) : "Reading the build files";
    if (activity == SessionActivity::streaming) {
        s.messageText = longTexts ? repeated("Mmmm Wwww 0123456789 ~!@#$%^&*()", 80) : "Writing the new parser.";
        s.messageID = "m" + std::to_string(i);
    }
    if (activity == SessionActivity::tool) {
        s.toolLabel = longTexts ? "Edit  " + repeated("src/very/deep/path/file.cpp", 10) : "Edit  src/parser.cpp";
        s.toolKind = ToolKind::edit;
    }
    return s;
}

PadLayout page(bool longTexts) {
    const SessionActivity acts[8] = {SessionActivity::thinking,  SessionActivity::tool,
                                     SessionActivity::streaming, SessionActivity::waitingPermission,
                                     SessionActivity::error,     SessionActivity::compacting,
                                     SessionActivity::streaming, SessionActivity::done};
    std::vector<KeyContent> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(KeyContent::session(session(i, acts[i], longTexts)));
    keys.push_back(KeyContent::hub(HubSummary::make({{SessionActivity::thinking, 3}, {SessionActivity::error, 1}},
                                                    {SessionActivity::thinking}, 0, 1, "All", {},
                                                    AgentKind::claudeCode, {{AgentKind::claudeCode, 4}},
                                                    std::nullopt)));
    return PadLayout(keys, PadMode::grid());
}

void expectDeviceForm(const KeyImage& image) {
    SCOPED_TRACE("key " + std::to_string(image.index));
    EXPECT_FALSE(image.jpeg.empty());
    EXPECT_LE(image.jpeg.size(), keyPacketBudget);
    EXPECT_TRUE(isBaselineJPEG(image.jpeg));
    EXPECT_TRUE(isFullChromaJPEG(image.jpeg));
    auto decoded = decodeJPEG(image.jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 118);
    EXPECT_EQ(decoded->height, 118);
}

}  // namespace

TEST(KeyFrameOutput, WorstCaseKeysFitOnePacketInTheDeviceForm) {
    struct Case {
        const char* name;
        bool longTexts;
    };
    for (const Case& c : {Case{"short texts", false}, Case{"long texts", true}}) {
        SCOPED_TRACE(c.name);
        auto renderer = KeypadRendererFactory::make(Appearance::standard());
        PadLayout layout = page(c.longTexts);
        size_t delivered = 0;
        for (int frame = 0; frame < 12; ++frame) {
            auto images = renderer->render(layout, baseTime + frame / 30.0);
            if (frame == 0) {
                EXPECT_GE(images.size(), 8u);
            }
            for (const auto& image : images) expectDeviceForm(image);
            delivered += images.size();
        }
        EXPECT_GT(delivered, 12u * 7);
    }
}

TEST(KeyFrameOutput, DenseNoiseKeyFitsOnePacketInTheDeviceForm) {
    KeyWorker w(1, std::make_shared<KeyJPEGEncoder>());
    uint32_t h = 77;
    for (auto& q : w.light) {
        h = h * 1664525u + 1013904223u;
        float v = static_cast<float>(h >> 8 & 0xFFFF) / 65535.0f;
        q = Quad{v, 1 - v, v * v, 0};
    }
    SessionJob job;
    job.uid = "noise";
    job.cur.state = OrbState::thinking;
    KeyWorker::TextPass pass;
    for (int32_t quality : {78, 74, 62}) {
        w.forget();
        auto fit = w.fitSessionKey(job, 3, pass, std::nullopt, quality, std::nullopt);
        ASSERT_TRUE(fit) << quality;
        EXPECT_LE(fit->first.size(), keyPacketBudget);
        EXPECT_TRUE(isBaselineJPEG(fit->first));
        EXPECT_TRUE(isFullChromaJPEG(fit->first));
        EXPECT_TRUE(decodeJPEG(fit->first));
    }
}

TEST(KeyFrameOutput, OneWorkerAndEightDeliverTheSameBytes) {
    auto single = KeypadRendererFactory::make(Appearance::standard());
    auto eight = KeypadRendererFactory::make(Appearance::standard());
    single->setHelperThreads(0);
    eight->setHelperThreads(8);
    for (bool longTexts : {false, true}) {
        PadLayout layout = page(longTexts);
        for (int frame = 0; frame < 10; ++frame) {
            const double t = baseTime + 100 * longTexts + frame / 30.0;
            auto a = single->render(layout, t);
            auto b = eight->render(layout, t);
            ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].index, b[i].index);
                EXPECT_EQ(a[i].contentHash, b[i].contentHash) << "frame " << frame << " key " << a[i].index;
                EXPECT_EQ(a[i].jpeg, b[i].jpeg) << "frame " << frame << " key " << a[i].index;
            }
        }
    }
}

// The pages drawn offscreen and compared with stored pictures, within a tolerance for font
// rasterisation. VAZADAR_UPDATE_GOLDENS=1 writes the pictures instead.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingStepView.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/BuildLocations.hpp"

namespace vazadar {
namespace {

const std::filesystem::path kGoldens = vazadar::testing::sourceDir() / "tests/VazadarUI/Onboarding/goldens";

// The share of pixels whose largest channel difference exceeds 48.
double differingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > 48) ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

OnboardingModel demoModel(bool keypad) {
    OnboardingModel model;
    if (keypad) model.device = DeviceIdentity{0x046D, 0xC354, "MX Creative Keypad"};
    model.link = keypad ? KeypadLink::released() : KeypadLink::notConnected();
    model.endpointLine = "private socket on this computer";
    for (const auto& descriptor : AgentDescriptor::builtIns()) {
        OnboardingAgent agent;
        agent.descriptor = descriptor;
        agent.found = descriptor.id == AgentKind::claudeCode;
        agent.detail = OnboardingAgent::detailFor(descriptor, agent.found ? std::optional<std::string>("~/.local/bin/claude")
                                                                          : std::nullopt,
                                                  "2.1.7");
        agent.enabled = descriptor.id != AgentKind::zcode;
        if (descriptor.id == AgentKind::claudeCode) {
            agent.status = IntegrationStatus::installed("1");
            agent.notice = ClaudeOnboardingNotice::automaticInstall;
        }
        model.agents.push_back(agent);
    }
    return model;
}

TEST(OnboardingGoldens, PagesLookAsStored) {
    testing::qtTestApplication();
    // The shipped fonts, as the application registers them at launch, so the pictures do not
    // depend on which fonts earlier tests in this process registered.
    const auto shipped = fontCacheDirectory();
    ASSERT_TRUE(shipped) << "the shipped fonts were not found: run scripts/install-deps";
    AppFonts fonts;
    fonts.registerBundledFonts({*shipped}, std::nullopt);
    struct Case {
        const char* file;
        int step;
        bool keypad;
    };
    const bool update = std::getenv("VAZADAR_UPDATE_GOLDENS") != nullptr;
    for (const auto& c : {Case{"page1-keypad.png", 1, true}, Case{"page2-agents.png", 2, true},
                          Case{"page3-panel.png", 3, false}}) {
        OnboardingStepView view(c.step, demoModel(c.keypad), OnboardingActions::inert(), nullptr);
        const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto file = kGoldens / c.file;
        if (update) {
            std::filesystem::create_directories(kGoldens);
            ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
            continue;
        }
        QImage stored(QString::fromStdString(file.string()));
        ASSERT_FALSE(stored.isNull()) << file;
        stored = stored.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(stored.size(), picture.size()) << c.file;
        EXPECT_LT(differingShare(stored, picture), 0.03) << c.file;
    }
}

}  // namespace
}  // namespace vazadar

// The Agents page over the real controller in a temporary home: the list, the selection and
// its fallback, the adapter API page, the access banner's Allow, and the page's curl example
// run by bash against the real adapter API.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <thread>

#include "Vazadar/VazadarApp/Agents/AdapterAPIPageText.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarUI/Agents/AccessBanner.hpp"
#include "Vazadar/VazadarUI/Agents/AdapterAPIPageView.hpp"
#include "Vazadar/VazadarUI/Agents/AgentDetail.hpp"
#include "Vazadar/VazadarUI/Agents/AgentListRow.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsTab.hpp"
#include "Vazadar/VazadarUI/Agents/HueRing.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/VazadarApp/Controller/AdapterAPIRequest.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {

namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;
using testing::ControllerRigOptions;

struct PageRig {
    explicit PageRig(fs::path discovery) : discovery(std::move(discovery)), rig(options(this->discovery)) {
        rig.defaults->set(VazadarSettingsKey::adapterAPIEnabled, true);
        rig.make().start();
        selection = std::make_shared<SettingsSelection>(true);
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        AgentsTab::Options o;
        o.selection = selection;
        o.defaults = rig.defaults;
        tab = new AgentsTab(AgentsTab::live(rig.controller), std::move(o), &window);
        tab->resize(1000, 1600);
        window.resize(1000, 1600);
        window.show();
    }
    static ControllerRigOptions options(const fs::path& discovery) {
        testing::qtTestApplication();  // before the window member
        ControllerRigOptions o;
        o.autoTakeOver = false;
        o.framesHeld = true;
        o.adjust = [discovery](AppController::TestConfiguration& test) { test.adapterAPIDiscoveryFile = discovery; };
        return o;
    }
    template <class F>
    bool settle(F done) {
        return rig.runUntil([&] {
            QCoreApplication::processEvents();
            return done();
        }, 30);
    }
    // The page's widgets have no meta-objects of their own, so they are told apart by type.
    template <class W>
    W* find(const QString& name = {}) {
        for (auto* child : tab->content()->findChildren<QWidget*>())
            if (auto* w = dynamic_cast<W*>(child); w && (name.isEmpty() || w->objectName() == name)) return w;
        return nullptr;
    }
    std::string token() const {
        auto file = JSONValue::decode(testing::readFile(discovery));
        return file && file->member("token") ? std::string(*file->member("token")->stringValue()) : "";
    }
    bool serving() { return rig.controller->adapterAPIStatus().kind == AdapterAPIStatus::Kind::serving; }

    fs::path discovery;
    ControllerRig rig;
    QWidget window;
    std::shared_ptr<SettingsSelection> selection;
    AgentsTab* tab = nullptr;
};

}  // namespace

TEST(AgentsTab, TheListSelectsAgentsFallsBackAndOpensTheAdapterAPIPage) {
    testing::TempFolder folder;
    PageRig page(folder.path() / "adapter-api.json");
    ASSERT_TRUE(page.settle([&] { return page.serving(); }));

    // The first pass of the page's refresh has rebuilt it.
    ASSERT_TRUE(page.settle([&] { return !page.tab->model().agents.empty() && page.rig.controller->adapterRegistry()->status().size() == 5; }));
    QCoreApplication::processEvents();
    auto* codexRow = page.find<AgentListRow>(QStringLiteral("AgentRow:codex"));
    ASSERT_NE(codexRow, nullptr);
    EXPECT_TRUE(page.find<AgentListRow>(QStringLiteral("AgentRow:claude-code"))->selected());
    codexRow->activate();
    ASSERT_TRUE(page.settle([&] {
        auto* detail = page.find<AgentDetail>();
        return detail && detail->agent().id() == AgentKind::codex;
    }));
    EXPECT_EQ(page.selection->agent(), AgentKind::codex);
    EXPECT_TRUE(page.find<AgentListRow>(QStringLiteral("AgentRow:codex"))->selected());

    // A selection naming no listed agent shows the first built-in one and is kept.
    page.selection->select(std::nullopt, AgentKind("dev.gone"), std::nullopt, false);
    ASSERT_TRUE(page.settle([&] {
        auto* detail = page.find<AgentDetail>();
        return detail && detail->agent().id() == AgentKind::claudeCode;
    }));
    EXPECT_EQ(page.selection->agent(), AgentKind("dev.gone"));
    EXPECT_TRUE(page.find<AgentListRow>(QStringLiteral("AgentRow:claude-code"))->selected());

    // A drag on the hue ring moves a draft; its end stores the hue, rounded, out of the band.
    auto* ring = page.find<AgentDetail>()->hueRing();
    ASSERT_NE(ring, nullptr);
    const QPoint threeOClock(ring->width() / 2 + 60, ring->height() / 2), top(ring->width() / 2, ring->height() / 2 - 60);
    QTest::mousePress(ring, Qt::LeftButton, {}, threeOClock);
    EXPECT_EQ(page.find<AgentDetail>()->draftHue(), 90.0);
    EXPECT_EQ(ring->values().hue, 90.0);
    QTest::mouseRelease(ring, Qt::LeftButton, {}, top);
    ASSERT_TRUE(page.settle([&] { return page.tab->model().agents.front().userHue == 345.0; }));
    ASSERT_TRUE(page.settle([&] {
        auto* detail = page.find<AgentDetail>();
        return detail && detail->hueRing()->values().hue == 345.0 && !detail->draftHue();
    }));

    // "Build your own" opens the adapter API page; no row is selected.
    page.find<SettingsButton>(QStringLiteral("BuildYourOwn"))->click();
    ASSERT_TRUE(page.settle([&] { return page.find<AdapterAPIPageView>() != nullptr; }));
    EXPECT_EQ(page.selection->agent(), AgentsModel::adapterAPISelection());
    EXPECT_TRUE(page.find<SettingsButton>(QStringLiteral("BuildYourOwn"))->flags().selected);
    for (auto* child : page.tab->content()->findChildren<QWidget*>()) {
        if (auto* row = dynamic_cast<AgentListRow*>(child)) {
            EXPECT_FALSE(row->selected());
        }
    }
    auto* api = page.find<AdapterAPIPageView>();
    EXPECT_TRUE(api->regenerate()->isEnabled());

    // Regenerating ends the old token; switching the API off disables the button.
    const auto before = page.token();
    api->regenerate()->click();
    EXPECT_NE(page.token(), before);
    page.find<AdapterAPIPageView>()->toggle()->click();
    ASSERT_TRUE(page.settle([&] {
        auto* view = page.find<AdapterAPIPageView>();
        return view && !view->regenerate()->isEnabled();
    }));
    EXPECT_FALSE(page.serving());
}

TEST(AgentsTab, TheAccessBannerAllowsTheAdapterItShowsAndTheCopiedExampleReachesTheAPI) {
    testing::TempFolder folder;
    // A discovery path a shell would misread unquoted.
    PageRig page(folder.path() / "it's $HOME `x` \"api\".json");
    ASSERT_TRUE(page.settle([&] { return page.serving(); }));

    int status = 0;
    std::thread client([&, socket = page.rig.controller->hookSocketPath(), token = page.token()] {
        testing::adapterRequest(socket, token, "PUT", "/a/v1/adapters/dev.example.bot",
                                R"({"name":"Build Bot","palette":{"baseHue":200}})", &status);
    });
    ASSERT_TRUE(page.settle([&] {
        return !page.rig.controller->externalAdapters().empty() && page.find<AccessBanner>() != nullptr;
    }));
    client.join();
    const auto fingerprint = page.rig.controller->externalAdapters().front().allowFingerprint();
    auto* title = page.find<KitText>(QStringLiteral("AccessBannerTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Build Bot wants to show sessions");
    page.find<AccessBanner>()->allowButton()->click();
    ASSERT_TRUE(page.settle([&] { return page.find<AccessBanner>() == nullptr; }));
    EXPECT_EQ(page.rig.controller->appliedExternalPolicy()->approved.at("dev.example.bot"), fingerprint);

    // The page's example, run by bash, prints the API's info.
    ProcessRunRequest request;
    request.executable = "/bin/bash";
    request.arguments = {"-c", AdapterAPIPageText::curlExample(page.discovery.string())};
    request.timeout = 20;
    auto run = ProcessRunner::run(request);
    ASSERT_TRUE(page.settle([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    auto output = run.get();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0) << output->stderr;
    auto info = JSONValue::decode(output->stdout);
    ASSERT_TRUE(info) << output->stdout;
    EXPECT_TRUE(info->objectValue() && !info->objectValue()->empty()) << output->stdout;
    EXPECT_EQ(output->stdout.find(page.token()), std::string::npos);
}

}  // namespace vazadar

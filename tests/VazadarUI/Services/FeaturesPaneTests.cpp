// The Features pane offscreen: over the real services helper (turning Spawn off reaches the
// helper), over a scripted peer for the calls a disable confirmation sends, and the services
// window registry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarApp/Services/Features/ServicesWindowRegistry.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Services/Features/FeaturesTab.hpp"
#include "Vazadar/VazadarUI/Services/Features/ServicesWindows.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/ScriptedServicesPeer.hpp"
#include "tests/support/ServicesHelperFixture.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

bool pumpUntil(const std::function<bool()>& done) {
    return testing::waitFor([&] {
        QApplication::processEvents();
        return done();
    });
}

template <class T = QWidget>
T* child(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

QAbstractButton* featureSwitch(FeaturesPane* pane, ServicesFeature feature) {
    auto* row = child(pane, QString("FeatureRow.") + QString::fromUtf8(toString(feature).data()));
    return row ? row->findChild<QAbstractButton*>("FeatureSwitch") : nullptr;
}

class FeaturesPaneTest : public ::testing::Test {
protected:
    void SetUp() override { testing::qtTestApplication(); }
    std::unique_ptr<FeaturesTab> tab(std::shared_ptr<ServicesClient> client) {
        FeaturesPane::Context context;
        context.client = std::move(client);
        context.windows.registry = registry;
        auto made = std::make_unique<FeaturesTab>(std::move(context));
        made->resize(760, 1200);
        return made;
    }
    std::shared_ptr<QtMainQueue> main = std::make_shared<QtMainQueue>();
    std::shared_ptr<ServicesWindowRegistry> registry = std::make_shared<ServicesWindowRegistry>();
};

TEST_F(FeaturesPaneTest, TurningSpawnOffReachesTheHelper) {
    testing::ServicesHelperFixture helper;
    ASSERT_TRUE(helper.start());
    auto features = tab(ServicesClient::makeDefault(main));
    features->show();
    auto* pane = features->pane();
    ASSERT_TRUE(pumpUntil([&] { return features->client()->features().has_value(); }));
    ASSERT_TRUE(pumpUntil([&] { return featureSwitch(pane, ServicesFeature::spawn)->isChecked(); }));
    EXPECT_EQ(child<KitText>(child(pane, "FeatureRow.spawn"), "StatusText")->text(), "Provider unavailable");

    // The switch waits for the services' answer; no work is pending, so it goes off at once.
    QTest::mouseClick(featureSwitch(pane, ServicesFeature::spawn), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !featureSwitch(pane, ServicesFeature::spawn)->isChecked(); }));
    EXPECT_FALSE(pane->confirmation());

    // A second client of its own sees the services' state.
    auto other = ServicesClient::makeDefault(main);
    bool refreshed = false;
    other->refreshFeatures([&] { refreshed = true; });
    ASSERT_TRUE(pumpUntil([&] { return refreshed; }));
    EXPECT_EQ(other->features()->status(ServicesFeature::spawn).toggle, false);
    EXPECT_EQ(other->features()->status(ServicesFeature::spawn).reason, "toggle_off");
    features->hide();
    EXPECT_EQ(features->client()->observers(), 0);
}

TEST_F(FeaturesPaneTest, AConfirmationSendsCancelThenOffAndKeepOnSendsNothing) {
    testing::TempHome home;
    const fs::path folder = *AppPaths::servicesDirectory();
    fs::create_directories(folder / "registrations");
    fs::permissions(folder, fs::perms::owner_all);
    testing::writeFile(folder / "registrations/reg_a.json", R"({"id":"reg_a","secret":"s","modules":["native"]})");
    const std::string busy =
        R"({"jsonrpc":"2.0","id":1,"result":{"features":[{"feature_key":"crosstalk","toggle":true,"effective":true,"accepted_work":{"deliveries":2}}]}})";
    testing::ScriptedServicesPeer peer((folder / "vazadar.sock").string(), [&](auto& connection) {
        connection.welcome();
        connection.answerEach([&](const std::string& line) {
            return line.find("ui.features") != std::string::npos ? busy : std::string(R"({"jsonrpc":"2.0","id":1,"result":{}})");
        });
    });
    ASSERT_TRUE(peer.listening());
    auto client = ServicesClient::makeDefault(main);
    bool ready = false;
    client->refreshFeatures([&] { ready = true; });
    ASSERT_TRUE(pumpUntil([&] { return ready; }));
    auto features = tab(client);  // not shown: no polling
    auto* pane = features->pane();
    auto methods = [&] {
        std::vector<std::string> found;
        for (const auto& line : peer.lines()) {
            auto json = JSONValue::decode(line);
            const JSONValue* method = json ? json->member("method") : nullptr;
            if (method && method->stringValue()) found.emplace_back(*method->stringValue());
        }
        return found;
    };
    const auto before = methods();

    QTest::mouseClick(featureSwitch(pane, ServicesFeature::crosstalk), Qt::LeftButton);
    ASSERT_TRUE(pane->confirmation());
    EXPECT_EQ(pane->confirmation()->workLines, std::vector<std::string>{"2 accepted messages still being delivered"});
    ASSERT_TRUE(pumpUntil([&] { return child(pane, "DisableConfirmation") != nullptr; }));
    EXPECT_TRUE(child(child(pane, "FeatureRow.crosstalk")->parentWidget(), "DisableConfirmation"));
    EXPECT_TRUE(featureSwitch(pane, ServicesFeature::crosstalk)->isChecked());

    QTest::mouseClick(child<QAbstractButton>(pane, "KeepOn"), Qt::LeftButton);
    EXPECT_FALSE(pane->confirmation());
    QTest::mouseClick(featureSwitch(pane, ServicesFeature::crosstalk), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return child(pane, "CancelWorkAndTurnOff") != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(pane, "CancelWorkAndTurnOff"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return methods().size() == before.size() + 3; }));
    const auto after = methods();
    EXPECT_EQ(std::vector<std::string>(after.begin() + long(before.size()), after.end()),
              (std::vector<std::string>{"features.cancel_accepted_work", "features.set_enabled", "ui.features"}));
    EXPECT_NE(peer.lines().back().find("ui.features"), std::string::npos);
}

TEST_F(FeaturesPaneTest, ConnectionTextBadgesAndOpenRows) {
    testing::TempHome home;
    auto features = tab(ServicesClient::make(main, nullptr));
    auto* pane = features->pane();
    EXPECT_EQ(pane->findChildren<QWidget*>("OpenWindow").size(), 3);
    for (auto* badge : pane->findChildren<KitText*>("AttentionBadge")) {
        EXPECT_EQ(badge->text(), "");
        EXPECT_EQ(badge->accessibleName(), "Nothing waiting");
    }
    EXPECT_EQ(FeaturesPane::badgeText(9), "9");
    EXPECT_EQ(FeaturesPane::badgeText(10), "9+");
    features->client()->refreshFeatures();
    ASSERT_TRUE(pumpUntil([&] {
        auto* text = child<KitText>(pane, "ConnectionText");
        return text && text->text() == "Vazadar services are not running on this computer.";
    }));

    // The header button opens the connections window; a kind opens one window, kept when closed.
    QTest::mouseClick(child<QAbstractButton>(pane, "ConnectAgents"), Qt::LeftButton);
    ASSERT_EQ(registry->count(), 1u);
    QWidget* connections = ServicesWindows::openServicesWindow(ServicesWindowKind::connections, {registry, nullptr, {}});
    EXPECT_EQ(connections->windowTitle(), "Vazadar Connections");
    EXPECT_EQ(registry->count(), 1u);
    connections->close();
    EXPECT_EQ(ServicesWindows::openServicesWindow(ServicesWindowKind::connections, {registry, nullptr, {}}), connections);
    EXPECT_GE(connections->width(), ServicesWindows::minimumWidth);
    registry->closeAll();
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(FeaturesPaneTest, AWindowComesBackWhereItWas) {
    testing::TempFolder folder{"vzw"};
    auto defaults = std::make_shared<PreferencesStore>(folder / "preferences.json");
    ServicesWindows::Context context{registry, defaults, {}};
    QWidget* window = ServicesWindows::openServicesWindow(ServicesWindowKind::spawn, context);
    window->setGeometry(40, 50, 800, 640);
    window->hide();
    EXPECT_EQ(defaults->string("VazadarServices.spawn"), "40 50 800 640");
    registry->closeAll();
    QWidget* again = ServicesWindows::openServicesWindow(ServicesWindowKind::spawn, context);
    EXPECT_EQ(again->geometry(), QRect(40, 50, 800, 640));
    registry->closeAll();
}

}  // namespace
}  // namespace vazadar

// The tray's popover over the real controller, key input handler, tracker and hook server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverRootView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSquare.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverView.hpp"
#include "Vazadar/VazadarUI/Popover/RequestDetailPanel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"
#include "Vazadar/VazadarUI/Shell/PopoverWindow.hpp"
#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/HookSocketClient.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

class ClickableTray final : public TrayBackend {
public:
    bool available() const override { return true; }
    void show() override {}
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    QRect geometry() const override { return QRect(900, 0, 22, 22); }
    void setOnActivated(std::function<void()> handler) override { click = std::move(handler); }
    std::function<void()> click;
};

const std::string permissionBody =
    R"({"session_id":"tray-1","tool_name":"Bash","tool_input":{"command":"ls -la /tmp","description":"List"}})";

// The popover's square showing a session that waits for permission; -1 when none.
int64_t waitingSquare(PopoverGrid& grid) {
    for (int64_t key = 0; key < 9; ++key) {
        auto* square = grid.square(key);
        if (!square || !square->isVisible()) continue;
        if (square->accessibleName().contains("tray-1") || square->accessibleName().contains("pproval")) return key;
    }
    return -1;
}

int visibleSquares(PopoverGrid& grid) {
    int count = 0;
    for (int64_t key = 0; key < 64; ++key)
        if (auto* square = grid.square(key); square && square->isVisible()) ++count;
    return count;
}

// Visible squares drawing the worker's image for their key from the controller's feed.
int drawnSquares(PopoverGrid& grid, AppController& controller) {
    int count = 0;
    for (int64_t key = 0; key < 64; ++key) {
        auto* square = grid.square(key);
        if (!square || !square->isVisible()) continue;
        const auto shown = square->shownImage();
        if (shown && shown == controller.popoverTileFeed().slot(key).image() && shown->width() > 0) ++count;
    }
    return count;
}

}  // namespace

TEST(PopoverTray, AHeldRequestShowsAsAWaitingKeyIsAllowedFromThePanelAndEscapeKeepsItsOrder) {
    qtTestApplication();
    ControllerRig rig;
    auto& controller = rig.make();
    auto tray = std::make_unique<ClickableTray>();
    auto* clicks = tray.get();
    auto surfaces = std::make_unique<QtShellSurfaces>(rig.controller, std::move(tray));
    auto& item = surfaces->statusItem();
    controller.start();
    ASSERT_TRUE(rig.seized());

    const auto hookToken = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    auto client = HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(postRequest("/h/" + hookToken + "/PermissionRequest?wait=1", permissionBody));
    ASSERT_TRUE(rig.runUntil([&] { return controller.waitingIDs().size() == 1; }));

    clicks->click();
    ASSERT_TRUE(item.popoverVisible());
    auto* root = item.popoverRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(item.popover()->content(), root);
    auto& grid = *root->view()->grid();
    int64_t key = -1;
    ASSERT_TRUE(rig.runUntil([&] {
        QCoreApplication::processEvents();
        key = waitingSquare(grid);
        return key >= 0;
    })) << grid.square(0)->accessibleName().toStdString();
    EXPECT_EQ(root->view()->width(), 602) << "the keypad shape unless the preference names another";
    EXPECT_TRUE(controller.popoverVisible());

    // The frame loop's worker draws the visible squares' detail tiles into the controller's feed.
    ASSERT_TRUE(rig.runUntil([&] {
        QCoreApplication::processEvents();
        return controller.popoverDetailTiles() && drawnSquares(grid, controller) == visibleSquares(grid);
    })) << drawnSquares(grid, controller) << " of " << visibleSquares(grid);
    EXPECT_EQ(controller.popoverDetailTiles()->layout, controller.popoverLayout());
    EXPECT_EQ(root->layoutDescriptor(), controller.popoverLayout());

    // The request opened in full: Escape closes the panel first and keeps the popover.
    std::optional<SessionSnapshot> waiting;
    for (const auto& s : PopoverRoot::model(controller, PopoverNeighbours{}).sessions) {
        if (s.activity == SessionActivity::waitingPermission) waiting = s;
    }
    ASSERT_TRUE(waiting);
    grid.review(*waiting);
    ASSERT_NE(grid.requestPanel(), nullptr);
    QTest::keyClick(item.popover(), Qt::Key_Escape);
    EXPECT_EQ(grid.requestPanel(), nullptr);
    EXPECT_TRUE(item.popoverVisible());

    // The panel's Allow answers the held call with allow.
    grid.review(*waiting);
    auto* panel = grid.requestPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->allowButton()->isVisible());
    QTest::mouseClick(panel->allowButton(), Qt::LeftButton);
    const auto response = client.readResponse();
    ASSERT_TRUE(response);
    EXPECT_NE(bodyOf(*response).find("allow"), std::string::npos) << *response;
    grid.escape();

    // Escape with no request open and no focus view closes the popover.
    QTest::keyClick(item.popover(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(item.popoverVisible());
    EXPECT_FALSE(item.surfaces().popoverVisible());
    // Hidden, the controller drops its tiles and the squares draw none.
    EXPECT_FALSE(controller.popoverVisible());
    EXPECT_FALSE(controller.popoverDetailTiles());
    EXPECT_EQ(drawnSquares(grid, controller), 0);

    // Opening again shows the preference's shape.
    rig.defaults->set(AppPrefs::popoverLayoutKey, std::string("portrait"));
    clicks->click();
    ASSERT_TRUE(item.popoverVisible());
    EXPECT_EQ(root->view()->width(), 404);
    EXPECT_EQ(root->layoutDescriptor().formFactor, PopoverFormFactor::portrait);
    // Tiles drawn for the new shape reach the squares too.
    ASSERT_TRUE(rig.runUntil([&] {
        QCoreApplication::processEvents();
        return controller.popoverDetailTiles() &&
               controller.popoverDetailTiles()->layout.formFactor == PopoverFormFactor::portrait &&
               drawnSquares(grid, controller) == visibleSquares(grid);
    })) << drawnSquares(grid, controller) << " of " << visibleSquares(grid);
    item.closePopover();
    EXPECT_FALSE(controller.popoverVisible());

    surfaces.reset();
    QCoreApplication::processEvents();
    controller.shutdown();
}

// The hook diagnostics of a running controller: its real hook server on its Unix socket,
// pinged with the real curl.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsCheck.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"

namespace vazadar {
namespace {

TEST(HookDiagnosticsCheck, PingsTheRunningHookServer) {
    testing::ControllerRig rig;
    auto& controller = rig.make();
    std::optional<HookDiagnosticsReport> report;
    HookDiagnosticsCheck::run(controller, rig.main, [&](HookDiagnosticsReport r) { report = std::move(r); });
    ASSERT_TRUE(rig.runUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->rows[0].state, HookDiagnosticState::fail) << "not started: nothing listens";

    controller.start();
    ASSERT_TRUE(rig.runUntil([&] { return controller.hookState().kind == HookServerState::Case::listening; }));
    testing::writeFile(HookDeliveryLog::fileURL(AppPaths::applicationSupport()), "1700000000 curl exit 7\n");
    report.reset();
    HookDiagnosticsCheck::run(controller, rig.main, [&](HookDiagnosticsReport r) { report = std::move(r); });
    ASSERT_TRUE(rig.runUntil([&] { return report.has_value(); }));
    ASSERT_EQ(report->rows.size(), 13u);
    EXPECT_EQ(report->rows[0].state, HookDiagnosticState::pass);
    EXPECT_EQ(report->rows[1].state, HookDiagnosticState::pass);
    EXPECT_EQ(report->rows[12].state, HookDiagnosticState::warning);
}

}  // namespace
}  // namespace vazadar

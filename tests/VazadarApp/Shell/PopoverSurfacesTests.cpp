#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/Shell/PopoverSurfaces.hpp"

using namespace vazadar;

namespace {

enum class Step { popoverShown, popoverClosed, overlayShown, overlayClosed };

struct SurfaceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> reported;
};

}  // namespace

TEST(PopoverSurfaces, TheControllerHearsOncePerAppearanceAndOncePerDisappearance) {
    const std::vector<SurfaceCase> cases = {
        {"popover open and close", {Step::popoverShown, Step::popoverClosed}, {true, false}},
        {"overlay open and close", {Step::overlayShown, Step::overlayClosed}, {true, false}},
        // Showing the popover while the overlay shows closes the overlay first (ending the
        // preview) and then starts it again.
        {"overlay then popover",
         {Step::overlayShown, Step::overlayClosed, Step::popoverShown, Step::popoverClosed},
         {true, false, true, false}},
        {"close without a surface", {Step::popoverClosed, Step::overlayClosed}, {}},
        {"shown twice", {Step::popoverShown, Step::popoverShown, Step::popoverClosed}, {true, false}},
        {"both shown, last one ends it",
         {Step::popoverShown, Step::overlayShown, Step::popoverClosed, Step::overlayClosed},
         {true, false}},
    };
    for (const auto& c : cases) {
        std::vector<bool> reported;
        PopoverSurfaces surfaces([&](bool visible) { reported.push_back(visible); });
        for (auto step : c.steps) {
            switch (step) {
            case Step::popoverShown: surfaces.popoverShown(); break;
            case Step::popoverClosed: surfaces.popoverClosed(); break;
            case Step::overlayShown: surfaces.overlayShown(); break;
            case Step::overlayClosed: surfaces.overlayClosed(); break;
            }
        }
        EXPECT_EQ(reported, c.reported) << c.name;
        EXPECT_FALSE(surfaces.previewActive()) << c.name;
    }
}

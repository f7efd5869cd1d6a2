// The acknowledgements window over the build's generated notices and the shipped font licences;
// dark and light.
#include "Vazadar/VazadarUI/Acknowledgements/AcknowledgementsView.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Shell/WindowOpeners.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

std::vector<WindowShot> acknowledgementsShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false}) {
        shots.push_back({std::string("acknowledgements") + (dark ? "-dark" : "-light"), QSize(620, 560),
                         [dark](const WindowShotContext& context) {
                             auto sources = AcknowledgementsView::installed();
                             sources.noticesFile = testing::stageDir() / "share" / "vazadar" / "THIRD-PARTY-NOTICES.txt";
                             WindowOpeners openers(std::make_shared<PreferencesStore>(), {}, context.fonts);
                             openers.setPrefersDark([dark] { return dark; });
                             return openers.makeAcknowledgementsWindow(std::move(sources));
                         }});
    }
    return shots;
}

}  // namespace vazadar

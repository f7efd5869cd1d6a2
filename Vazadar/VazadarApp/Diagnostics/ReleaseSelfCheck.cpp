#include "Vazadar/VazadarApp/Diagnostics/ReleaseSelfCheck.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Diagnostics/SelfCheckDevice.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "VazadarRender/Text/FontSet.hpp"

namespace vazadar {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// The build number has no source yet; the release version is the project's.
constexpr const char* kBuildVersion = "0";

}  // namespace

std::string ReleaseSelfCheck::Failure::description() const {
    return std::visit(Overloaded{
                          [](const ProviderIcons& f) { return "provider icons expected 5, got " + std::to_string(f.found); },
                          [](const CharacterScene& f) { return "bundled character scene " + f.name + ".json did not load"; },
                          [](const FontsNotBundled&) { return std::string("bundled Google Sans Flex/Code did not register"); },
                          [](const SettingsNotLoaded&) { return std::string("settings did not load"); },
                      },
                      value);
}

std::expected<std::string, ReleaseSelfCheck::Failure> ReleaseSelfCheck::run(SelfCheckDefaults& defaults) {
    FontSet::registerFonts(std::nullopt);

    AppController::Arguments arguments;
    arguments.defaults = defaults.store();
    arguments.mainQueue = std::make_shared<RunLoopMainQueue>();
    arguments.device = std::make_shared<SelfCheckDevice>();
    const auto controller = AppController::create(std::move(arguments));

    const auto* frosted = dynamic_cast<const FrostedKeypadRenderer*>(controller->renderer().get());
    if (!frosted || !frosted->fontsAreBundled()) return std::unexpected(Failure{Failure::FontsNotBundled{}});

    const auto icons = RenderResources::providerIconPNGs();
    if (icons.size() != 5) return std::unexpected(Failure{Failure::ProviderIcons{static_cast<int>(icons.size())}});

    for (const KeypadTheme theme : characterThemes()) {
        const std::string name(*characterName(theme));
        if (!CharacterRenderer::shared().hasCharacter(name)) return std::unexpected(Failure{Failure::CharacterScene{name}});
    }

    if (!defaults.object(VazadarSettingsKey::keypadTheme)) return std::unexpected(Failure{Failure::SettingsNotLoaded{}});

    return "self-check ok " + AgentDescriptor::applicationVersion() + " " + kBuildVersion;
}

std::expected<void, std::string> ReleaseSelfCheck::runningUpdateIdentity() {
    auto requirement = UpdateSigningIdentity::running();
    if (!requirement) return std::unexpected(UpdateFailure::describeStatusFailure(requirement.error()));
    return {};
}

int ReleaseSelfCheck::runAndReport(SelfCheckDefaults& defaults, const IdentityProbe& identityProbe, std::ostream& out,
                                   std::ostream& err) {
    const auto line = run(defaults);
    if (!line) {
        err << "vazadar: self-check failed: " << line.error().description() << "\n";
        return 1;
    }
    const auto identity = identityProbe ? identityProbe() : runningUpdateIdentity();
    if (!identity) {
        out << "self-check update-identity unstable: " << identity.error() << "\n";
        return 1;
    }
    out << "self-check update-identity stable\n" << *line << "\n";
    return 0;
}

}  // namespace vazadar

#include "VazadarIntegration/Codex/CodexIntegrationFactory.hpp"

#include "VazadarIntegration/Codex/CodexIntegration.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"

namespace vazadar {

std::shared_ptr<AgentIntegrating> CodexIntegrationFactory::make(const std::function<void(CodexEnvironment&)>& adjust) {
    auto environment = CodexEnvironment::fromProcessEnvironment(CurrentProcess::environment());
    if (adjust) adjust(environment);
    return std::make_shared<CodexIntegration>(std::move(environment));
}

}  // namespace vazadar

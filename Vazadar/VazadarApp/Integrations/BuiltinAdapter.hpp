#pragma once
// One built-in agent: its descriptor, its integration and its on/off switch.
#include <functional>
#include <memory>
#include <vector>

#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

class BuiltinAdapter {
public:
    BuiltinAdapter(AgentDescriptor descriptor, std::shared_ptr<AgentIntegrating> integration, bool isEnabled)
        : descriptor_(std::move(descriptor)), integration_(std::move(integration)), isEnabled_(isEnabled) {}

    const AgentDescriptor& descriptor() const { return descriptor_; }
    const std::shared_ptr<AgentIntegrating>& integration() const { return integration_; }
    bool isEnabled() const { return isEnabled_; }
    // Calls onToggle only when the value changes.
    void setEnabled(bool enabled);
    std::vector<SessionSnapshot> sessions(const std::vector<SessionSnapshot>& all) const;

    std::function<void(const AgentKind&, bool)> onToggle;

private:
    AgentDescriptor descriptor_;
    std::shared_ptr<AgentIntegrating> integration_;
    bool isEnabled_;
};

}  // namespace vazadar

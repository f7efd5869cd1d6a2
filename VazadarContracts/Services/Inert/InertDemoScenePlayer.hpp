#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/DemoScenePlaying.hpp"

namespace vazadar {

class InertDemoScenePlayer final : public DemoScenePlaying {
public:
    void setOnState(std::function<void(DemoSceneState)> handler) override;
    void start() override;
    void stop() override;
};

}  // namespace vazadar

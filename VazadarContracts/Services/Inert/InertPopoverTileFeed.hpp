#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/PopoverTileFeeding.hpp"

namespace vazadar {

class InertPopoverTileFeed final : public PopoverTileFeeding {
public:
    void publish(const std::vector<KeyImage>& tiles, double time) override;
    std::vector<KeyImage> tiles() const override;
    double publishedTime() const override;
};

}  // namespace vazadar

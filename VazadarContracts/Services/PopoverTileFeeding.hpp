#pragma once
// The popover's key tiles: the latest image per key slot and when they were published.
#include <vector>

#include "VazadarContracts/Pad/KeyImage.hpp"

namespace vazadar {

class PopoverTileFeeding {
public:
    virtual ~PopoverTileFeeding();

    // Replaces the slots with `tiles`; an empty list clears every slot. `time` in seconds.
    virtual void publish(const std::vector<KeyImage>& tiles, double time) = 0;
    virtual std::vector<KeyImage> tiles() const = 0;
    virtual double publishedTime() const = 0;
};

}  // namespace vazadar

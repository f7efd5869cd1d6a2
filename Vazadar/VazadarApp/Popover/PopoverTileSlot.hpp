#pragma once
// The newest tile image of one popover key; announces each change of image object.
#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class PopoverTileSlot {
public:
    const PadImageRef& image() const { return image_; }
    // Announces only when the object differs from the one held.
    void setImage(PadImageRef image) {
        if (image == image_) return;
        image_ = std::move(image);
        changes_.notify();
    }
    ObserverID observe(std::function<void()> observer) { return changes_.add(std::move(observer)); }
    void stopObserving(ObserverID id) { changes_.remove(id); }

private:
    PadImageRef image_;
    ObserverList<> changes_;
};

}  // namespace vazadar

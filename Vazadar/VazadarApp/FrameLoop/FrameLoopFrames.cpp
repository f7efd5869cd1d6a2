#include "Vazadar/VazadarApp/FrameLoop/FrameLoopFrames.hpp"

#include <set>

namespace vazadar {

std::vector<std::pair<int64_t, PadImageRef>> FrameLoopFrames::sessionKeyOrbImages(const std::vector<KeyContent>& keys,
                                                                                   const KeypadOrbFrameSharing& renderer) {
    std::vector<std::pair<int64_t, PadImageRef>> images;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is<KeyContent::Session>()) continue;
        auto frame = renderer.orbFrame(static_cast<int64_t>(i));
        if (!frame) continue;
        if (auto image = PadImage::fromRaster(*frame)) images.emplace_back(static_cast<int64_t>(i), std::move(image));
    }
    return images;
}

std::vector<KeyImage> FrameLoopFrames::denyKeyImages(const std::vector<KeyImage>& images) {
    std::vector<KeyImage> deny;
    for (const auto& image : images)
        if (image.index == 6) deny.push_back(image);
    return deny;
}

bool FrameLoopFrames::isComplete(const std::vector<KeyImage>& images) {
    std::set<int64_t> keys;
    for (const auto& image : images) keys.insert(image.index);
    return keys == std::set<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8};
}

bool FrameLoopFrames::matchesKeypad(const std::vector<KeyImage>& images, const PresentedHashes& presented) {
    if (!presented) return false;
    for (const auto& image : images) {
        if (image.index < 0 || image.index >= static_cast<int64_t>(presented->size())) return false;
        const auto& hash = (*presented)[static_cast<size_t>(image.index)];
        if (!hash || *hash != image.contentHash) return false;
    }
    return true;
}

bool FrameLoopFrames::allNinePresent(const PresentedHashes& presented) {
    if (!presented || presented->size() != 9) return false;
    for (const auto& hash : *presented)
        if (!hash) return false;
    return true;
}

}  // namespace vazadar

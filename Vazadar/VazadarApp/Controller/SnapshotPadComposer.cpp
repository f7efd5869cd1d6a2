#include "Vazadar/VazadarApp/Controller/SnapshotPadComposer.hpp"

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"

namespace vazadar {

KeypadSnapshot::PadComposer SnapshotPadComposer::make() {
    return [](std::span<const std::optional<DecodedImage>> keys) -> std::optional<DecodedImage> {
        std::vector<PadImageRef> images;
        for (const auto& key : keys)
            images.push_back(key ? PadImage::fromRGB(key->rgb, key->width, key->height) : nullptr);
        const auto pad = keypadCompositeImage(images);
        if (!pad) return std::nullopt;
        DecodedImage out{pad->width(), pad->height(), {}};
        out.rgb.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const auto p = pad->pixel(x, y);
                out.rgb.insert(out.rgb.end(), p.begin(), p.end());
            }
        return out;
    };
}

}  // namespace vazadar

#include "Vazadar/VazadarApp/Popover/PopoverSquareRules.hpp"

#include <cmath>

#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar::PopoverSquareRules {

std::optional<PixelRect> mirrorKeyRect(int64_t key, int64_t previewWidth) {
    if (key < 0 || key > 8 || previewWidth <= 0) return std::nullopt;
    // Keys on the display panel (23, 6, 434, 434): 118 wide on a 158 pitch.
    const double s = double(previewWidth) / 434;
    const double x = double(key % 3) * 158 * s, y = double(key / 3) * 158 * s;
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double x1 = std::ceil(x + 118 * s), y1 = std::ceil(y + 118 * s);
    return PixelRect{int64_t(x0), int64_t(y0), int64_t(x1 - x0), int64_t(y1 - y0)};
}

int64_t topRightKey(PopoverTileStyle style, PopoverFormFactor formFactor) {
    if (style == PopoverTileStyle::mirror) return 2;
    switch (formFactor) {
        case PopoverFormFactor::keypad: return 2;
        case PopoverFormFactor::portrait: return 1;
        case PopoverFormFactor::landscape: return 3;
        case PopoverFormFactor::list: return 0;
    }
    return 2;
}

Corners corners(const PopoverModel& model, int64_t key) {
    Corners c;
    if (key == 0) c.topLeft = 13;
    if (key == topRightKey(model.tileStyle, model.layout.formFactor)) c.topRight = 13;
    return c;
}

std::pair<double, double> size(const PopoverModel& model, int64_t key) {
    if (model.tileStyle == PopoverTileStyle::mirror) return {106.2, 106.2};
    const TileFrame frame = tileFrame(model.layout.formFactor, key);
    return {frame.width, frame.height};
}

bool hasKeyImage(const PopoverModel& model, int64_t key) {
    if (model.tileStyle == PopoverTileStyle::detail) {
        if (!model.detailTiles) return false;
        const auto it = model.detailTiles->find(key);
        return it != model.detailTiles->end() && it->second;
    }
    return model.keypadPreview && key >= 0 && key <= 8;
}

bool pressEnabled(const PopoverModel& model, const KeyContent& content, int64_t key) {
    return PopoverKeyLabel::make(content, model.hasEmptyKeyAction).tapEnabled && hasKeyImage(model, key);
}

std::string accessibilityLabel(const PopoverModel& model, const KeyContent& content, int64_t key, Date now) {
    const PadPlan plan = model.keypadSnapshot ? *model.keypadSnapshot
                                              : PadLayoutPlanner::plan(model.sessions, 0, PadMode::grid());
    if (plan.topics && plan.topics->pickerOpen && key == 8) return TopicCopy::localized("topics.backAccessibility");
    const PopoverKeyLabel label = PopoverKeyLabel::make(content, model.hasEmptyKeyAction);
    if (label.topicAccessibility) return *label.topicAccessibility;
    const std::string prefix = "Key " + std::to_string(key + 1) + ", ";
    const bool emptyWithAction = model.hasEmptyKeyAction && content.is<KeyContent::Empty>();
    if ((model.tileStyle == PopoverTileStyle::detail && !emptyWithAction) || label.hub) {
        return prefix + DetailTileTextBuilder::make(content, now).spokenSummary();
    }
    return prefix + label.title + ", " + label.detail;
}

}  // namespace vazadar::PopoverSquareRules

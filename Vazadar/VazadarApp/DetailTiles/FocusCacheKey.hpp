#pragma once
// Full-text cache keys of focus view pictures: parts joined by U+0001, strings length-prefixed
// so that no two different values share a key (no hashes that could collide).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "VazadarRender/Tiles/SplitHeaderContent.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"
#include "VazadarRender/Tiles/SplitTargetContent.hpp"

namespace vazadar {

class FocusCacheKey {
public:
    explicit FocusCacheKey(std::string_view prefix) : text_(prefix) {}

    FocusCacheKey& add(std::string_view part);  // as given, after U+0001
    FocusCacheKey& add(int64_t value);
    FocusCacheKey& add(bool value);             // "true" or "false"
    FocusCacheKey& add(double value);           // shortest exact decimal
    FocusCacheKey& addText(std::string_view text);  // "<bytes>:" then the text
    FocusCacheKey& add(const std::optional<AgentKind>& agent);
    FocusCacheKey& add(const FocusContent::Face& face);
    FocusCacheKey& add(const SplitHeaderContent& content);
    FocusCacheKey& add(const SplitRequestContent& content);
    FocusCacheKey& add(const SplitTargetContent& content);

    const std::string& text() const { return text_; }

private:
    FocusCacheKey& open() {
        text_ += '\x01';
        return *this;
    }
    std::string text_;
};

}  // namespace vazadar

#include "Vazadar/VazadarApp/DetailTiles/FocusCacheKey.hpp"

#include <fmt/format.h>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

FocusCacheKey& FocusCacheKey::add(std::string_view part) {
    open();
    text_ += part;
    return *this;
}

FocusCacheKey& FocusCacheKey::add(int64_t value) { return add(std::string_view(std::to_string(value))); }
FocusCacheKey& FocusCacheKey::add(bool value) { return add(std::string_view(value ? "true" : "false")); }
FocusCacheKey& FocusCacheKey::add(double value) { return add(std::string_view(fmt::format("{}", value))); }

FocusCacheKey& FocusCacheKey::addText(std::string_view text) {
    open();
    text_ += std::to_string(text.size());
    text_ += ':';
    text_ += text;
    return *this;
}

FocusCacheKey& FocusCacheKey::add(const std::optional<AgentKind>& agent) {
    return agent ? addText(agent->rawValue) : add(std::string_view("-"));
}

FocusCacheKey& FocusCacheKey::add(const FocusContent::Face& f) {
    add(toString(f.role)).add(f.number).addText(f.label).addText(f.detail).add(f.progress).add(f.picked);
    add(f.enabled).add(toString(f.tone)).add(f.multi).add(f.readOnly).add(f.dimmed).add(f.chosen);
    if (f.send)
        add(toString(f.send->mode)).add(f.send->holdProgress).add(f.send->enabled).addText(f.send->bottomLine);
    else
        add(std::string_view("-"));
    return addText(f.keyLabel).add(f.grid).addText(f.countLine);
}

FocusCacheKey& FocusCacheKey::add(const SplitHeaderContent& c) {
    addText(c.title).addText(c.provider).addText(c.state).addText(c.timer).add(c.agent);
    return add(toString(c.activity)).addText(c.uid).add(c.waiting);
}

FocusCacheKey& FocusCacheKey::add(const SplitRequestContent& c) {
    add(toString(c.bodyKind)).addText(c.tag).addText(c.tail).addText(c.body).addText(c.meta).addText(c.hint);
    return add(c.agent).add(toString(c.activity));
}

FocusCacheKey& FocusCacheKey::add(const SplitTargetContent& c) {
    add(toString(c.kind)).add(c.number).addText(c.label).addText(c.detail).addText(c.keyLabel).add(c.picked);
    add(c.multi).add(c.readOnly).add(c.dimmed).add(c.chosen).add(c.enabled).add(c.progress).addText(c.countLine);
    return add(c.grid);
}

}  // namespace vazadar

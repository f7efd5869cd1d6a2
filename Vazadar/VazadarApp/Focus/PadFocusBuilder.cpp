#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"

#include <vector>

#include "VazadarSessions/Layout/QuestionPicker.hpp"

namespace vazadar::PadFocusBuilder {

namespace {

using Role = PadFocus::Role;
using Touch = PadFocus::Touch;
using Button = PadFocus::Button;

template <class Part>
bool keyShows(const PadLayout& layout, size_t key) {
    if (key >= layout.keys.size()) return false;
    const auto* focus = layout.keys[key].as<KeyContent::Focus>();
    return focus && focus->part.is<Part>();
}

}  // namespace

std::optional<PadFocus> make(const PadLayout& layout) {
    if (!layout.mode.is<PadMode::Focus>() && !layout.mode.is<PadMode::SubagentFocus>()) return std::nullopt;

    const SessionSnapshot* session = nullptr;
    bool questionView = false;
    std::vector<Button> options, sends;
    std::vector<QuestionStrip> strips;
    for (size_t i = 0; i < layout.keys.size(); ++i) {
        const auto* focus = layout.keys[i].as<KeyContent::Focus>();
        if (!focus) continue;
        if (!session) session = &focus->session;
        const auto key = static_cast<int64_t>(i);
        if (const auto* option = focus->part.as<FocusPart::QuestionOption>()) {
            options.push_back(Button{Role::option, key, Touch::tap, Button::Content{option->tile.label, option->tile.detail}});
            questionView = true;
        } else if (const auto* text = focus->part.as<FocusPart::QuestionText>()) {
            const bool known = std::any_of(strips.begin(), strips.end(), [&](const QuestionStrip& s) {
                return s.header == text->strip.header && s.text == text->strip.text;
            });
            if (!known) strips.push_back(text->strip);
            questionView = true;
        } else if (focus->part.is<FocusPart::QuestionOther>()) {
            questionView = true;
        } else if (const auto* send = focus->part.as<FocusPart::QuestionSend>()) {
            if (send->state.mode != QuestionSendMode::hidden)
                sends.push_back(Button{Role::send, key,
                                       send->state.mode == QuestionSendMode::send ? Touch::hold : Touch::tap, std::nullopt});
            questionView = true;
        }
    }
    if (!session) return std::nullopt;

    std::vector<Button> buttons;
    if (!questionView) {
        const bool deny = keyShows<FocusPart::ApproveDeny>(layout, 6);
        const bool allow = keyShows<FocusPart::ApproveAllow>(layout, 8);
        if (deny) buttons.push_back(Button{Role::deny, 6, Touch::tap, std::nullopt});
        if (allow) buttons.push_back(Button{Role::allow, 8, Touch::hold, std::nullopt});
        buttons.push_back(Button{Role::exit, allow ? 0 : 8, Touch::tap, std::nullopt});
    } else {
        buttons = options;
        buttons.insert(buttons.end(), sends.begin(), sends.end());
        if (!session->pendingQuestion || session->pendingQuestion->isAnswerable())
            buttons.push_back(Button{Role::exit, QuestionPicker::textKeys[0], Touch::tap, std::nullopt});
    }

    std::optional<std::string> question;
    if (strips.size() == 1) {
        question = strips.front().text;
    } else if (strips.size() > 1) {
        std::string text;
        for (size_t i = 0; i < strips.size(); ++i) {
            if (i > 0) text += '\n';
            const auto& s = strips[i];
            text += s.header;
            if (!s.header.empty() && !s.text.empty()) text += ": ";
            text += s.text;
        }
        question = std::move(text);
    }
    return PadFocus::make(std::move(buttons), std::move(question));
}

}  // namespace vazadar::PadFocusBuilder

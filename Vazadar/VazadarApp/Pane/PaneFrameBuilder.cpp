#include "Vazadar/VazadarApp/Pane/PaneFrameBuilder.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar {

namespace {

const char* formFactorName(PopoverFormFactor formFactor) {
    switch (formFactor) {
    case PopoverFormFactor::keypad: return "keypad";
    case PopoverFormFactor::portrait: return "portrait";
    case PopoverFormFactor::landscape: return "landscape";
    case PopoverFormFactor::list: return "list";
    }
    return "keypad";
}

struct RoleText {
    const char* role;
    const char* label;
};

RoleText roleText(PadFocus::Role role) {
    switch (role) {
    case PadFocus::Role::header: return {"header", "Open session"};
    case PadFocus::Role::text: return {"text", "Session text"};
    case PadFocus::Role::exit: return {"back", "Back"};
    case PadFocus::Role::deny: return {"deny", "Deny"};
    case PadFocus::Role::allow: return {"allow", "Allow"};
    case PadFocus::Role::option: return {"option", "Option"};
    case PadFocus::Role::send: return {"send", "Send"};
    }
    return {"header", "Open session"};
}

const KeyContent::Focus* focusKey(const PadPlan& plan, size_t key) {
    if (key >= plan.layout.keys.size()) return nullptr;
    return std::get_if<KeyContent::Focus>(&plan.layout.keys[key].value);
}

std::optional<PanePresentedApproval> presentedApproval(const PadPlan& plan, size_t key, bool allow) {
    const auto* focus = focusKey(plan, key);
    if (!focus || !focus->session.pendingApproval) return std::nullopt;
    const ApprovalKeyState* state = nullptr;
    if (allow) {
        if (const auto* part = focus->part.as<FocusPart::ApproveAllow>()) state = &part->state;
    } else if (const auto* part = focus->part.as<FocusPart::ApproveDeny>()) {
        state = &part->state;
    }
    if (!state || state->feedback) return std::nullopt;
    return PanePresentedApproval{focus->session.uid(), *focus->session.pendingApproval};
}

std::optional<PanePresentedQuestion> presentedQuestion(const PadPlan& plan) {
    const auto* focus = focusKey(plan, 8);
    if (!focus) return std::nullopt;
    const auto* part = focus->part.as<FocusPart::QuestionSend>();
    if (!part || part->state.mode != QuestionSendMode::send) return std::nullopt;
    const auto& question = focus->session.pendingQuestion;
    if (!question || !question->requestID) return std::nullopt;
    return PanePresentedQuestion{focus->session.uid(), *question->requestID};
}

}  // namespace

PaneLayoutMetadata PaneFrameBuilder::layoutMetadata(const PopoverLayoutDescriptor& layout) {
    PaneLayoutMetadata m;
    m.formFactor = formFactorName(layout.formFactor);
    m.gap = 6;
    m.backingScale = layout.backingScale;
    switch (layout.formFactor) {
    case PopoverFormFactor::keypad:
        m.columns = 3, m.tileWidth = 192, m.tileHeight = 104, m.hubWidth = 192, m.hubHeight = 104;
        m.focusCanvasWidth = 588, m.focusCanvasHeight = 324;
        break;
    case PopoverFormFactor::portrait:
        m.columns = 2, m.tileWidth = 192, m.tileHeight = 104, m.hubWidth = 390, m.hubHeight = 64;
        m.focusCanvasWidth = 390, m.focusCanvasHeight = 504;
        break;
    case PopoverFormFactor::landscape:
        m.columns = 4, m.tileWidth = 142.5, m.tileHeight = 128, m.hubWidth = 588, m.hubHeight = 64;
        m.focusCanvasWidth = 588, m.focusCanvasHeight = 332;
        break;
    case PopoverFormFactor::list:
        m.columns = 1, m.tileWidth = 390, m.tileHeight = 72, m.hubWidth = 390, m.hubHeight = 64;
        m.focusCanvasWidth = 390, m.focusCanvasHeight = 688;
        break;
    }
    return m;
}

std::vector<PaneFocusRect> PaneFrameBuilder::focusRects(const PadFocusGeometry& geometry) {
    const double width = static_cast<double>(std::max<int64_t>(geometry.width, 1));
    const double height = static_cast<double>(std::max<int64_t>(geometry.height, 1));
    std::vector<PaneFocusRect> rects;
    for (const auto& region : geometry.regions) {
        if (region.touch == PadFocus::Touch::none) continue;
        const auto text = roleText(region.role);
        rects.push_back(PaneFocusRect{std::string(text.role) + "-" + std::to_string(region.key), region.key, text.role,
                                      region.touch == PadFocus::Touch::hold ? "hold" : "tap", text.label,
                                      static_cast<double>(region.x) / width, static_cast<double>(region.y) / height,
                                      static_cast<double>(region.width) / width, static_cast<double>(region.height) / height});
    }
    return rects;
}

PaneFrame PaneFrameBuilder::frame(const PopoverPaneOutput& output, bool takeoverActive) {
    PaneFrame frame;
    frame.layout = layoutMetadata(output.layout);
    if (!output.focus) {
        frame.mode = "grid";
        for (const auto& [key, jpeg] : output.tiles) {
            if (key < 0 || key > 8) continue;
            auto [w, h] = tilePixelSize(output.layout.formFactor, key, output.layout.backingScale);
            frame.tiles[key] = PaneTileData{std::string(jpeg.begin(), jpeg.end()), w, h};
        }
    } else {
        frame.mode = "focus";
        frame.rects = focusRects(*output.focus);
        frame.presentedApproval = presentedApproval(output.plan, 8, true);
        frame.presentedDenyApproval = presentedApproval(output.plan, 6, false);
        frame.presentedQuestion = presentedQuestion(output.plan);
    }
    if (output.focusCanvas)
        frame.focusCanvas = PaneTileData{std::string(output.focusCanvas->jpeg.begin(), output.focusCanvas->jpeg.end()),
                                         output.focusCanvas->width, output.focusCanvas->height};
    frame.epochKey = output.map + "#" + frame.layout.formFactor;
    frame.page = output.plan.page;
    frame.pageCount = output.plan.pageCount;
    frame.takeoverActive = takeoverActive;
    frame.forceFullSnapshot = output.forcePublish;
    return frame;
}

}  // namespace vazadar

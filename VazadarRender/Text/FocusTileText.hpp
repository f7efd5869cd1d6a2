#pragma once
// The text of one focus key, and its drawing.
#include <optional>
#include <string>
#include <variant>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/FocusPart.hpp"
#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FocusRowsLayout.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarRender/Text/PhaseText.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"

namespace vazadar {

struct FocusTileText {
    struct Title {
        std::string name;
        std::string model;
        bool isRemote = false;
        bool operator==(const Title&) const = default;
    };
    struct Status {
        PhaseText phase;
        bool operator==(const Status&) const = default;
    };
    struct Transcript {
        FocusRowsLayout::Tile tile;
        bool operator==(const Transcript&) const = default;
    };
    struct Agents {
        int64_t count = 0;
        bool operator==(const Agents&) const = default;
    };
    struct ApproveDeny {
        std::optional<ApprovalFeedback> feedback;
        bool operator==(const ApproveDeny&) const = default;
    };
    struct ApproveAllow {
        double progress = 0;
        std::optional<ApprovalFeedback> feedback;
        std::string tool;
        bool operator==(const ApproveAllow&) const = default;
    };
    // The question keys show what their focus parts hold.
    using QuestionOption = FocusPart::QuestionOption;
    using QuestionStripTile = FocusPart::QuestionText;
    using QuestionOther = FocusPart::QuestionOther;
    using QuestionSend = FocusPart::QuestionSend;
    struct None {
        bool operator==(const None&) const = default;
    };

    using Value = std::variant<None, Title, Status, Transcript, Agents, ApproveDeny, ApproveAllow, QuestionOption,
                               QuestionStripTile, QuestionOther, QuestionSend>;
    Value value;

    bool operator==(const FocusTileText&) const = default;

    enum class Wash { strong, faint };
    // The green wash of the key: strong for the allow tile, by its send state for the send key.
    std::optional<Wash> approveWash() const;
};

void hashInto(Hasher& h, const FocusTileText& text);

void drawFocusTileText(const FocusTileText& text, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette,
                       std::optional<double> frozenAt, double now, double alpha);

// Whether a detail line is only a subagent count ("3 agents").
bool isAgentCountLine(std::string_view text);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FocusTileText);

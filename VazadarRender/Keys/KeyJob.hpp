#pragma once
// What one key draws in one frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarRender/Text/FocusTileText.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Keys/HubLight.hpp"
#include "VazadarRender/Keys/SessionJob.hpp"
#include "VazadarRender/Orb/HubDesignStudy.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarRender/Text/PhaseText.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicKey.hpp"

namespace vazadar {

struct FocusJob {
    SessionJob session;
    FocusTileText tile;
    int64_t index = 0;
};

struct SummaryJob {
    OrbState urgent = OrbState::idle;
    PaletteSetRef lead;
    SummaryText text;
    std::vector<KeyLight> travellers;
};

struct HubJob {
    std::vector<Pip> pips;
    OrbState urgent = OrbState::idle;
    HubText text;
    std::optional<HubDesignStudy> study;  // drawn instead of the standard hub text
    PaletteSetRef lead;
    std::vector<KeyLight> travellers;
};

struct NoticeJob {
    std::string title;
    std::optional<std::string> detail;
    uint32_t ink = 0;
};

struct TopicJob {
    TopicKey key;
};

struct KeyJob {
    std::variant<SessionJob, HubJob, SummaryJob, FocusJob, NoticeJob, TopicJob> value;

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    template <class Case>
    Case* as() { return std::get_if<Case>(&value); }

    // A session job whose current state is not empty.
    bool showsSessionState() const;
    // The session's agent for a session job.
    std::optional<AgentKind> agent() const;
};

// Origin of key k on the 3 x 3 panel, in pixels.
std::array<float, 2> keyOrigin(int64_t key);

std::string viewIdentity(const PadMode& mode);
std::optional<std::string> modelDisplayName(const std::optional<std::string>& model);
std::optional<std::string> lastNonEmptyLine(const std::optional<std::string>& text);
bool isAnswerableOnKeypad(const PendingApprovalInfo& request, Date at, const SessionSnapshot& session);
// Built-in kinds in their order first, then the others by raw value.
bool agentPrecedes(const AgentKind& a, const AgentKind& b);

// A session's texts for its key or for the focus view.
PhaseText buildPhaseText(const SessionSnapshot& snapshot, double now, bool pageKey, bool answerHere,
                         bool answerOnKeypad, double anchor);

// The FNV-1a based word-wise hash of a raster (0 for an empty one).
int64_t fnv1aMix(const uint8_t* data, size_t length);
// Four sub-frame sample times around `base` (a demo clock advances instead).
std::vector<float> hubSampleTimes(int count, const std::optional<DemoLoopClock>& clock, double base);

}  // namespace vazadar

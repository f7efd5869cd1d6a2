#pragma once
// What one key draws in one frame, and what a key remembers between frames.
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
#include "VazadarRender/Orb/HubDesignStudy.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarRender/Text/PhaseText.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicKey.hpp"

namespace vazadar {

struct OutgoingText {
    std::string name;
    PhaseText cur;
    float alpha = 1;
    PaletteSetRef pal;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
};

struct KeyMemory {
    std::optional<std::string> uid;
    std::string name;
    float seed = 0;
    PhaseText cur;
    std::optional<PhaseText> prev;
    std::optional<std::string> messageKey;
    double streamT0 = 0;
    double observedAt = 0;
    std::optional<PhaseText> focusHeldText;
    std::optional<double> focusStoppedAt;
    bool focusRow3Available = true;
    std::optional<bool> focusRow3AtStop;
    PaletteSetRef pal;
    std::optional<AgentKind> agent;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
    std::optional<PhaseText> heldText;
    double holdUntil = 0;
    double shownAt = 0;
    bool heldBack = false;

    bool belongs(const SessionSnapshot& snapshot) const { return uid && *uid == snapshot.uid(); }
};

struct SessionJob {
    std::string name;
    float seed = 0;
    PhaseText cur;
    std::optional<PhaseText> prev;
    PaletteSetRef pal;
    std::optional<KeyGlyph::Mark> glyph;
    bool isRemote = false;
    bool isPinned = false;
    std::optional<PhaseText> textHold;
    double holdUntil = 0;
    bool resident = true;
    std::vector<KeyLight> travellers;
    float textAlpha = 1;
    std::vector<OutgoingText> outgoing;
    std::optional<std::string> uid;
    std::optional<AgentKind> agent;
    std::optional<DemoLoopClock> clock;

    static SessionJob make(const KeyMemory& memory, double now, const std::optional<DemoLoopClock>& clock);

    bool hasStreamingText() const;
    bool isStatic() const;
    bool isStill() const;
    float textFade(double t) const;
    SessionActivity displayedActivity(double t) const;
    // Four light samples of the orb spread over one frame at T.
    std::vector<FieldSample> fieldSamples(double T) const;
    const PaletteSet& palette() const { return pal ? *pal : PaletteSet::standard(); }
};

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

enum class TravelKind { move, arrive, depart };

struct Travel {
    std::string uid;
    TravelKind kind = TravelKind::move;
    std::array<float, 2> from{0, 0};
    int64_t fromKey = 0;
    int64_t toKey = 0;
    double t0 = 0;
    std::optional<KeyMemory> snapshot;

    std::array<float, 2> position(double time) const;
    float weight(int64_t key, float progress) const;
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

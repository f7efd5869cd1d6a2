#pragma once
// Resolves a page of key contents into render jobs. Keeps what the keys remember between
// frames: each key's text memory, the focus view's memory and rows, and the sessions
// travelling between keys when a page is reordered.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarRender/Keys/KeyJob.hpp"
#include "VazadarRender/Keys/KeyRenderSettings.hpp"
#include "VazadarRender/Keys/Travel.hpp"
#include "VazadarRender/Text/FocusRowsLayout.hpp"

namespace vazadar {

class KeyJobResolver {
public:
    explicit KeyJobResolver(const KeyRenderSettings& settings);

    std::vector<KeyJob> resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock, double t);
    // Travels and the last view are dropped (a demo clock starts or stops).
    void forgetMotion();
    // Palettes are rebuilt from the appearance on their next use.
    void forgetPalettes() { palettes_.clear(); }
    // A transcript key fell back to dimmed older lines: they stay dimmed for this message.
    void keepOlderLinesDimmed() { focusDimKey_ = focusDimCandidate_; }

    // A subagent focus part becomes the subagent's own session key; other contents stay.
    static KeyContent sessionContent(const KeyContent& content);
    PaletteSetRef paletteSet(const AgentKind& agent);
    float seed(const SessionSnapshot& snapshot) const;
    KeyMemory updateMemory(const std::optional<KeyMemory>& previous, const SessionSnapshot& snapshot, bool pageKey,
                           bool withGlyph, bool answerHere, double now);
    KeyMemory holdText(KeyMemory memory, const PhaseText& next, bool pageKey, double now, double textSpeed) const;

    float focusBand() const { return focusBand_; }

    // Design-study content for the hub key in place of the one built from the summary.
    std::optional<HubDesignStudy> hubDesignStudy;

private:
    friend class FrostedKeypadRendererTestAccess;

    // The page's contents padded to nine keys; subagent focus parts become session keys.
    struct PageContents {
        std::vector<KeyContent> keys;
        std::vector<bool> subagentPart;
    };
    // What the focus view shows on this page.
    struct FocusScan {
        std::optional<std::string> focusUID;
        bool row3 = false;
        bool questionParts = false;
    };
    // Per-frame state of the focus keys while the jobs are built.
    struct FocusPass {
        bool memoryChosen = false;
        std::optional<FocusRowsLayout> transcript;
    };

    void rememberFocusMemory();
    static PageContents pageContents(const PadLayout& layout);
    bool trackView(const PadLayout& layout, const PageContents& page, double t, std::map<int64_t, KeyMemory>& moved);
    FocusScan scanFocus(const PageContents& page, double t);
    void updateQuestionBand(const FocusScan& scan, double t);

    static KeyJob noticeJob(const Notice& notice);
    KeyJob hubJob(const HubSummary& summary, const std::vector<KeyContent>& keys);
    KeyJob summaryJob(const SessionSnapshot& parent, const SubagentsSummary& summary,
                      const std::vector<KeyContent>& keys);
    KeyJob focusJob(const KeyContent::Focus& focus, int64_t key, const FocusScan& scan, FocusPass& pass,
                    const std::optional<DemoLoopClock>& clock, double t);
    void chooseFocusMemory(const SessionSnapshot& snapshot, bool row3, double t);
    std::optional<FocusTileText> transcriptTile(const FocusPart::Text& text, const SessionSnapshot& snapshot,
                                                const FocusScan& scan, FocusPass& pass, double t);
    SessionJob sessionJobFor(int64_t key, const SessionSnapshot& snapshot, bool subagentPart,
                             const std::map<int64_t, KeyMemory>& moved, const std::optional<DemoLoopClock>& clock,
                             double t);
    SessionJob emptyKeyJob(int64_t key, bool travelContext, const std::optional<DemoLoopClock>& clock, double t);
    KeyMemory blankMemory(double startsAt) const;
    FocusRowsLayout prepareTranscript(const SessionSnapshot& session, const KeyMemory& memory, bool bottomRow, double t);

    std::map<int64_t, KeyMemory> updateTravels(const std::map<std::string, int64_t>& layout, double now);
    std::optional<KeyLight> travellerLight(int64_t key, const std::vector<FieldSample>& samples, float seed, double now,
                                           const Travel& travel) const;
    void addTravellers(std::vector<KeyJob>& jobs, double now);

    const KeyRenderSettings& settings_;
    std::function<float(const SessionSnapshot&)> seedOverride_;
    std::vector<std::pair<AdapterPaletteSpec, PaletteSetRef>> palettes_;
    std::array<std::optional<KeyMemory>, 9> memory_{};
    std::optional<KeyMemory> focusMemory_;
    std::map<std::string, KeyMemory> focusMemories_;
    std::optional<std::string> focusRowsUID_;
    std::optional<bool> lastRow3_;
    double row3Since_;
    float focusBand_ = 0;
    std::optional<std::string> focusDimKey_;
    std::optional<std::string> focusDimCandidate_;
    std::optional<double> questionSince_;
    std::optional<double> questionLeftAt_;
    std::vector<Travel> travels_;
    std::map<std::string, int64_t> lastKeyOf_;
    std::optional<std::string> lastView_;
    double lastFrameT_;
};

}  // namespace vazadar

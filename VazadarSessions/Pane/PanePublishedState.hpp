#pragma once
// What pane clients follow: the host flags, the last published frame and the counters that
// let a client fetch only what changed since a sequence number. Pure; the endpoint keeps it
// on its queue.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Pane/PaneFrame.hpp"
#include "VazadarSessions/Pane/PaneHostFlags.hpp"
#include "VazadarSessions/Pane/SubscriberVisibility.hpp"

namespace vazadar {

class PanePublishedState {
public:
    // True when something a client can see changed (held polls should be checked).
    bool setHost(const PaneHostFlags& flags);
    // True when the frame changed what clients see; an identical frame changes nothing.
    bool publish(const PaneFrame& frame);

    // Whether a poll that has everything up to `afterSeq` and arrived while the host state
    // was `initialHostState` is answered now.
    bool due(uint64_t afterSeq, const std::string& initialHostState, const SubscriberVisibility& visibility) const;

    bool ready() const { return host_.hostState == "ready"; }

    const PaneHostFlags& host() const { return host_; }
    uint64_t seq() const { return seq_; }
    uint64_t epoch() const { return epoch_; }
    uint64_t fullSnapshotSeq() const { return fullSnapshotSeq_; }
    bool hasFrame() const { return hasFrame_; }
    const std::string& mode() const { return mode_; }
    int64_t page() const { return page_; }
    int64_t pageCount() const { return pageCount_; }
    const PaneLayoutMetadata& layout() const { return layout_; }
    const std::map<int64_t, PaneTileData>& tiles() const { return tiles_; }
    const std::map<int64_t, uint64_t>& tileUpdatedSeq() const { return tileUpdatedSeq_; }
    const std::map<int64_t, uint64_t>& removedAtSeq() const { return removedAtSeq_; }
    const std::optional<PaneTileData>& focusCanvas() const { return focusCanvas_; }
    uint64_t focusCanvasUpdatedSeq() const { return focusCanvasUpdatedSeq_; }
    const std::vector<PaneFocusRect>& rects() const { return rects_; }
    const std::optional<PanePresentedApproval>& presentedApproval() const { return presentedApproval_; }
    const std::optional<PanePresentedApproval>& presentedDenyApproval() const { return presentedDenyApproval_; }
    const std::optional<PanePresentedQuestion>& presentedQuestion() const { return presentedQuestion_; }

private:
    PaneHostFlags host_;
    uint64_t seq_ = 1;
    uint64_t epoch_ = 1;
    uint64_t fullSnapshotSeq_ = 0;
    std::string lastEpochKey_;
    std::string mode_ = "grid";
    int64_t page_ = 0;
    int64_t pageCount_ = 1;
    PaneLayoutMetadata layout_;
    std::map<int64_t, PaneTileData> tiles_;
    std::map<int64_t, uint64_t> tileUpdatedSeq_;
    std::map<int64_t, uint64_t> removedAtSeq_;
    std::optional<PaneTileData> focusCanvas_;
    uint64_t focusCanvasUpdatedSeq_ = 0;
    std::vector<PaneFocusRect> rects_;
    std::optional<PanePresentedApproval> presentedApproval_;
    std::optional<PanePresentedApproval> presentedDenyApproval_;
    std::optional<PanePresentedQuestion> presentedQuestion_;
    bool hasFrame_ = false;
};

}  // namespace vazadar

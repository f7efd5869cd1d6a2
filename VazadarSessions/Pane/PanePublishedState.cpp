#include "VazadarSessions/Pane/PanePublishedState.hpp"

namespace vazadar {

bool PanePublishedState::setHost(const PaneHostFlags& flags) {
    if (flags == host_) return false;
    host_ = flags;
    if (ready()) {
        // Ready without a frame: the next frame starts the published state.
        if (!hasFrame_) return false;
        ++seq_;
        return true;
    }
    hasFrame_ = false;
    tiles_.clear();
    tileUpdatedSeq_.clear();
    removedAtSeq_.clear();
    focusCanvas_.reset();
    focusCanvasUpdatedSeq_ = 0;
    rects_.clear();
    presentedApproval_.reset();
    presentedDenyApproval_.reset();
    presentedQuestion_.reset();
    ++seq_;
    fullSnapshotSeq_ = seq_;
    return true;
}

bool PanePublishedState::publish(const PaneFrame& frame) {
    if (!ready()) return false;
    const bool sameFamily = hasFrame_ && frame.epochKey == lastEpochKey_ && frame.layout == layout_ &&
                            frame.mode == mode_ && frame.page == page_ && frame.pageCount == pageCount_ &&
                            frame.presentedApproval == presentedApproval_ &&
                            frame.presentedDenyApproval == presentedDenyApproval_ &&
                            frame.presentedQuestion == presentedQuestion_;
    const bool full = !sameFamily || frame.forceFullSnapshot;
    const bool takeoverChanged = frame.takeoverActive != host_.takeoverActive;
    const bool rectsChanged = frame.rects != rects_;
    const bool canvasChanged = frame.focusCanvas != focusCanvas_;

    std::vector<int64_t> changed, removed;
    for (const auto& [key, tile] : frame.tiles) {
        auto it = tiles_.find(key);
        if (full || it == tiles_.end() || !(it->second == tile)) changed.push_back(key);
    }
    for (const auto& [key, tile] : tiles_)
        if (!frame.tiles.contains(key)) removed.push_back(key);

    if (!full && !takeoverChanged && !rectsChanged && !canvasChanged && changed.empty() && removed.empty()) return false;

    const uint64_t s = ++seq_;
    if (!full) {
        for (int64_t key : removed) removedAtSeq_[key] = s;
        for (const auto& [key, tile] : frame.tiles) removedAtSeq_.erase(key);
    } else {
        // A forced snapshot of the same family keeps its epoch; the first frame never does.
        if (!(frame.forceFullSnapshot && sameFamily)) ++epoch_;
        fullSnapshotSeq_ = s;
        removedAtSeq_.clear();
    }
    for (int64_t key : changed) tileUpdatedSeq_[key] = s;
    std::erase_if(tileUpdatedSeq_, [&](const auto& entry) { return !frame.tiles.contains(entry.first); });
    if (full || canvasChanged) focusCanvasUpdatedSeq_ = s;

    tiles_ = frame.tiles;
    focusCanvas_ = frame.focusCanvas;
    lastEpochKey_ = frame.epochKey;
    mode_ = frame.mode;
    page_ = frame.page;
    pageCount_ = frame.pageCount;
    host_.takeoverActive = frame.takeoverActive;
    layout_ = frame.layout;
    rects_ = frame.rects;
    presentedApproval_ = frame.presentedApproval;
    presentedDenyApproval_ = frame.presentedDenyApproval;
    presentedQuestion_ = frame.presentedQuestion;
    hasFrame_ = true;
    return true;
}

bool PanePublishedState::due(uint64_t afterSeq, const std::string& initialHostState,
                             const SubscriberVisibility& visibility) const {
    if (visibility.kind == SubscriberVisibility::Kind::hidden) return false;
    if (ready()) return hasFrame_ && (afterSeq == 0 || afterSeq < seq_);
    return host_.hostState != initialHostState || afterSeq == 0 || afterSeq < seq_;
}

}  // namespace vazadar

#pragma once
// The words of a focus view, the same on every surface: the header and exit tiles, the
// request or message text or the transcript, one face per focus button, and the split
// layout's header and request card.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vazadar/VazadarApp/Focus/FocusTranscripts.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/FocusTileLine.hpp"
#include "VazadarRender/Tiles/SplitHeaderContent.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"

namespace vazadar {

struct FocusContent {
    // What one focus button's key shows and whether it can be pressed.
    struct Face {
        PadFocus::Role role = PadFocus::Role::exit;
        int64_t number = 0;
        std::string label;
        std::string detail;
        double progress = 0;
        bool picked = false;
        bool enabled = true;
        SessionActivity tone = SessionActivity::idle;
        bool multi = false;
        bool readOnly = false;
        bool dimmed = false;
        bool chosen = false;
        std::optional<QuestionSendState> send;
        std::string keyLabel;  // the key counted from 1
        bool grid = false;     // more than three options
        std::string countLine;

        bool operator==(const Face&) const = default;
    };

    SessionSnapshot session;
    DetailTileText header;
    DetailTileText exit;
    std::string heading;
    std::string body;
    std::vector<FocusTileLine> transcript;
    int64_t transcriptVersion = -1;
    std::map<int64_t, Face> faces;
    SplitHeaderContent splitHeader;
    SplitRequestContent splitRequest;

    // Nothing when no key of the layout shows a focus part. An absent focus gives no faces.
    static std::optional<FocusContent> make(const PadLayout& layout, const std::optional<PadFocus>& focus, Date now,
                                            const FocusTranscripts::Log* log, const std::optional<HubSummary>& hub);
    // The session of the first focus key, in key order; session keys do not count.
    static std::optional<SessionSnapshot> firstSession(const PadLayout& layout);
    // "Approval" for waitingPermission; otherwise the activity word.
    static std::string_view stateWord(const SessionSnapshot& session);

    // "focus-text", uid, transcript version, heading, body and activity, joined by U+0001:
    // the cache key of the focus text tile.
    std::string textKey() const;

    bool operator==(const FocusContent&) const = default;
};

void hashInto(Hasher& h, const FocusContent::Face& f);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FocusContent::Face);

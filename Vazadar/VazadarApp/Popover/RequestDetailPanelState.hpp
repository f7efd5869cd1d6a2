#pragma once
// What the request detail panel remembers and decides: the snapshot it opened with, the
// picked options and the status after the user acted. Decisions and answers go out through
// the popover's actions; a decision's completion may arrive after the panel closed and is
// then dropped. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"

namespace vazadar {

class RequestDetailPanelState {
public:
    // `changed` runs when a completion sets the result.
    explicit RequestDetailPanelState(SessionSnapshot displayed, std::function<void()> changed = {});

    const SessionSnapshot& displayed() const { return model_.session; }
    const RequestDetailModel& model() const { return model_; }
    const PopoverActions::Picks& picks() const { return picks_; }
    const std::optional<std::string>& result() const { return shared_->result; }

    // No result yet and the live snapshot may still be answered here at `now`.
    bool answerable(const std::optional<SessionSnapshot>& current, bool enabled, Date now) const;
    bool picksAreValid() const;

    void decide(bool allow, const PopoverActions& actions);
    void send(const PopoverActions& actions);
    void togglePick(size_t question, int option);

    // The status line: the result, else when not answerable where to answer, else nothing.
    std::optional<std::string> statusLine(bool answerable) const;
    // "Host: This computer" or "Host: <name>".
    std::string hostLine() const;
    bool isLocal() const { return model_.session.host == "local"; }

    static std::string outcomeText(ApprovalDecisionOutcome outcome, bool allow, const AgentKind& agent);

    static constexpr std::string_view requestChangedText = "Request changed \u00b7 Answer on screen";

private:
    struct Shared {
        std::optional<std::string> result;
        std::function<void()> changed;
    };

    RequestDetailModel model_;
    PopoverActions::Picks picks_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vazadar

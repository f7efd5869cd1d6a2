#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"

#include <algorithm>

#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

namespace {

using Page = PagerBarModel::Page;
using Cell = PagerBarModel::Cell;

// Places a cell at global slot g unless g is off the pages or the key is taken.
void place(std::vector<Page>& pages, int64_t g, Cell cell) {
    if (g < 0 || g / 8 >= static_cast<int64_t>(pages.size())) return;
    auto& slot = pages[g / 8].cells[g % 8];
    if (!slot) slot = std::move(cell);
}

std::vector<Page> gridPages(const PadPlan& plan, std::span<const SessionSnapshot> sessions) {
    std::vector<Page> pages(static_cast<size_t>(std::max<int64_t>(1, plan.pageCount)));
    std::vector<const SessionSnapshot*> sorted;
    sorted.reserve(sessions.size());
    for (const auto& s : sessions) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(), [](const SessionSnapshot* a, const SessionSnapshot* b) {
        if (a->slot != b->slot) return a->slot < b->slot;
        if (a->host != b->host) return a->host < b->host;
        return a->id < b->id;
    });
    for (const auto* s : sorted) {
        int64_t g = s->slot;
        if (plan.topics) {
            const auto& slots = plan.topics->active.placement.slots;
            auto it = slots.find(s->uid());
            if (it == slots.end()) continue;
            g = it->second;
        }
        place(pages, g, Cell{s->activity, s->agent});
    }
    return pages;
}

std::vector<Page> subagentPages(const SessionSnapshot& session) {
    std::vector<Page> pages(static_cast<size_t>(std::max<int64_t>(1, subagentPageCount(session))));
    auto subagents = session.subagents;
    std::stable_sort(subagents.begin(), subagents.end(), [](const auto& a, const auto& b) {
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.id < b.id;
    });
    for (const auto& sub : subagents) place(pages, sub.slot, Cell{sub.activity, session.agent});
    return pages;
}

}  // namespace

PagerBarModel PagerBarModel::make(const PadPlan& plan, std::span<const SessionSnapshot> sessions) {
    PagerBarModel model;
    const PadMode& mode = plan.layout.mode;
    if (mode.is<PadMode::Focus>() || mode.is<PadMode::SubagentFocus>()) {
        model.pages = gridPages(plan, sessions);
        model.current = plan.page;
        model.showsPrevious = true;
        model.showsNext = true;
        model.mapInteractive = false;
        return model;
    }
    int64_t requested = plan.page;
    bool placed = false;
    if (const auto* subagents = mode.as<PadMode::Subagents>()) {
        for (const auto& s : sessions) {
            if (s.uid() != subagents->parentUID) continue;
            if (!s.subagents.empty()) {
                model.pages = subagentPages(s);
                requested = subagents->page;
                placed = true;
            }
            break;
        }
    }
    if (!placed) {
        if (plan.topics && plan.topics->pickerOpen) {
            model.pages.assign(static_cast<size_t>(std::max<int64_t>(1, plan.topics->pickerPageCount)), Page{});
            requested = plan.topics->pickerPage;
        } else {
            model.pages = gridPages(plan, sessions);
            requested = plan.page;
        }
    }
    const int64_t last = static_cast<int64_t>(model.pages.size()) - 1;
    model.current = std::min(std::max<int64_t>(0, requested), last);
    model.showsPrevious = model.current > 0;
    model.showsNext = model.current < last;
    model.mapInteractive = true;
    return model;
}

}  // namespace vazadar

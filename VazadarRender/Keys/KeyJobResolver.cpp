#include "VazadarRender/Keys/KeyJobResolver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VazadarContracts/Session/SubagentSessionSnapshot.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

constexpr double negInf = -std::numeric_limits<double>::infinity();
constexpr float keySide = static_cast<float>(KeypadGeometry::keySize);

double smooth(double x) {
    x = std::min(std::max(x, 0.0), 1.0);
    return x * x * (3 - 2 * x);
}

PaletteSetRef fallbackPalette() {
    static const PaletteSetRef ref(&PaletteSet::standard(), [](const PaletteSet*) {});
    return ref;
}

// A focus part that shows the focused session itself (not a subagent or the subagents summary).
bool isViewFocus(const KeyContent& c) {
    auto f = c.as<KeyContent::Focus>();
    return f && !f->part.is<FocusPart::Subagent>() && !f->part.is<FocusPart::SubagentsSummaryCase>();
}

}  // namespace

KeyJobResolver::KeyJobResolver(const KeyRenderSettings& settings)
    : settings_(settings), row3Since_(negInf), lastFrameT_(negInf) {}

void KeyJobResolver::forgetMotion() {
    travels_.clear();
    lastView_.reset();
    lastFrameT_ = negInf;
}

PaletteSetRef KeyJobResolver::paletteSet(const AgentKind& agent) {
    AdapterPaletteSpec spec = settings_.appearance.paletteSpec(agent);
    for (const auto& [s, set] : palettes_)
        if (s == spec) return set;
    auto set = std::make_shared<const PaletteSet>(spec);
    palettes_.emplace_back(spec, set);
    return set;
}

float KeyJobResolver::seed(const SessionSnapshot& snapshot) const {
    if (seedOverride_) return seedOverride_(snapshot);
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : snapshot.id) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return static_cast<float>(h % 8501) / 1000.0f + 0.3f;
}

KeyMemory KeyJobResolver::holdText(KeyMemory m, const PhaseText& next, bool pageKey, double now,
                                          double textSpeed) const {
    const PhaseText cur = m.cur;
    if (m.heldText && now >= m.holdUntil) {
        m.heldText.reset();
        m.holdUntil = 0;
    }
    if (next.state == cur.state && next.line2 == cur.line2 && next.line3 == cur.line3 && next.kind == cur.kind) {
        PhaseText kept = next;
        kept.t0 = cur.t0;
        kept.kindT0 = cur.kindT0;
        m.cur = kept;
        m.heldBack = false;
        return m;
    }
    auto s = next.state;
    bool groupA = s == OrbState::empty || s == OrbState::offline || s == OrbState::idle || s == OrbState::starting ||
                  s == OrbState::thinking || s == OrbState::tool || s == OrbState::compacting ||
                  (s == OrbState::done && cur.state != OrbState::streaming);
    if (pageKey && now - m.shownAt < 1.5 &&
        (groupA || (s == OrbState::streaming && cur.state == OrbState::streaming))) {
        m.heldBack = true;
        return m;
    }
    if (groupA && cur.state == OrbState::streaming) {
        double chars = static_cast<double>(cur.stream.size());
        m.heldText = cur;
        m.holdUntil = std::max(now, cur.streamT0 + chars / std::max(textSpeed, 1.0)) + 10.0;
    } else if (!groupA && next.state != cur.state) {
        m.heldText.reset();
        m.holdUntil = 0;
    }
    bool wasHeldBack = m.heldBack;
    PhaseText incoming = next;
    if (wasHeldBack && next.kind == cur.kind && now - next.t0 > 0.1) incoming.t0 = now;
    if (next.state == cur.state) incoming.kindT0 = next.kind != cur.kind ? now : cur.kindT0;
    else incoming.kindT0 = incoming.t0 < cur.t0 ? now : 0;
    m.prev = cur;
    m.cur = incoming;
    m.heldBack = false;
    m.shownAt = now;
    return m;
}

KeyMemory KeyJobResolver::updateMemory(const std::optional<KeyMemory>& previous, const SessionSnapshot& snap,
                                              bool pageKey, bool withGlyph, bool answerHere, double now) {
    std::optional<std::string> messageKey;
    if (snap.messageID) messageKey = *snap.messageID;
    else if (snap.messageText) messageKey = "text:" + std::to_string(std::hash<std::string>{}(*snap.messageText));
    PaletteSetRef pal = paletteSet(snap.agent);
    std::optional<KeyGlyph::Mark> glyph;
    if (withGlyph) glyph = KeyGlyph::mark(snap.agent, settings_.appearance, settings_.providerIcons);
    bool isRemote = snap.host != localHost;
    bool isPinned = pageKey ? snap.isPinned : false;
    bool answerOnKeypad = settings_.appearance.keypadAnswerAgents.count(snap.agent) > 0;
    double activityStart = snap.activitySince.secondsSinceReferenceDate;
    double textSpeed = settings_.textSpeed();
    if (!previous || !previous->belongs(snap)) {
        KeyMemory m;
        m.uid = snap.uid();
        m.name = snap.title;
        m.seed = seed(snap);
        double anchor = pageKey ? now : std::min(activityStart, now);
        m.cur = buildPhaseText(snap, now, pageKey, answerHere, answerOnKeypad, anchor);
        m.messageKey = messageKey;
        m.streamT0 = anchor;
        m.observedAt = now;
        m.shownAt = std::min(activityStart, now);
        m.pal = pal;
        m.agent = snap.agent;
        m.glyph = glyph;
        m.isRemote = isRemote;
        m.isPinned = isPinned;
        return m;
    }
    KeyMemory m = *previous;
    if (m.messageKey != messageKey) {
        m.messageKey = messageKey;
        m.streamT0 = now;
        m.focusHeldText.reset();
        m.focusStoppedAt.reset();
    }
    PhaseText next = buildPhaseText(snap, now, pageKey, answerHere, answerOnKeypad, m.streamT0);
    if (!pageKey) {
        if (m.cur.state == OrbState::streaming && next.state != OrbState::streaming) {
            m.focusHeldText = m.cur;
            m.focusStoppedAt = now;
            m.focusRow3AtStop = m.focusRow3Available;
        }
        if (next.state == OrbState::streaming) {
            m.focusHeldText.reset();
            m.focusStoppedAt.reset();
        }
    }
    m = holdText(m, next, pageKey, now, textSpeed);
    m.name = snap.title;
    m.pal = pal;
    m.agent = snap.agent;
    m.glyph = glyph;
    m.isRemote = isRemote;
    m.isPinned = isPinned;
    m.observedAt = now;
    return m;
}

KeyMemory KeyJobResolver::blankMemory(double startsAt) const {
    KeyMemory m;
    m.name = "";
    m.seed = 0;
    m.cur.state = OrbState::empty;
    m.cur.t0 = startsAt;
    m.shownAt = -1e12;
    m.observedAt = negInf;
    m.pal = fallbackPalette();
    return m;
}

KeyJob KeyJobResolver::hubJob(const HubSummary& summary, const std::vector<KeyContent>& keys) {
    HubJob job;
    std::vector<std::pair<OrbState, std::string>> notes;
    bool anySession = false;
    for (size_t i = 0; i < 8 && i < keys.size(); ++i) {
        if (auto s = keys[i].as<KeyContent::Session>()) {
            anySession = true;
            OrbState st = orbState(s->session.activity);
            job.pips.push_back(Pip{st, seed(s->session), paletteSet(s->session.agent)});
            notes.emplace_back(st, s->session.title);
        } else {
            job.pips.push_back(Pip{OrbState::empty, 0, fallbackPalette()});
            notes.emplace_back(OrbState::empty, "");
        }
    }
    if (!anySession) {
        job.pips.clear();
        for (size_t i = 0; i < 8; ++i) {
            if (i < summary.pageActivities.size()) {
                PaletteSetRef pal = i < summary.pageAgents.size() ? paletteSet(summary.pageAgents[i]) : fallbackPalette();
                job.pips.push_back(Pip{orbState(summary.pageActivities[i]), static_cast<float>(i) * 1.2f + 0.3f, pal});
            } else {
                job.pips.push_back(Pip{OrbState::empty, 0, fallbackPalette()});
            }
        }
    }
    job.lead = summary.leadAgent ? paletteSet(*summary.leadAgent) : fallbackPalette();
    auto count = [&](SessionActivity a) {
        auto it = summary.counts.find(a);
        return it == summary.counts.end() ? int64_t(0) : it->second;
    };
    int64_t waiting = summary.waitingCount();
    int64_t working = count(SessionActivity::starting) + count(SessionActivity::thinking) + count(SessionActivity::tool) +
                      count(SessionActivity::streaming) + count(SessionActivity::compacting);
    int64_t errors = count(SessionActivity::error);
    int64_t done = count(SessionActivity::done);
    job.urgent = waiting >= 1 ? OrbState::permission
                 : errors >= 1 ? OrbState::error
                 : working >= 1 ? OrbState::thinking
                 : done >= 1    ? OrbState::done
                                : OrbState::idle;
    job.text.waiting = waiting;
    job.text.working = working;
    job.text.errors = errors;
    job.text.done = done;
    if (anySession) {
        for (const auto& [st, title] : notes)
            if (isWaiting(st)) {
                job.text.firstWaitingName = title;
                break;
            }
    }
    job.study = HubDesignStudy::chosen(summary, hubDesignStudy, settings_.legacyHubLayout, std::nullopt);
    if (job.study) job.pips.clear();
    std::vector<AgentKind> agents;
    for (const auto& [agent, n] : summary.agentCounts)
        if (n > 0) agents.push_back(agent);
    std::sort(agents.begin(), agents.end(), agentPrecedes);
    for (const auto& agent : agents) {
        job.text.agents.push_back(HubAgentTotal{agent, summary.agentCounts.at(agent),
                                                paletteSet(agent)->accent(OrbState::thinking)});
    }
    return KeyJob{std::move(job)};
}

KeyJob KeyJobResolver::summaryJob(const SessionSnapshot& parent, const SubagentsSummary& summary,
                                         const std::vector<KeyContent>& keys) {
    SummaryJob job;
    bool waiting = false, error = false, working = false, done = false;
    for (size_t i = 0; i < 8 && i < keys.size(); ++i) {
        auto s = keys[i].as<KeyContent::Session>();
        if (!s) continue;
        OrbState st = orbState(s->session.activity);
        waiting = waiting || isWaiting(st);
        error = error || st == OrbState::error;
        working = working || st == OrbState::starting || st == OrbState::thinking || st == OrbState::tool ||
                  st == OrbState::streaming || st == OrbState::compacting;
        done = done || st == OrbState::done;
    }
    job.urgent = waiting   ? OrbState::permission
                 : error   ? OrbState::error
                 : working ? OrbState::thinking
                 : done    ? OrbState::done
                           : OrbState::idle;
    job.lead = paletteSet(parent.agent);
    job.text.title = parent.title;
    job.text.titleInk = job.lead->accent(orbState(parent.activity));
    job.text.count = summary.countLabel();
    job.text.page = summary.pageLabel();
    job.text.isRemote = parent.host != localHost;
    return KeyJob{std::move(job)};
}

std::map<int64_t, KeyMemory> KeyJobResolver::updateTravels(const std::map<std::string, int64_t>& layout,
                                                                   double now) {
    std::map<int64_t, KeyMemory> moved;
    std::erase_if(travels_, [&](const Travel& t) { return now - t.t0 >= 0.8; });
    auto startPoint = [&](const std::string& uid, int64_t key) {
        for (const Travel& t : travels_)
            if (t.uid == uid && t.kind == TravelKind::move) return t.position(now);
        return keyOrigin(key);
    };
    for (const auto& [uid, key] : layout) {
        auto old = lastKeyOf_.find(uid);
        if (old != lastKeyOf_.end()) {
            int64_t H = old->second;
            if (H == key) continue;
            const auto& mem = memory_[static_cast<size_t>(H)];
            if (!(mem && mem->uid && *mem->uid == uid)) continue;
            auto from = startPoint(uid, H);
            std::erase_if(travels_, [&](const Travel& t) { return t.uid == uid; });
            travels_.push_back(Travel{uid, TravelKind::move, from, H, key, now, mem});
            moved[key] = *mem;
        } else {
            std::erase_if(travels_, [&](const Travel& t) { return t.uid == uid; });
            travels_.push_back(Travel{uid, TravelKind::arrive, keyOrigin(key), key, key, now, std::nullopt});
        }
    }
    for (const auto& [uid, D] : lastKeyOf_) {
        if (layout.count(uid)) continue;
        const auto& mem = memory_[static_cast<size_t>(D)];
        if (!(mem && mem->uid && *mem->uid == uid)) continue;
        auto from = startPoint(uid, D);
        std::erase_if(travels_, [&](const Travel& t) { return t.uid == uid; });
        travels_.push_back(Travel{uid, TravelKind::depart, from, D, D, now, mem});
    }
    return moved;
}

std::optional<KeyLight> KeyJobResolver::travellerLight(int64_t key, const std::vector<FieldSample>& samples,
                                                              float lightSeed, double now, const Travel& travel) const {
    if (samples.empty()) return std::nullopt;
    KeyLight light;
    light.seed = lightSeed;
    light.tail = (key == travel.fromKey || key == travel.toKey) ? 0.0f : 0.04f;
    const size_t n = samples.size();
    auto origin = keyOrigin(key);
    float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        double h = now + (static_cast<double>(i) + 0.5) / static_cast<double>(n) / 30.0;
        float p = static_cast<float>(std::min(std::max((h - travel.t0) / 0.8, 0.0), 1.0));
        auto pos = travel.position(h);
        float du = (pos[0] - origin[0]) / keySide, dv = (pos[1] - origin[1]) / keySide;
        float w = travel.weight(key, p);
        float cx = du + 0.5f, cy = dv + 0.84f;
        float ox = std::max({0.0f, -cx, cx - 1.0f}), oy = std::max({0.0f, -cy, cy - 1.0f});
        if (ox * ox + oy * oy > 1.69f) w = 0;
        FieldSample s = samples[i];
        if (travel.kind == TravelKind::move) {
            float a = static_cast<float>(smooth(p / 0.2f)), b = static_cast<float>(smooth((p - 0.8f) / 0.2f));
            s.p.floor *= 1.0f - a * (1.0f - b);
        }
        light.samples.push_back(s);
        light.du.push_back(du);
        light.dv.push_back(dv);
        light.w.push_back(w);
        if (w > 0) {
            lowX = std::min(lowX, cx), highX = std::max(highX, cx);
            lowY = std::min(lowY, cy), highY = std::max(highY, cy);
        }
        if (w > 0.0005f) any = true;
    }
    if (!any) return std::nullopt;
    auto span = [](float low, float high, int64_t& start, int64_t& end) {
        start = std::max<int64_t>(0, static_cast<int64_t>(std::floor((low - 1.3f) * keySide)));
        end = std::min<int64_t>(KeypadGeometry::keySize, static_cast<int64_t>(std::ceil((high + 1.3f) * keySide)));
        if (end < start) end = start;
    };
    span(lowX, highX, light.colStart, light.colEnd);
    span(lowY, highY, light.rowStart, light.rowEnd);
    return light;
}

void KeyJobResolver::addTravellers(std::vector<KeyJob>& jobs, double now) {
    struct Mover {
        const Travel* travel;
        KeyMemory memory;
        std::vector<FieldSample> samples;
    };
    std::vector<Mover> movers;
    for (const Travel& t : travels_) {
        std::optional<KeyMemory> mem;
        if (t.kind == TravelKind::depart) mem = t.snapshot;
        else {
            const auto& held = memory_[static_cast<size_t>(t.toKey)];
            if (held && held->uid && *held->uid == t.uid) mem = held;
        }
        if (!mem) continue;
        SessionJob sj = SessionJob::make(*mem, now, std::nullopt);
        movers.push_back(Mover{&t, *mem, sj.fieldSamples(now)});
    }
    for (size_t k = 0; k < jobs.size() && k < 9; ++k) {
        std::vector<KeyLight> lights;
        for (const Mover& m : movers)
            if (auto l = travellerLight(static_cast<int64_t>(k), m.samples, m.memory.seed, now, *m.travel))
                lights.push_back(std::move(*l));
        if (auto s = jobs[k].as<SessionJob>()) {
            s->travellers = lights;
            for (const Mover& m : movers) {
                const Travel& t = *m.travel;
                if (t.kind != TravelKind::depart && t.toKey == static_cast<int64_t>(k) && s->uid && *s->uid == t.uid) {
                    s->resident = false;
                    s->textAlpha = static_cast<float>(smooth(((now - t.t0) - 0.45) / 0.35));
                }
                if (t.kind != TravelKind::arrive && t.fromKey == static_cast<int64_t>(k) && now - t.t0 < 0.25 && t.snapshot) {
                    float alpha = 1.0f - static_cast<float>(smooth((now - t.t0) * 4.0));
                    if (alpha > 0.001f) {
                        const KeyMemory& mm = *t.snapshot;
                        s->outgoing.push_back(OutgoingText{mm.name, mm.heldText ? *mm.heldText : mm.cur, alpha, mm.pal,
                                                           mm.glyph, mm.isRemote, mm.isPinned});
                    }
                }
            }
        } else if (auto h = jobs[k].as<HubJob>()) {
            if (!lights.empty()) h->travellers = lights;
        } else if (auto sm = jobs[k].as<SummaryJob>()) {
            if (!lights.empty()) sm->travellers = lights;
        }
    }
}

SessionJob KeyJobResolver::sessionJobFor(int64_t k, const SessionSnapshot& snapshot, bool subagentPart,
                                                const std::map<int64_t, KeyMemory>& moved,
                                                const std::optional<DemoLoopClock>& clock, double t) {
    std::vector<const KeyMemory*> candidates;
    auto mv = moved.find(k);
    if (mv != moved.end()) candidates.push_back(&mv->second);
    else if (memory_[k]) candidates.push_back(&*memory_[k]);
    if (focusMemory_) candidates.push_back(&*focusMemory_);
    if (auto f = focusMemories_.find(snapshot.uid()); f != focusMemories_.end()) candidates.push_back(&f->second);
    const KeyMemory* winner = nullptr;
    for (const KeyMemory* c : candidates)
        if (c->belongs(snapshot) && (!winner || c->observedAt > winner->observedAt)) winner = c;
    std::optional<KeyMemory> prior = winner ? std::optional<KeyMemory>(*winner) : std::nullopt;
    memory_[k] = updateMemory(prior, snapshot, true, !subagentPart, !subagentPart, t);
    return SessionJob::make(*memory_[k], t, clock);
}

std::vector<KeyJob> KeyJobResolver::resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                                double t) {
    rememberFocusMemory();
    PageContents page = pageContents(layout);
    std::map<int64_t, KeyMemory> moved;
    const bool travelContext = trackView(layout, page, t, moved);
    const FocusScan scan = scanFocus(page, t);

    std::vector<KeyJob> jobs;
    FocusPass focus;
    for (int64_t k = 0; k < static_cast<int64_t>(page.keys.size()) && k < 9; ++k) {
        const KeyContent& c = page.keys[k];
        if (auto n = c.as<KeyContent::NoticeCase>()) {
            jobs.push_back(noticeJob(n->notice));
        } else if (auto h = c.as<KeyContent::Hub>()) {
            jobs.push_back(hubJob(h->summary, layout.keys));
        } else if (auto tp = c.as<KeyContent::Topic>()) {
            jobs.push_back(KeyJob{TopicJob{tp->key}});
        } else if (auto f = c.as<KeyContent::Focus>()) {
            if (auto sum = f->part.as<FocusPart::SubagentsSummaryCase>()) jobs.push_back(summaryJob(f->session, sum->summary, page.keys));
            else jobs.push_back(focusJob(*f, k, scan, focus, clock, t));
        } else if (auto s = c.as<KeyContent::Session>()) {
            jobs.push_back(KeyJob{sessionJobFor(k, s->session, page.subagentPart[k], moved, clock, t)});
        } else {
            jobs.push_back(KeyJob{emptyKeyJob(k, travelContext, clock, t)});
        }
    }
    updateQuestionBand(scan, t);
    if (!travels_.empty()) addTravellers(jobs, t);
    return jobs;
}

KeyContent KeyJobResolver::sessionContent(const KeyContent& content) {
    auto focus = content.as<KeyContent::Focus>();
    if (!focus) return content;
    auto sub = focus->part.as<FocusPart::Subagent>();
    if (!sub) return content;
    return KeyContent::session(sessionSnapshot(sub->subagent, focus->session));
}

void KeyJobResolver::rememberFocusMemory() {
    if (!focusMemory_ || !focusMemory_->uid) return;
    focusMemories_[*focusMemory_->uid] = *focusMemory_;
    if (focusMemories_.size() > 32) {
        auto oldest = focusMemories_.begin();
        for (auto it = focusMemories_.begin(); it != focusMemories_.end(); ++it)
            if (it->second.observedAt < oldest->second.observedAt) oldest = it;
        focusMemories_.erase(oldest);
    }
}

KeyJobResolver::PageContents KeyJobResolver::pageContents(const PadLayout& layout) {
    PageContents page;
    for (const KeyContent& c : layout.keys) {
        auto f = c.as<KeyContent::Focus>();
        page.subagentPart.push_back(f && f->part.is<FocusPart::Subagent>());
        page.keys.push_back(sessionContent(c));
    }
    while (page.keys.size() < 9) {
        page.keys.push_back(KeyContent::empty());
        page.subagentPart.push_back(false);
    }
    return page;
}

// Follows the sessions between keys while the same view stays on the pad; true when this
// frame continues the last one (sessions travel instead of jumping).
bool KeyJobResolver::trackView(const PadLayout& layout, const PageContents& page, double t,
                               std::map<int64_t, KeyMemory>& moved) {
    std::optional<std::string> view = viewIdentity(layout.mode);
    for (const auto& c : page.keys)
        if (isViewFocus(c)) view.reset();
    std::map<std::string, int64_t> sessionLayout;
    for (int64_t k = 0; k < 8 && k < static_cast<int64_t>(page.keys.size()); ++k)
        if (auto s = page.keys[k].as<KeyContent::Session>()) sessionLayout.emplace(s->session.uid(), k);
    bool travelContext = view && lastView_ && *view == *lastView_ && t - lastFrameT_ >= 0 && t - lastFrameT_ <= 0.5;
    if (travelContext) moved = updateTravels(sessionLayout, t);
    else travels_.clear();
    lastKeyOf_ = view ? sessionLayout : std::map<std::string, int64_t>{};
    lastView_ = view;
    lastFrameT_ = t;
    return travelContext;
}

KeyJobResolver::FocusScan KeyJobResolver::scanFocus(const PageContents& page, double t) {
    FocusScan scan;
    std::set<int64_t> textTiles;
    for (const auto& c : page.keys) {
        if (isViewFocus(c) && !scan.focusUID) scan.focusUID = c.as<KeyContent::Focus>()->session.uid();
        if (auto f = c.as<KeyContent::Focus>()) {
            if (auto tx = f->part.as<FocusPart::Text>()) textTiles.insert(tx->tile);
            if (f->part.isQuestion()) scan.questionParts = true;
        }
    }
    scan.row3 = textTiles.count(3) && textTiles.count(4) && textTiles.count(5);
    if (scan.focusUID && focusRowsUID_ && *scan.focusUID == *focusRowsUID_) {
        if (scan.row3 && lastRow3_ == false) row3Since_ = t;
    } else {
        row3Since_ = negInf;
    }
    focusRowsUID_ = scan.focusUID;
    lastRow3_ = scan.focusUID ? std::optional<bool>(scan.row3) : std::nullopt;
    focusBand_ = 0;
    focusDimCandidate_.reset();
    return scan;
}

// The band under the focus rows eases in while a question shows and out after it leaves.
void KeyJobResolver::updateQuestionBand(const FocusScan& scan, double t) {
    auto u = [](double x) { return std::min(std::max(x, 0.0), 1.0); };
    if (scan.questionParts) {
        if (!questionSince_) questionSince_ = t;
        questionLeftAt_.reset();
        focusBand_ = std::max(focusBand_, static_cast<float>(smooth(u(2 * (t - *questionSince_)))));
    } else if (scan.focusUID) {
        if (questionSince_) {
            questionLeftAt_ = t;
            questionSince_.reset();
        }
        if (questionLeftAt_) {
            double b = 1 - smooth(u(2 * (t - *questionLeftAt_)));
            if (b > 0) focusBand_ = std::max(focusBand_, static_cast<float>(b));
            else questionLeftAt_.reset();
        }
    } else {
        questionSince_.reset();
        questionLeftAt_.reset();
    }
}

KeyJob KeyJobResolver::noticeJob(const Notice& notice) {
    uint32_t ink = 0xF2E8DC;
    const PaletteSet& fb = PaletteSet::standard();
    if (notice.tone == Notice::Tone::error) ink = fb.accent(OrbState::error);
    else if (notice.tone == Notice::Tone::attention) ink = fb.accent(OrbState::permission);
    return KeyJob{NoticeJob{notice.title, notice.detail, ink}};
}

KeyJob KeyJobResolver::focusJob(const KeyContent::Focus& focus, int64_t key, const FocusScan& scan, FocusPass& pass,
                                const std::optional<DemoLoopClock>& clock, double t) {
    const SessionSnapshot& snap = focus.session;
    if (!pass.memoryChosen || !(focusMemory_ && focusMemory_->belongs(snap))) {
        chooseFocusMemory(snap, scan.row3, t);
        pass.memoryChosen = true;
    }
    SessionJob sj = SessionJob::make(*focusMemory_, t, clock);
    std::optional<FocusTileText> tile;
    const FocusPart& part = focus.part;
    if (auto tx = part.as<FocusPart::Text>()) {
        tile = transcriptTile(*tx, snap, scan, pass, t);
    } else if (auto d = part.as<FocusPart::ApproveDeny>()) {
        tile = FocusTileText{FocusTileText::ApproveDeny{d->state.feedback}};
    } else if (auto a = part.as<FocusPart::ApproveAllow>()) {
        tile = FocusTileText{FocusTileText::ApproveAllow{a->state.holdProgress, a->state.feedback,
                                                         snap.pendingApproval ? snap.pendingApproval->toolName : ""}};
    } else if (auto o = part.as<FocusPart::QuestionOption>()) {
        tile = FocusTileText{FocusTileText::QuestionOption{o->tile}};
    } else if (auto q = part.as<FocusPart::QuestionText>()) {
        tile = FocusTileText{FocusTileText::QuestionStripTile{q->tile, q->strip}};
    } else if (auto qo = part.as<FocusPart::QuestionOther>()) {
        tile = FocusTileText{FocusTileText::QuestionOther{qo->readOnly, qo->dimmed}};
    } else if (auto qs = part.as<FocusPart::QuestionSend>()) {
        tile = FocusTileText{FocusTileText::QuestionSend{qs->state}};
    } else if (part.is<FocusPart::Title>()) {
        tile = FocusTileText{FocusTileText::Title{snap.title, modelDisplayName(snap.model).value_or(""),
                                                  snap.host != localHost}};
    } else if (part.is<FocusPart::Status>()) {
        tile = FocusTileText{FocusTileText::Status{focusMemory_->cur}};
    } else if (part.is<FocusPart::Agents>()) {
        if (snap.subagentCount > 0) tile = FocusTileText{FocusTileText::Agents{snap.subagentCount}};
    }
    if (!tile) tile = FocusTileText{FocusTileText::None{}};
    return KeyJob{FocusJob{sj, *tile, key}};
}

// The freshest memory of this session (a page key's, the focus view's or a remembered
// focus memory) carries on as the focus view's memory.
void KeyJobResolver::chooseFocusMemory(const SessionSnapshot& snap, bool row3, double t) {
    std::vector<const KeyMemory*> candidates;
    for (const auto& m : memory_)
        if (m) candidates.push_back(&*m);
    if (focusMemory_) candidates.push_back(&*focusMemory_);
    if (auto a = focusMemories_.find(snap.uid()); a != focusMemories_.end()) candidates.push_back(&a->second);
    const KeyMemory* winner = nullptr;
    for (const KeyMemory* m : candidates)
        if (m->belongs(snap) && (!winner || m->observedAt > winner->observedAt)) winner = m;
    std::optional<KeyMemory> prior = winner ? std::optional<KeyMemory>(*winner) : std::nullopt;
    KeyMemory updated = updateMemory(prior, snap, false, true, true, t);
    updated.focusRow3Available = row3;
    focusMemory_ = updated;
}

std::optional<FocusTileText> KeyJobResolver::transcriptTile(const FocusPart::Text& text,
                                                            const SessionSnapshot& snap, const FocusScan& scan,
                                                            FocusPass& pass, double t) {
    if (!pass.transcript) pass.transcript = prepareTranscript(snap, *focusMemory_, scan.row3, t);
    std::vector<FocusRowsLayout::Tile> tiles = pass.transcript->tiles;
    if (tiles.empty()) {
        tiles = FocusRowsLayout::make(snap, *focusMemory_, false, t, settings_.textSpeed(), negInf,
                                      settings_.fonts->focusStreamAdvance)
                    .tiles;
    }
    if (text.tile >= 0 && text.tile < static_cast<int64_t>(tiles.size()) &&
        (!tiles[text.tile].lines.empty() || tiles[text.tile].caretX)) {
        return FocusTileText{FocusTileText::Transcript{tiles[text.tile]}};
    }
    return std::nullopt;
}

// A key without content fades its last session out (or clears at once when the page moved on).
SessionJob KeyJobResolver::emptyKeyJob(int64_t k, bool travelContext, const std::optional<DemoLoopClock>& clock,
                                       double t) {
    auto& mem = memory_[k];
    if (!mem) {
        mem = blankMemory(-1e12);
    } else if (mem->uid) {
        if (travelContext) {
            mem = blankMemory(t);
        } else {
            KeyMemory m = *mem;
            m.uid.reset();
            m.prev = m.cur;
            m.cur = PhaseText{};
            m.cur.state = OrbState::empty;
            m.cur.t0 = t;
            mem = m;
        }
    } else if (mem->cur.state != OrbState::empty) {
        KeyMemory m = *mem;
        m.prev = m.cur;
        m.cur = PhaseText{};
        m.cur.t0 = t;
        mem = m;
    }
    return SessionJob::make(*mem, t, clock);
}

FocusRowsLayout KeyJobResolver::prepareTranscript(const SessionSnapshot& session, const KeyMemory& memory,
                                                         bool bottomRow, double t) {
    FocusRowsLayout layout = FocusRowsLayout::make(session, memory, bottomRow, t, settings_.textSpeed(),
                                                   row3Since_, settings_.fonts->focusStreamAdvance);
    std::string candidate = memory.uid.value_or("") + "|" + memory.messageKey.value_or("");
    if (!(focusDimKey_ && *focusDimKey_ == candidate && !layout.settled)) focusDimKey_.reset();
    focusDimCandidate_ = candidate;
    if (focusDimKey_)
        for (auto& tile : layout.tiles) tile.dimOlder = true;
    focusBand_ = layout.band;
    return layout;
}

}  // namespace vazadar

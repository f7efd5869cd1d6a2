#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

constexpr double negInf = -std::numeric_limits<double>::infinity();

double smooth(double x) {
    x = std::min(std::max(x, 0.0), 1.0);
    return x * x * (3 - 2 * x);
}

PaletteSetRef fallbackPalette() {
    static const PaletteSetRef ref(&PaletteSet::standard(), [](const PaletteSet*) {});
    return ref;
}

}  // namespace

FrostedKeypadRenderer::FrostedKeypadRenderer(const Appearance& appearance,
                                             std::optional<std::filesystem::path> fontDirectory,
                                             KeyEncoderFactory encoderFactory)
    : appearance_(appearance),
      fontDirectory_(std::move(fontDirectory)),
      encoderFactory_(std::move(encoderFactory)),
      row3Since_(negInf),
      lastFrameT_(negInf),
      profileStages_(profileStagesFromEnvironment()) {
    providerIcons_ = KeyGlyph::icons(appearance_.providerIconPNGs);
    fonts_ = FontSet::make(fontDirectory_, std::nullopt);
    for (int i = 0; i < 9; ++i)
        workers_.push_back(std::make_unique<KeyWorker>(1, encoderFactory_ ? encoderFactory_() : nullptr));
    panel_.resize(434 * 434);
    brightnessLUT_ = brightnessTable(appearance_.brightness);
    pool_ = std::make_unique<ConcurrentPerform>(ConcurrentPerform::defaultHelpers());
}

FrostedKeypadRenderer::~FrostedKeypadRenderer() = default;

FrostedKeypadRenderer::ExportScratch::ExportScratch(int64_t scale, const KeyEncoderFactory& factory)
    : panelGrid(FieldGrid::panel(scale)) {
    for (int i = 0; i < 9; ++i) workers.push_back(std::make_unique<KeyWorker>(scale, factory ? factory() : nullptr));
    panel.resize(static_cast<size_t>(panelGrid.n * panelGrid.n));
}

void FrostedKeypadRenderer::forEachWorker(const std::function<void(KeyWorker&)>& fn) {
    for (auto& w : workers_) fn(*w);
    for (auto& [scale, s] : exportScratch_)
        for (auto& w : s->workers) fn(*w);
}

void FrostedKeypadRenderer::invalidateAll() {
    forEachWorker([](KeyWorker& w) { w.forget(); });
    lastHash_.fill(std::nullopt);
    staticSig_.fill(std::nullopt);
}

void FrostedKeypadRenderer::invalidateKeys(const std::vector<int64_t>& keys) {
    for (int64_t i : keys) {
        if (i < 0 || i >= static_cast<int64_t>(lastHash_.size())) continue;
        lastHash_[i].reset();
        staticSig_[i].reset();
        workers_[i]->forget();
    }
}

void FrostedKeypadRenderer::setAppearance(const Appearance& appearance) {
    Appearance old = appearance_;
    appearance_ = appearance;
    if (old == appearance_) return;
    if (old.providerIconPNGs != appearance_.providerIconPNGs) providerIcons_ = KeyGlyph::icons(appearance_.providerIconPNGs);
    brightnessLUT_ = brightnessTable(appearance_.brightness);
    palettes_.clear();
    invalidateAll();
}

void FrostedKeypadRenderer::setHubReduceMotion(bool value) {
    hubReduceMotion_ = value;
    for (auto& w : workers_) w->hubReduceMotion = value;
    invalidateAll();
}

void FrostedKeypadRenderer::setLegacyHubLayout(bool value) {
    if (value == legacyHubLayout_ && value == deviceJPEGCompatible_) return;
    legacyHubLayout_ = deviceJPEGCompatible_ = value;
    for (auto& w : workers_)
        if (auto* a = w->encoder.adapter()) a->setCachedTablesEnabled(!value);
    invalidateAll();
}

void FrostedKeypadRenderer::setKeypadTypeface(std::optional<TypefacePreset> preset) {
    auto old = keypadTypeface_;
    keypadTypeface_ = preset;
    if (old == preset) return;
    fonts_ = FontSet::make(fontDirectory_, preset);
    invalidateAll();
}

void FrostedKeypadRenderer::setOrbFramesWanted(bool value) {
    if (value == orbFramesWanted_) return;
    orbFramesWanted_ = value;
    for (auto& w : workers_) {
        w->orbFramesWanted = value;
        if (!value) w->retainedOrbPixels.reset();
    }
    if (value) invalidateAll();
}

PaletteSetRef FrostedKeypadRenderer::paletteSet(const AgentKind& agent) {
    AdapterPaletteSpec spec = appearance_.paletteSpec(agent);
    for (const auto& [s, set] : palettes_)
        if (s == spec) return set;
    auto set = std::make_shared<const PaletteSet>(spec);
    palettes_.emplace_back(spec, set);
    return set;
}

float FrostedKeypadRenderer::seed(const SessionSnapshot& snapshot) const {
    if (seedOverride) return seedOverride(snapshot);
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : snapshot.id) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return static_cast<float>(h % 8501) / 1000.0f + 0.3f;
}

KeyContent FrostedKeypadRenderer::sessionContent(const KeyContent& content) {
    auto focus = content.as<KeyContent::Focus>();
    if (!focus) return content;
    auto sub = focus->part.as<FocusPart::Subagent>();
    if (!sub) return content;
    const SubagentSnapshot& s = sub->subagent;
    const SessionSnapshot& parent = focus->session;
    SessionSnapshot snap;
    snap.id = s.uid();
    snap.agent = parent.agent;
    snap.host = parent.host;
    snap.title = s.name;
    snap.model = s.detail ? s.detail : s.agentType;
    snap.activity = s.activity;
    snap.activitySince = s.activitySince;
    snap.toolLabel = s.toolLabel;
    snap.toolKind = s.toolKind;
    snap.messageText = s.messageText;
    snap.slot = s.slot;
    snap.isBackground = s.isBackground;
    snap.statusDetail = s.statusDetail ? s.statusDetail
                                       : (s.activity == SessionActivity::thinking ? s.detail : std::nullopt);
    snap.lastEventAt = s.lastActivityAt;
    return KeyContent::session(std::move(snap));
}

KeyMemory FrostedKeypadRenderer::holdText(KeyMemory m, const PhaseText& next, bool pageKey, double now,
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

KeyMemory FrostedKeypadRenderer::updateMemory(const std::optional<KeyMemory>& previous, const SessionSnapshot& snap,
                                              bool pageKey, bool withGlyph, bool answerHere, double now) {
    std::optional<std::string> messageKey;
    if (snap.messageID) messageKey = *snap.messageID;
    else if (snap.messageText) messageKey = "text:" + std::to_string(std::hash<std::string>{}(*snap.messageText));
    PaletteSetRef pal = paletteSet(snap.agent);
    std::optional<KeyGlyph::Mark> glyph;
    if (withGlyph) glyph = KeyGlyph::mark(snap.agent, appearance_, providerIcons_);
    bool isRemote = snap.host != localHost;
    bool isPinned = pageKey ? snap.isPinned : false;
    bool answerOnKeypad = appearance_.keypadAnswerAgents.count(snap.agent) > 0;
    double activityStart = snap.activitySince.secondsSinceReferenceDate;
    double textSpeed = std::max(appearance_.textSpeed, 1.0);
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

KeyMemory FrostedKeypadRenderer::blankMemory(double startsAt) const {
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

KeyJob FrostedKeypadRenderer::hubJob(const HubSummary& summary, const std::vector<KeyContent>& keys) {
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
    if (hubDesignStudy) job.study = hubDesignStudy;
    else if (!legacyHubLayout_) job.study = HubDesignStudy::fromSummary(summary);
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

KeyJob FrostedKeypadRenderer::summaryJob(const SessionSnapshot& parent, const SubagentsSummary& summary,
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

std::map<int64_t, KeyMemory> FrostedKeypadRenderer::updateTravels(const std::map<std::string, int64_t>& layout,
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

std::optional<KeyLight> FrostedKeypadRenderer::travellerLight(int64_t key, const std::vector<FieldSample>& samples,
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
        float du = (pos[0] - origin[0]) / 118.0f, dv = (pos[1] - origin[1]) / 118.0f;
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
        start = std::max<int64_t>(0, static_cast<int64_t>(std::floor((low - 1.3f) * 118.0f)));
        end = std::min<int64_t>(118, static_cast<int64_t>(std::ceil((high + 1.3f) * 118.0f)));
        if (end < start) end = start;
    };
    span(lowX, highX, light.colStart, light.colEnd);
    span(lowY, highY, light.rowStart, light.rowEnd);
    return light;
}

void FrostedKeypadRenderer::addTravellers(std::vector<KeyJob>& jobs, double now) {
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

SessionJob FrostedKeypadRenderer::sessionJobFor(int64_t k, const SessionSnapshot& snapshot, bool subagentPart,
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

std::vector<KeyJob> FrostedKeypadRenderer::resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                                       double t) {
    if (clock.has_value() != demoClockActive_) {
        demoClockActive_ = clock.has_value();
        invalidateAll();
        forEachWorker([](KeyWorker& w) {
            w.hubWave = HubWave::Spring{};
            w.streamingKeyBase.reset();
        });
        streamingPanelBase_.reset();
        travels_.clear();
        lastView_.reset();
        lastFrameT_ = negInf;
    }
    if (focusMemory_ && focusMemory_->uid) {
        focusMemories_[*focusMemory_->uid] = *focusMemory_;
        if (focusMemories_.size() > 32) {
            auto oldest = focusMemories_.begin();
            for (auto it = focusMemories_.begin(); it != focusMemories_.end(); ++it)
                if (it->second.observedAt < oldest->second.observedAt) oldest = it;
            focusMemories_.erase(oldest);
        }
    }
    std::vector<KeyContent> contents;
    std::vector<bool> subagentPart;
    for (const KeyContent& c : layout.keys) {
        auto f = c.as<KeyContent::Focus>();
        subagentPart.push_back(f && f->part.is<FocusPart::Subagent>());
        contents.push_back(sessionContent(c));
    }
    while (contents.size() < 9) {
        contents.push_back(KeyContent::empty());
        subagentPart.push_back(false);
    }
    auto isViewFocus = [](const KeyContent& c) {
        auto f = c.as<KeyContent::Focus>();
        return f && !f->part.is<FocusPart::Subagent>() && !f->part.is<FocusPart::SubagentsSummaryCase>();
    };
    std::optional<std::string> view = viewIdentity(layout.mode);
    for (const auto& c : contents)
        if (isViewFocus(c)) view.reset();
    std::map<std::string, int64_t> sessionLayout;
    for (int64_t k = 0; k < 8 && k < static_cast<int64_t>(contents.size()); ++k)
        if (auto s = contents[k].as<KeyContent::Session>()) sessionLayout.emplace(s->session.uid(), k);
    bool travelContext = view && lastView_ && *view == *lastView_ && t - lastFrameT_ >= 0 && t - lastFrameT_ <= 0.5;
    std::map<int64_t, KeyMemory> moved;
    if (travelContext) moved = updateTravels(sessionLayout, t);
    else travels_.clear();
    lastKeyOf_ = view ? sessionLayout : std::map<std::string, int64_t>{};
    lastView_ = view;
    lastFrameT_ = t;

    std::optional<std::string> focusUID;
    bool row3 = false;
    std::set<int64_t> textTiles;
    bool questionParts = false;
    for (const auto& c : contents) {
        if (isViewFocus(c) && !focusUID) focusUID = c.as<KeyContent::Focus>()->session.uid();
        if (auto f = c.as<KeyContent::Focus>()) {
            if (auto tx = f->part.as<FocusPart::Text>()) textTiles.insert(tx->tile);
            if (f->part.isQuestion()) questionParts = true;
        }
    }
    row3 = textTiles.count(3) && textTiles.count(4) && textTiles.count(5);
    if (focusUID && focusRowsUID_ && *focusUID == *focusRowsUID_) {
        if (row3 && lastRow3_ == false) row3Since_ = t;
    } else {
        row3Since_ = negInf;
    }
    focusRowsUID_ = focusUID;
    lastRow3_ = focusUID ? std::optional<bool>(row3) : std::nullopt;
    focusBand_ = 0;
    focusDimCandidate_.reset();

    std::vector<KeyJob> jobs;
    bool focusMemoryChosen = false;
    std::optional<FocusRowsLayout> transcript;
    for (int64_t k = 0; k < static_cast<int64_t>(contents.size()) && k < 9; ++k) {
        const KeyContent& c = contents[k];
        if (auto n = c.as<KeyContent::NoticeCase>()) {
            uint32_t ink = 0xF2E8DC;
            const PaletteSet& fb = PaletteSet::standard();
            if (n->notice.tone == Notice::Tone::error) ink = fb.accent(OrbState::error);
            else if (n->notice.tone == Notice::Tone::attention) ink = fb.accent(OrbState::permission);
            jobs.push_back(KeyJob{NoticeJob{n->notice.title, n->notice.detail, ink}});
        } else if (auto h = c.as<KeyContent::Hub>()) {
            jobs.push_back(hubJob(h->summary, layout.keys));
        } else if (auto tp = c.as<KeyContent::Topic>()) {
            jobs.push_back(KeyJob{TopicJob{tp->key}});
        } else if (auto f = c.as<KeyContent::Focus>()) {
            if (auto sum = f->part.as<FocusPart::SubagentsSummaryCase>()) {
                jobs.push_back(summaryJob(f->session, sum->summary, contents));
                continue;
            }
            const SessionSnapshot& snap = f->session;
            if (!focusMemoryChosen || !(focusMemory_ && focusMemory_->belongs(snap))) {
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
                focusMemoryChosen = true;
            }
            SessionJob sj = SessionJob::make(*focusMemory_, t, clock);
            FocusTileText tile;
            bool hasTile = true;
            const FocusPart& part = f->part;
            if (auto tx = part.as<FocusPart::Text>()) {
                if (!transcript) transcript = prepareTranscript(snap, *focusMemory_, row3, t);
                std::vector<FocusRowsLayout::Tile> tiles = transcript->tiles;
                if (tiles.empty()) {
                    tiles = FocusRowsLayout::make(snap, *focusMemory_, false, t, std::max(appearance_.textSpeed, 1.0),
                                                  negInf, fonts_->focusStreamAdvance)
                                .tiles;
                }
                if (tx->tile >= 0 && tx->tile < static_cast<int64_t>(tiles.size()) &&
                    (!tiles[tx->tile].lines.empty() || tiles[tx->tile].caretX)) {
                    tile.value = FocusTileText::Transcript{tiles[tx->tile]};
                } else {
                    hasTile = false;
                }
            } else if (auto d = part.as<FocusPart::ApproveDeny>()) {
                tile.value = FocusTileText::ApproveDeny{d->state.feedback};
            } else if (auto a = part.as<FocusPart::ApproveAllow>()) {
                tile.value = FocusTileText::ApproveAllow{a->state.holdProgress, a->state.feedback,
                                                         snap.pendingApproval ? snap.pendingApproval->toolName : ""};
            } else if (auto o = part.as<FocusPart::QuestionOption>()) {
                tile.value = FocusTileText::QuestionOption{o->tile};
            } else if (auto q = part.as<FocusPart::QuestionText>()) {
                tile.value = FocusTileText::QuestionStripTile{q->tile, q->strip};
            } else if (auto qo = part.as<FocusPart::QuestionOther>()) {
                tile.value = FocusTileText::QuestionOther{qo->readOnly, qo->dimmed};
            } else if (auto qs = part.as<FocusPart::QuestionSend>()) {
                tile.value = FocusTileText::QuestionSend{qs->state};
            } else if (part.is<FocusPart::Title>()) {
                tile.value = FocusTileText::Title{snap.title, modelDisplayName(snap.model).value_or(""),
                                                  snap.host != localHost};
            } else if (part.is<FocusPart::Status>()) {
                tile.value = FocusTileText::Status{focusMemory_->cur};
            } else if (part.is<FocusPart::Agents>()) {
                if (snap.subagentCount > 0) tile.value = FocusTileText::Agents{snap.subagentCount};
                else hasTile = false;
            } else {
                hasTile = false;
            }
            if (!hasTile) tile.value = FocusTileText::None{};
            jobs.push_back(KeyJob{FocusJob{sj, tile, k}});
        } else if (auto s = c.as<KeyContent::Session>()) {
            jobs.push_back(KeyJob{sessionJobFor(k, s->session, subagentPart[k], moved, clock, t)});
        } else {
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
            jobs.push_back(KeyJob{SessionJob::make(*mem, t, clock)});
        }
    }
    auto u = [](double x) { return std::min(std::max(x, 0.0), 1.0); };
    if (questionParts) {
        if (!questionSince_) questionSince_ = t;
        questionLeftAt_.reset();
        focusBand_ = std::max(focusBand_, static_cast<float>(smooth(u(2 * (t - *questionSince_)))));
    } else if (focusUID) {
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
    if (!travels_.empty()) addTravellers(jobs, t);
    return jobs;
}

FocusRowsLayout FrostedKeypadRenderer::prepareTranscript(const SessionSnapshot& session, const KeyMemory& memory,
                                                         bool bottomRow, double t) {
    FocusRowsLayout layout = FocusRowsLayout::make(session, memory, bottomRow, t, std::max(appearance_.textSpeed, 1.0),
                                                   row3Since_, fonts_->focusStreamAdvance);
    std::string candidate = memory.uid.value_or("") + "|" + memory.messageKey.value_or("");
    if (!(focusDimKey_ && *focusDimKey_ == candidate && !layout.settled)) focusDimKey_.reset();
    focusDimCandidate_ = candidate;
    if (focusDimKey_)
        for (auto& tile : layout.tiles) tile.dimOlder = true;
    focusBand_ = layout.band;
    return layout;
}

void FrostedKeypadRenderer::renderPanel(const SessionJob& job, Quad* into, const FieldGrid& gridIn, double t,
                                        float band) {
    FieldGrid grid = band > 0 ? gridIn.taperingLastKeyRow(band) : gridIn;
    auto samples = job.fieldSamples(t);
    auto fields = preparedPanelFields(samples, grid, job.seed);
    bool steady = !samples.empty() && samples.front().cur == OrbState::streaming;
    for (const auto& s : samples) steady = steady && !s.prev && s.p == samples.front().p;
    if (steady && !fields.empty()) {
        bool reuse = streamingPanelBase_ && streamingPanelBase_->n == grid.n &&
                     streamingPanelBase_->parameters == samples.front().p.panelMapped(false);
        if (!reuse) {
            streamingPanelBase_ = std::make_shared<PreparedFieldBase>();
            streamingPanelBase_->n = grid.n;
            streamingPanelBase_->parameters = samples.front().p.panelMapped(false);
            if (profileStages_) panelBaseMisses_ += 1;
        } else if (profileStages_) {
            panelBaseHits_ += 1;
        }
        for (size_t i = 0; i < fields.size(); ++i) fields[i]->attachBase(streamingPanelBase_, i == 0 && !reuse);
    }
    int64_t scale = std::max<int64_t>(grid.n / 434, 1);
    Quad* out = into ? into : panel_.data();
    pool_->perform(9, [&](int64_t k) { renderPanelKey(fields, k, scale, out); });
}

std::optional<ProcessCPUCounters> ProcessCPUCounters::sample() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    ProcessCPUCounters c;
    auto ns = [](const timeval& tv) {
        return static_cast<uint64_t>(tv.tv_sec) * 1000000000ull + static_cast<uint64_t>(tv.tv_usec) * 1000ull;
    };
    c.cpuNanoseconds = ns(usage.ru_utime) + ns(usage.ru_stime);
    return c;
}

ProcessCPUCounters ProcessCPUCounters::operator-(const ProcessCPUCounters& e) const {
    auto d = [](uint64_t a, uint64_t b) { return a >= b ? a - b : 0; };
    return {d(cpuNanoseconds, e.cpuNanoseconds), d(performanceCoreNanoseconds, e.performanceCoreNanoseconds),
            d(instructions, e.instructions), d(cycles, e.cycles)};
}

namespace KeypadRendererFactory {
KeyEncoderFactory jpegEncoderFactory() {
    return [] { return std::make_shared<KeyJPEGEncoder>(false); };
}
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::nullopt, jpegEncoderFactory());
}
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::move(fontDirectory), jpegEncoderFactory());
}
}  // namespace KeypadRendererFactory

namespace PhoneRendererFactory {
std::unique_ptr<FrostedKeypadRenderer> make(const Appearance& appearance,
                                            std::optional<std::filesystem::path> fontDirectory) {
    return std::make_unique<FrostedKeypadRenderer>(appearance, std::move(fontDirectory), nullptr);
}
}  // namespace PhoneRendererFactory

}  // namespace vazadar

#include "VazadarRender/Tiles/TileTravels.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {

// Both curves clamp to 0...1 and run in single precision; callers pass time differences, so
// large clock values never reach them.
float smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

float ease(float u) {
    if (!(u > 0)) return 0;
    if (u > 1) return 1;
    if (u < 0.5f) return 4 * u * u * u;
    float v = 2 - 2 * u;
    return 1 - v * v * v / 2;
}

bool validKey(int64_t key, const TileSurfaceGrid& grid) {
    return key >= 0 && key < static_cast<int64_t>(grid.frames.size());
}

PointF origin(const RectF& r) { return {r.x, r.y}; }

bool sameStatus(const DetailTileText& a, const DetailTileText& b) {
    return a.activity == b.activity && a.state == b.state && a.tool == b.tool;
}

bool urgent(SessionActivity activity) {
    return activity == SessionActivity::waitingPermission || activity == SessionActivity::waitingQuestion ||
           activity == SessionActivity::error;
}

}  // namespace

PointF TileTravels::Travel::position(double now, const TileSurfaceGrid& grid) const {
    if (kind != TravelKind::move || !validKey(toKey, grid)) return from;
    const RectF& to = grid.frames[static_cast<size_t>(toKey)];
    float k = ease(static_cast<float>((now - t0) / flight));
    return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

std::map<std::string, int64_t> TileTravels::keyOf(const PadLayout& layout) {
    std::map<std::string, int64_t> out;
    const size_t n = std::min(layout.keys.size(), travellingKeys);
    for (size_t i = 0; i < n; ++i) {
        const KeyContent& key = layout.keys[i];
        std::optional<std::string> uid;
        if (auto s = key.as<KeyContent::Session>()) {
            uid = s->session.uid();
        } else if (auto f = key.as<KeyContent::Focus>()) {
            if (auto sub = std::get_if<FocusPart::Subagent>(&f->part.value)) uid = sub->subagent.uid();
        }
        if (uid) out.emplace(*uid, static_cast<int64_t>(i));
    }
    return out;
}

std::optional<std::string> TileTravels::view(const PadMode& mode) {
    if (auto s = mode.as<PadMode::Subagents>()) return "subagents/" + std::to_string(s->page) + "/" + s->parentUID;
    if (mode.is<PadMode::Grid>()) return std::string("grid");
    return std::nullopt;
}

void TileTravels::startTravel(const std::string& uid, TravelKind kind, int64_t fromKey, int64_t toKey,
                              const TileSurfaceGrid& grid, double now) {
    // A key without a rectangle cannot be animated; the session simply appears there.
    if (!validKey(fromKey, grid) || !validKey(toKey, grid)) return;
    std::optional<PointF> under;
    for (const auto& t : travels_)
        if (t.uid == uid && t.kind == TravelKind::move) under = t.position(now, grid);
    std::erase_if(travels_, [&](const Travel& t) { return t.uid == uid; });
    Travel travel;
    travel.uid = uid;
    travel.kind = kind;
    travel.fromKey = fromKey;
    travel.toKey = toKey;
    travel.t0 = now;
    if (kind == TravelKind::arrive) {
        travel.from = origin(grid.frames[static_cast<size_t>(toKey)]);
    } else {
        travel.from = under.value_or(origin(grid.frames[static_cast<size_t>(fromKey)]));
        if (kind == TravelKind::move) {
            if (auto it = settledOrbs_.find(uid); it != settledOrbs_.end()) travel.orb = it->second;
        }
        if (fromKey < static_cast<int64_t>(lastTexts_.size())) travel.text = lastTexts_[static_cast<size_t>(fromKey)];
    }
    travels_.push_back(std::move(travel));
}

std::vector<DetailTileText> TileTravels::advance(const PadLayout& layout, const std::vector<DetailTileText>& texts,
                                                 const std::map<int64_t, TileImage>& orbs,
                                                 const TileSurfaceGrid& grid, double clock) {
    const auto M = keyOf(layout);
    const auto V = view(layout.mode);
    const bool finite = std::isfinite(clock);
    const double gap = clock - lastClock_;
    const bool C = finite && V && lastView_ && *lastView_ == *V && gap >= 0 && gap <= continuityGap;
    const bool R = !V;

    std::erase_if(travels_, [&](const Travel& t) { return !C || !(clock - t.t0 < flight); });
    if (C) {
        std::vector<std::pair<int64_t, std::string>> byKey;
        for (const auto& [uid, k] : M) byKey.emplace_back(k, uid);
        std::sort(byKey.begin(), byKey.end());
        for (const auto& [k, uid] : byKey) {
            auto last = lastKeyOf_.find(uid);
            if (last == lastKeyOf_.end()) startTravel(uid, TravelKind::arrive, k, k, grid, clock);
            else if (last->second != k) startTravel(uid, TravelKind::move, last->second, k, grid, clock);
        }
        std::vector<std::pair<int64_t, std::string>> gone;
        for (const auto& [uid, k0] : lastKeyOf_)
            if (!M.count(uid)) gone.emplace_back(k0, uid);
        std::sort(gone.begin(), gone.end());
        for (const auto& [k0, uid] : gone) startTravel(uid, TravelKind::depart, k0, k0, grid, clock);
    }
    std::set<std::string> T;
    for (const auto& t : travels_) T.insert(t.uid);
    std::erase_if(settledOrbs_, [&](const auto& entry) { return !M.count(entry.first); });
    for (const auto& [uid, k] : M) {
        if (T.count(uid)) continue;
        if (auto it = orbs.find(k); it != orbs.end() && it->second) settledOrbs_[uid] = it->second;
        else settledOrbs_.erase(uid);
    }
    auto D = composeShown(layout.keys, texts, M, C, clock);
    lastKeyOf_ = R ? std::map<std::string, int64_t>{} : M;
    lastView_ = V;
    lastClock_ = finite ? clock : -std::numeric_limits<double>::infinity();
    lastTexts_ = D;
    return D;
}

std::map<int64_t, TileImage> TileTravels::settled(std::map<int64_t, TileImage> orbs) const {
    for (const auto& t : travels_) {
        if (t.kind != TravelKind::move) continue;
        if (t.orb) orbs[t.toKey] = t.orb;
        else orbs.erase(t.toKey);
    }
    return orbs;
}

TileTravelDecoration TileTravels::decoration(int64_t key, const TileSurfaceGrid& grid, const Outset& outset,
                                             double now) const {
    TileTravelDecoration d;
    if (!validKey(key, grid) || !std::isfinite(now)) return d;
    const RectF& R = grid.frames[static_cast<size_t>(key)];
    for (const auto& t : travels_) {
        const double e = now - t.t0;
        const float ef = static_cast<float>(e);
        if (t.kind == TravelKind::move && t.orb && validKey(t.fromKey, grid)) {
            const float q = std::clamp(static_cast<float>(e / flight), 0.0f, 1.0f);
            const RectF& home = grid.frames[static_cast<size_t>(t.fromKey)];
            const TileSize S{home.width, home.height};
            const PointF p = t.position(now, grid);
            const float A = key == t.fromKey ? 1.0f : smoothstep(q / 0.15f);
            const float B = key == t.toKey ? 1.0f : 1.0f - smoothstep((q - 0.85f) / (1.0f - 0.85f));
            const double w = static_cast<double>(A * B);
            const double g = outset ? outset(S) : 0.0;
            const RectF reach{p.x - g, p.y - g, S.width + 2 * g, S.height + 2 * g};
            const bool overlaps = reach.minX() < R.maxX() && R.minX() < reach.maxX() && reach.minY() < R.maxY() &&
                                  R.minY() < reach.maxY();
            if (w > 0.0005 && overlaps) d.orbs.push_back({t.orb, PointF{p.x - R.x, p.y - R.y}, S, w});
        }
        if ((t.kind == TravelKind::move || t.kind == TravelKind::arrive) && t.toKey == key) {
            d.textAlpha = std::min(d.textAlpha, static_cast<double>(smoothstep((ef - 0.45f) / 0.35f)));
            if (t.kind == TravelKind::move) d.resident = false;
        }
        if ((t.kind == TravelKind::move || t.kind == TravelKind::depart) && t.fromKey == key && t.text) {
            const float a = 1.0f - smoothstep(4 * ef);
            if (a > 0.001f) d.outgoing.push_back({*t.text, static_cast<double>(a)});
        }
    }
    if (d.textAlpha < 1 || !d.outgoing.empty()) return d;
    CrossFade f = crossFade(key, now);
    d.textAlpha = f.opacity;
    d.outgoing = std::move(f.outgoing);
    d.steady = f.steady;
    return d;
}

std::vector<DetailTileText> TileTravels::composeShown(const std::vector<KeyContent>& keys,
                                                      const std::vector<DetailTileText>& texts,
                                                      const std::map<std::string, int64_t>& keyIndexByUID,
                                                      bool continuous, double now) {
    std::map<int64_t, Shown> next;
    std::vector<DetailTileText> D = texts;
    std::set<int64_t> touched;
    for (const auto& t : travels_) {
        touched.insert(t.fromKey);
        touched.insert(t.toKey);
    }
    for (const auto& [uid, k] : keyIndexByUID) {
        if (k < 0 || k >= static_cast<int64_t>(texts.size())) continue;
        const DetailTileText& X = texts[static_cast<size_t>(k)];
        if (X.kind == DetailTileText::Kind::empty) continue;
        const KeyContent::Session* session =
            k < static_cast<int64_t>(keys.size()) ? keys[static_cast<size_t>(k)].as<KeyContent::Session>() : nullptr;
        double a = session ? session->session.activitySince.secondsSinceReferenceDate : now;
        if (!std::isfinite(a)) a = now;
        auto found = shown_.find(k);
        const bool continues = continuous && !touched.count(k) && found != shown_.end() && found->second.uid == uid;
        if (!continues) {
            next[k] = Shown{uid, X, std::min(a, now), false, std::nullopt,
                            -std::numeric_limits<double>::infinity()};
            continue;
        }
        Shown E = found->second;
        if (E.from && now - E.t0 >= crossFadeLength) E.from.reset();
        if (sameStatus(X, E.text)) {
            E.text = X;
            E.held = false;
        } else if (!urgent(X.activity) &&
                   !(X.activity == SessionActivity::streaming && E.text.activity != SessionActivity::streaming) &&
                   now - E.at < hold) {
            E.held = true;
        } else {
            double s;
            if (!session || (X.activity == E.text.activity && X.state == E.text.state)) s = now;
            else s = E.held && now - a > 0.1 ? now : std::min(a, now);
            DetailTileText old = E.text;
            E = Shown{uid, X, now, false, std::move(old), s};
        }
        D[static_cast<size_t>(k)] = E.text;
        next[k] = std::move(E);
    }
    shown_ = std::move(next);
    return D;
}

TileTravels::CrossFade TileTravels::crossFade(int64_t key, double now) const {
    auto found = shown_.find(key);
    if (found == shown_.end() || !found->second.from) return {};
    const Shown& E = found->second;
    const float v = smoothstep(static_cast<float>(now - E.t0) / static_cast<float>(crossFadeLength));
    if (!(v < 1)) return {};
    CrossFade f;
    if (v < 0.5f) {
        const float o = 1 - smoothstep(2 * v);
        if (o > 0.001f) f.outgoing.push_back({*E.from, static_cast<double>(o)});
    }
    f.opacity = smoothstep(2 * v - 1);
    f.steady = E.from->title == E.text.title && E.from->agent == E.text.agent;
    return f;
}

}  // namespace vazadar

#include "VazadarRender/Character/CharacterScene.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {

struct Refused {
    std::string why;
};

[[noreturn]] void refuse(const std::string& where, const std::string& why) { throw Refused{where + ": " + why}; }

// A member that is there and not null.
const JSON* presentMember(const JSON& obj, const char* key) {
    const JSON* v = member(obj, key);
    return v && !v->is_null() ? v : nullptr;
}

const JSON& required(const JSON& obj, const char* key, const std::string& where) {
    const JSON* v = presentMember(obj, key);
    if (!v) refuse(where, std::string("missing \"") + key + "\"");
    return *v;
}

double number(const JSON& v, const std::string& where) {
    if (!v.is_number()) refuse(where, "expected a number");
    return v.get<double>();
}

std::string string(const JSON& v, const std::string& where) {
    if (!v.is_string()) refuse(where, "expected a string");
    return v.get<std::string>();
}

const JSON& object(const JSON& v, const std::string& where) {
    if (!v.is_object()) refuse(where, "expected an object");
    return v;
}

const JSON& array(const JSON& v, const std::string& where) {
    if (!v.is_array()) refuse(where, "expected an array");
    return v;
}

std::vector<double> numbers(const JSON& v, const std::string& where) {
    std::vector<double> out;
    for (size_t i = 0; i < array(v, where).size(); ++i) out.push_back(number(v[i], where + "[" + std::to_string(i) + "]"));
    return out;
}

std::optional<double> optionalNumber(const JSON& obj, const char* key, const std::string& where) {
    const JSON* v = presentMember(obj, key);
    if (!v) return std::nullopt;
    return number(*v, where + "." + key);
}

std::optional<std::string> optionalString(const JSON& obj, const char* key, const std::string& where) {
    const JSON* v = presentMember(obj, key);
    if (!v) return std::nullopt;
    return string(*v, where + "." + key);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<uint32_t> hexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = text[i];
        uint32_t d;
        if (isDigit(c)) d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

std::optional<int> slotIndex(const std::string& name) {
    static constexpr std::string_view names[] = {"deep", "dark", "mid", "light", "hi", "accent"};
    for (int i = 0; i < 6; ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

// Decodes a paint with every type check; answers none for a paint that is well typed but invalid.
std::optional<ScenePaint> decodePaint(const JSON& v, const std::string& where, bool stopPaint = false) {
    object(v, where);
    std::string kind = string(required(v, "kind", where), where + ".kind");
    ScenePaint p;
    p.alpha = optionalNumber(v, "alpha", where).value_or(1.0);
    auto slot = optionalString(v, "slot", where);
    auto hex = optionalString(v, "hex", where);
    optionalString(v, "spread", where);
    const char* coords[] = {"x1", "y1", "x2", "y2", "cx", "cy", "rx", "ry"};
    double c[8];
    for (int i = 0; i < 8; ++i) c[i] = optionalNumber(v, coords[i], where).value_or(0.0);
    std::vector<ScenePaint::Stop> stops;
    bool stopsValid = true;
    const JSON* stopsJSON = presentMember(v, "stops");
    if (stopsJSON) {
        array(*stopsJSON, where + ".stops");
        for (size_t i = 0; i < stopsJSON->size(); ++i) {
            std::string sw = where + ".stops[" + std::to_string(i) + "]";
            const JSON& s = object((*stopsJSON)[i], sw);
            ScenePaint::Stop stop;
            stop.offset = number(required(s, "offset", sw), sw + ".offset");
            stop.opacity = number(required(s, "opacity", sw), sw + ".opacity");
            auto sp = decodePaint(required(s, "paint", sw), sw + ".paint", true);
            if (!sp || sp->kind == ScenePaint::Kind::gradient) stopsValid = false;
            else {
                stop.slot = sp->kind == ScenePaint::Kind::slot ? sp->slot : -1;
                stop.hex = sp->kind == ScenePaint::Kind::literal ? sp->hex : 0;
                stop.paintAlpha = sp->alpha;
            }
            if (!(stop.offset >= 0 && stop.offset <= 1)) stopsValid = false;
            if (!stops.empty() && stop.offset < stops.back().offset) stopsValid = false;
            stops.push_back(stop);
        }
    }
    if (kind == "slot") {
        if (!slot) return std::nullopt;
        auto idx = slotIndex(*slot);
        if (!idx) return std::nullopt;
        p.kind = ScenePaint::Kind::slot;
        p.slot = *idx;
        return p;
    }
    if (kind == "literal") {
        if (!hex) return std::nullopt;
        auto h = hexColour(*hex);
        if (!h) return std::nullopt;
        p.kind = ScenePaint::Kind::literal;
        p.hex = *h;
        return p;
    }
    if ((kind == "linear" || kind == "radial") && !stopPaint) {
        if (!stopsJSON || stops.empty() || !stopsValid) return std::nullopt;
        p.kind = ScenePaint::Kind::gradient;
        p.linear = kind == "linear";
        for (int i = 0; i < 4; ++i) p.c[i] = p.linear ? c[i] : c[4 + i];
        p.stops = std::move(stops);
        return p;
    }
    return std::nullopt;
}

SceneAnimation decodeAnimation(const JSON& v, const std::string& where) {
    object(v, where);
    SceneAnimation a;
    a.duration = number(required(v, "duration", where), where + ".duration");
    std::string iterations = string(required(v, "iterations", where), where + ".iterations");
    const JSON& easing = object(required(v, "easing", where), where + ".easing");
    std::string ew = where + ".easing";
    std::string type = string(required(easing, "type", ew), ew + ".type");
    auto x1 = optionalNumber(easing, "x1", ew), y1 = optionalNumber(easing, "y1", ew);
    auto x2 = optionalNumber(easing, "x2", ew), y2 = optionalNumber(easing, "y2", ew);
    std::optional<int64_t> count;
    if (const JSON* c = presentMember(easing, "count")) {
        if (!c->is_number_integer()) refuse(ew + ".count", "expected an integer");
        count = c->get<int64_t>();
    }
    optionalString(easing, "position", ew);
    auto origin = numbers(required(v, "origin", where), where + ".origin");
    const JSON& frames = array(required(v, "keyframes", where), where + ".keyframes");
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string kw = where + ".keyframes[" + std::to_string(i) + "]";
        const JSON& k = object(frames[i], kw);
        SceneKeyframe f;
        f.t = number(required(k, "t", kw), kw + ".t");
        f.opacity = number(required(k, "opacity", kw), kw + ".opacity");
        const JSON& ts = array(required(k, "transform", kw), kw + ".transform");
        for (size_t j = 0; j < ts.size(); ++j) {
            std::string tw = kw + ".transform[" + std::to_string(j) + "]";
            const JSON& t = object(ts[j], tw);
            std::string op = string(required(t, "op", tw), tw + ".op");
            SceneTransformOp o;
            o.values = numbers(required(t, "v", tw), tw + ".v");
            if (op == "translate" && o.values.size() == 2) o.kind = SceneTransformOp::Kind::translate;
            else if (op == "scale" && o.values.size() == 2) o.kind = SceneTransformOp::Kind::scale;
            else if (op == "rotate" && o.values.size() == 1) o.kind = SceneTransformOp::Kind::rotate;
            else refuse(tw, "transform must be translate or scale with two values, or rotate with one");
            f.transform.push_back(std::move(o));
        }
        a.keyframes.push_back(std::move(f));
    }
    if (!(a.duration > 0)) refuse(where + ".duration", "must be greater than 0");
    if (iterations != "infinite") refuse(where + ".iterations", "must be \"infinite\"");
    if (origin.size() != 2) refuse(where + ".origin", "must hold two numbers");
    a.originX = origin[0];
    a.originY = origin[1];
    if (a.keyframes.size() < 2) refuse(where + ".keyframes", "needs at least two keyframes");
    if (type == "cubic-bezier") {
        if (!x1 || !y1 || !x2 || !y2) refuse(ew, "cubic-bezier needs x1, y1, x2 and y2");
        a.easing = SceneEasing{false, 1, *x1, *y1, *x2, *y2};
    } else if (type == "steps") {
        if (!count || *count <= 0) refuse(ew, "steps needs a count above 0");
        a.easing = SceneEasing{true, *count, 0, 0, 1, 1};
    } else {
        refuse(ew + ".type", "must be \"cubic-bezier\" or \"steps\"");
    }
    const auto& first = a.keyframes.front();
    for (size_t i = 0; i < a.keyframes.size(); ++i) {
        const auto& f = a.keyframes[i];
        std::string kw = where + ".keyframes[" + std::to_string(i) + "]";
        if (!(f.t >= 0 && f.t <= 1)) refuse(kw + ".t", "must lie in 0 to 1");
        if (i > 0 && f.t < a.keyframes[i - 1].t) refuse(kw + ".t", "keyframe times must not decrease");
        if (!(f.opacity >= 0 && f.opacity <= 1)) refuse(kw + ".opacity", "must lie in 0 to 1");
        if (f.transform.size() != first.transform.size()) refuse(kw + ".transform", "differs from the first keyframe");
        for (size_t j = 0; j < f.transform.size(); ++j)
            if (f.transform[j].kind != first.transform[j].kind) refuse(kw + ".transform", "differs from the first keyframe");
    }
    if (first.t != 0 || a.keyframes.back().t != 1) refuse(where + ".keyframes", "must start at t 0 and end at t 1");
    return a;
}

SceneNodeRef decodeNode(const JSON& v, const std::string& where) {
    object(v, where);
    auto node = std::make_shared<SceneNode>();
    std::string type = string(required(v, "type", where), where + ".type");
    auto matrix = presentMember(v, "matrix") ? std::optional(numbers(*presentMember(v, "matrix"), where + ".matrix")) : std::nullopt;
    node->opacity = optionalNumber(v, "opacity", where).value_or(1.0);
    std::vector<std::string> clips;
    if (const JSON* c = presentMember(v, "clip")) {
        array(*c, where + ".clip");
        for (size_t i = 0; i < c->size(); ++i) clips.push_back(string((*c)[i], where + ".clip[" + std::to_string(i) + "]"));
    }
    auto path = optionalString(v, "path", where);
    const JSON* fill = presentMember(v, "fill");
    const JSON* stroke = presentMember(v, "stroke");
    if (const JSON* a = presentMember(v, "animation")) node->animation = decodeAnimation(*a, where + ".animation");
    if (type == "group") {
        node->group = true;
        if (matrix) {
            if (matrix->size() != 6) refuse(where + ".matrix", "must hold six numbers");
            const auto& m = *matrix;
            cairo_matrix_init(&node->matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
        }
        for (size_t i = 0; i < clips.size(); ++i) {
            auto p = parseScenePath(clips[i]);
            if (!p) refuse(where + ".clip[" + std::to_string(i) + "]", "not a valid outline");
            node->clip.push_back(std::move(*p));
        }
        const JSON* nodes = presentMember(v, "nodes");
        if (!nodes) refuse(where, "a group needs \"nodes\"");
        array(*nodes, where + ".nodes");
        for (size_t i = 0; i < nodes->size(); ++i)
            node->children.push_back(decodeNode((*nodes)[i], where + ".nodes[" + std::to_string(i) + "]"));
        SceneRect u;
        for (const auto& c : node->children) u = u.united(c->bounds);
        if (!u.null) {
            double xs[4], ys[4];
            double px[4] = {u.x, u.x + u.width, u.x, u.x + u.width};
            double py[4] = {u.y, u.y, u.y + u.height, u.y + u.height};
            for (int i = 0; i < 4; ++i) {
                xs[i] = px[i], ys[i] = py[i];
                cairo_matrix_transform_point(&node->matrix, &xs[i], &ys[i]);
            }
            double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
            double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
            u = SceneRect{x0, y0, x1 - x0, y1 - y0, false};
        }
        node->bounds = u;
    } else if (type == "shape") {
        if (!path) refuse(where, "a shape needs \"path\"");
        auto p = parseScenePath(*path);
        if (!p) refuse(where + ".path", "not a valid outline");
        node->path = std::move(*p);
        if (fill) node->fill = decodePaint(*fill, where + ".fill");
        if (stroke) {
            std::string sw = where + ".stroke";
            object(*stroke, sw);
            SceneStroke s;
            auto paint = decodePaint(required(*stroke, "paint", sw), sw + ".paint");
            s.width = number(required(*stroke, "width", sw), sw + ".width");
            std::string cap = string(required(*stroke, "cap", sw), sw + ".cap");
            std::string join = string(required(*stroke, "join", sw), sw + ".join");
            if (const JSON* d = presentMember(*stroke, "dash")) s.dash = numbers(*d, sw + ".dash");
            s.cap = cap == "round" ? CAIRO_LINE_CAP_ROUND : cap == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
            s.join = join == "round" ? CAIRO_LINE_JOIN_ROUND : join == "bevel" ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
            if (paint) {
                s.paint = *paint;
                node->stroke = std::move(s);
            }
        }
        SceneRect b = node->path.bounds();
        if (node->stroke && !b.null) {
            double h = node->stroke->width / 2;
            b = SceneRect{b.x - h, b.y - h, b.width + 2 * h, b.height + 2 * h, false};
        }
        node->bounds = b;
    } else {
        refuse(where + ".type", "must be \"group\" or \"shape\"");
    }
    return node;
}

void setColour(cairo_t* cr, uint32_t hex, double alpha) {
    double a = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    cairo_set_source_rgba(cr, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, a);
}

uint32_t rampColour(const CharacterRamp& r, int slot) {
    switch (slot) {
    case 0: return r.deep;
    case 1: return r.dark;
    case 2: return r.mid;
    case 3: return r.light;
    case 4: return r.hi;
    default: return r.accent;
    }
}

}  // namespace

const CharacterSceneState* CharacterScene::state(std::string_view name) const {
    auto it = states.find(std::string(name));
    return it == states.end() ? nullptr : &it->second;
}

std::expected<CharacterScene, std::string> parseCharacterScene(std::string_view text) {
    JSON doc;
    try {
        doc = JSON::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return std::unexpected(std::string("malformed JSON: ") + e.what());
    }
    try {
        object(doc, "document");
        const JSON& version = required(doc, "formatVersion", "document");
        if (!version.is_number_integer()) refuse("formatVersion", "expected an integer");
        CharacterScene scene;
        scene.id = string(required(doc, "id", "document"), "id");
        optionalString(doc, "name", "document");
        auto box = numbers(required(doc, "viewBox", "document"), "viewBox");
        const JSON& states = object(required(doc, "states", "document"), "states");
        if (version.get<int64_t>() != 1) refuse("formatVersion", "must be 1");
        if (box != std::vector<double>{0, 0, 120, 120}) refuse("viewBox", "must be [0, 0, 120, 120]");
        for (const auto& [name, stateJSON] : states.items()) {
            std::string sw = "states." + name;
            const JSON& nodes = array(required(object(stateJSON, sw), "nodes", sw), sw + ".nodes");
            CharacterSceneState st;
            for (size_t i = 0; i < nodes.size(); ++i) {
                st.nodes.push_back(decodeNode(nodes[i], sw + ".nodes[" + std::to_string(i) + "]"));
                st.bounds = st.bounds.united(st.nodes.back()->bounds);
            }
            scene.bounds = scene.bounds.united(st.bounds);
            scene.states.emplace(name, std::move(st));
        }
        return scene;
    } catch (const Refused& r) {
        return std::unexpected(r.why);
    } catch (const std::exception& e) {
        return std::unexpected(std::string("unreadable document: ") + e.what());
    }
}

std::expected<CharacterScene, std::string> parseCharacterScene(std::span<const uint8_t> bytes) {
    return parseCharacterScene(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void drawSceneNode(const SceneNode& node, cairo_t* cr, const CharacterRamp& ramp,
                   std::optional<double> clockPhaseSeconds, double time, double phase) {
    cairo_save(cr);
    double opacity = node.opacity;
    bool draw = true;
    if (node.group) {
        if (finiteMatrix(node.matrix)) cairo_transform(cr, &node.matrix);
        else draw = false;
    }
    if (draw && node.animation) {
        auto f = node.animation->apply(cr, time, phase, clockPhaseSeconds);
        if (f) opacity *= *f;
        else draw = false;
    }
    if (!draw || !(opacity > 0)) {
        cairo_restore(cr);
        return;
    }
    bool layer = opacity < 0.999;
    if (layer) cairo_push_group(cr);
    if (node.group) {
        if (!node.clip.empty()) {
            cairo_new_path(cr);
            for (const auto& c : node.clip) c.addTo(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        }
        for (const auto& child : node.children) drawSceneNode(*child, cr, ramp, clockPhaseSeconds, time, phase);
    } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        if (node.fill && node.fill->kind != ScenePaint::Kind::gradient) {
            const auto& p = *node.fill;
            setColour(cr, p.kind == ScenePaint::Kind::slot ? rampColour(ramp, p.slot) : p.hex, p.alpha);
            cairo_new_path(cr);
            node.path.addTo(cr);
            cairo_fill(cr);
        } else if (node.fill) {
            const auto& g = *node.fill;
            bool radial = !g.linear;
            bool usable = radial ? (std::isfinite(g.c[2]) && std::isfinite(g.c[3]) && g.c[2] != 0 && g.c[3] != 0)
                                 : std::all_of(g.c, g.c + 4, [](double v) { return std::isfinite(v); });
            if (usable) {
                cairo_pattern_t* pat = radial ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                                              : cairo_pattern_create_linear(g.c[0], g.c[1], g.c[2], g.c[3]);
                for (const auto& s : g.stops) {
                    uint32_t hex = s.slot >= 0 ? rampColour(ramp, s.slot) : s.hex;
                    double a = s.opacity * s.paintAlpha * g.alpha;
                    a = std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0);
                    cairo_pattern_add_color_stop_rgba(pat, s.offset, ((hex >> 16) & 0xFF) / 255.0,
                                                      ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, a);
                }
                cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
                cairo_save(cr);
                cairo_new_path(cr);
                node.path.addTo(cr);
                cairo_clip(cr);
                if (radial) {
                    cairo_translate(cr, g.c[0], g.c[1]);
                    cairo_scale(cr, g.c[2], g.c[3]);
                }
                cairo_set_source(cr, pat);
                cairo_paint(cr);
                cairo_restore(cr);
                cairo_pattern_destroy(pat);
            }
        }
        if (node.stroke) {
            const auto& s = *node.stroke;
            const auto& p = s.paint;
            if (p.kind == ScenePaint::Kind::gradient) {
                const auto& st = p.stops.front();
                setColour(cr, st.slot >= 0 ? rampColour(ramp, st.slot) : st.hex, st.paintAlpha);
            } else {
                setColour(cr, p.kind == ScenePaint::Kind::slot ? rampColour(ramp, p.slot) : p.hex, p.alpha);
            }
            bool dashOK = std::all_of(s.dash.begin(), s.dash.end(), [](double d) { return std::isfinite(d) && d >= 0; }) &&
                          std::any_of(s.dash.begin(), s.dash.end(), [](double d) { return d > 0; });
            if (std::isfinite(s.width) && s.width > 0 && (s.dash.empty() || dashOK)) {
                cairo_set_line_width(cr, s.width);
                cairo_set_line_cap(cr, s.cap);
                cairo_set_line_join(cr, s.join);
                if (!s.dash.empty()) cairo_set_dash(cr, s.dash.data(), static_cast<int>(s.dash.size()), 0);
                cairo_new_path(cr);
                node.path.addTo(cr);
                cairo_stroke(cr);
            }
        }
    }
    if (layer) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

}  // namespace vazadar

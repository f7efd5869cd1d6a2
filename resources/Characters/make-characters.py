#!/usr/bin/env python3
"""Writes the character scene documents (bit, dew, ember, neko, puff) next to this script."""
import json
import os

K = 0.5523


def ellipse(cx, cy, rx, ry):
    kx, ky = rx * K, ry * K
    return (f"M{cx - rx:g} {cy:g} C{cx - rx:g} {cy - ky:g} {cx - kx:g} {cy - ry:g} {cx:g} {cy - ry:g} "
            f"C{cx + kx:g} {cy - ry:g} {cx + rx:g} {cy - ky:g} {cx + rx:g} {cy:g} "
            f"C{cx + rx:g} {cy + ky:g} {cx + kx:g} {cy + ry:g} {cx:g} {cy + ry:g} "
            f"C{cx - kx:g} {cy + ry:g} {cx - rx:g} {cy + ky:g} {cx - rx:g} {cy:g} Z")


def poly(points):
    head, *rest = points
    return f"M{head[0]:g} {head[1]:g} " + " ".join(f"L{x:g} {y:g}" for x, y in rest) + " Z"


def slot(name, alpha=None):
    p = {"kind": "slot", "slot": name}
    if alpha is not None:
        p["alpha"] = alpha
    return p


def radial(cx, cy, r):
    return {"kind": "radial", "cx": cx, "cy": cy, "rx": r, "ry": r, "stops": [
        {"offset": 0, "paint": slot("hi"), "opacity": 1},
        {"offset": 0.55, "paint": slot("light"), "opacity": 1},
        {"offset": 1, "paint": slot("mid"), "opacity": 1}]}


def anim(duration, frames, origin=(60, 60), easing=None):
    return {"duration": duration, "iterations": "infinite",
            "easing": easing or {"type": "cubic-bezier", "x1": 0.42, "y1": 0, "x2": 0.58, "y2": 1},
            "origin": list(origin),
            "keyframes": [{"t": t, "opacity": o, "transform": tr} for t, o, tr in frames]}


def bob(d, dy):
    return anim(d, [(0, 1, [{"op": "translate", "v": [0, 0]}]),
                    (0.5, 1, [{"op": "translate", "v": [0, dy]}]),
                    (1, 1, [{"op": "translate", "v": [0, 0]}])])


def pulse(d, s, lo=1):
    return anim(d, [(0, 1, [{"op": "scale", "v": [1, 1]}]),
                    (0.5, lo, [{"op": "scale", "v": [s, s]}]),
                    (1, 1, [{"op": "scale", "v": [1, 1]}])])


def spin(d, origin):
    return anim(d, [(0, 1, [{"op": "rotate", "v": [0]}]), (1, 1, [{"op": "rotate", "v": [360]}])], origin,
                {"type": "steps", "count": 12})


def shake(d):
    return anim(d, [(0, 1, [{"op": "translate", "v": [0, 0]}]),
                    (0.25, 1, [{"op": "translate", "v": [-3, 0]}]),
                    (0.75, 1, [{"op": "translate", "v": [3, 0]}]),
                    (1, 1, [{"op": "translate", "v": [0, 0]}])])


def blink(d):
    return anim(d, [(0, 1, [{"op": "scale", "v": [1, 1]}]),
                    (0.9, 1, [{"op": "scale", "v": [1, 1]}]),
                    (0.95, 1, [{"op": "scale", "v": [1, 0.1]}]),
                    (1, 1, [{"op": "scale", "v": [1, 1]}])], (60, 58))


def body_path(kind):
    if kind == "bit":
        return poly([(36, 40), (84, 40), (88, 44), (88, 88), (84, 92), (36, 92), (32, 88), (32, 44)])
    if kind == "dew":
        return ("M60 28 C66 40 86 56 86 72 C86 86 74 96 60 96 C46 96 34 86 34 72 C34 56 54 40 60 28 Z")
    if kind == "ember":
        return ("M60 26 C70 40 88 52 84 74 C82 88 72 96 60 96 C48 96 38 88 36 74 C34 60 46 54 48 42 "
                "C54 50 56 40 60 26 Z")
    if kind == "neko":
        return (poly([(36, 52), (38, 30), (52, 44), (68, 44), (82, 30), (84, 52), (84, 84), (36, 84)]))
    return ellipse(60, 66, 30, 26)


def figure(kind, state):
    body = {"type": "shape", "path": body_path(kind), "fill": radial(52, 52, 44),
            "stroke": {"paint": slot("dark"), "width": 2, "cap": "round", "join": "round"}}
    eyes = {"type": "group", "nodes": [
        {"type": "shape", "path": ellipse(50, 60, 3.5, 4.5), "fill": slot("deep")},
        {"type": "shape", "path": ellipse(70, 60, 3.5, 4.5), "fill": slot("deep")}]}
    if state in ("done",):
        eyes = {"type": "shape", "path": "M46 62 C48 56 52 56 54 62 M66 62 C68 56 72 56 74 62",
                "stroke": {"paint": slot("deep"), "width": 2.5, "cap": "round", "join": "round"}}
    elif state in ("offline", "idle"):
        eyes = {"type": "shape", "path": "M46 61 L54 61 M66 61 L74 61",
                "stroke": {"paint": slot("deep"), "width": 2.5, "cap": "round", "join": "round"}}
    else:
        eyes["animation"] = blink(4)
    nodes = [body, eyes]
    accent = None
    if state == "thinking":
        accent = {"type": "group", "nodes": [
            {"type": "shape", "path": ellipse(88, 30, 5, 5), "fill": slot("accent")},
            {"type": "shape", "path": ellipse(98, 18, 3, 3), "fill": slot("accent", 0.7)}],
            "animation": pulse(1.5, 1.2, 0.6)}
    elif state == "tool":
        accent = {"type": "group", "nodes": [
            {"type": "shape", "path": poly([(92, 20), (96, 20), (96, 40), (92, 40)]), "fill": slot("accent")},
            {"type": "shape", "path": poly([(84, 28), (104, 28), (104, 32), (84, 32)]), "fill": slot("accent")}],
            "animation": spin(2, (94, 30))}
    elif state == "streaming":
        accent = {"type": "shape", "path": "M40 104 L80 104",
                  "stroke": {"paint": slot("accent"), "width": 3, "cap": "round", "join": "round",
                             "dash": [6, 4]},
                  "animation": anim(1, [(0, 1, [{"op": "translate", "v": [0, 0]}]),
                                        (1, 1, [{"op": "translate", "v": [10, 0]}])])}
    elif state in ("waitingPermission", "waitingQuestion"):
        mark = "M96 14 L96 30 M96 36 L96 38" if state == "waitingPermission" else \
            "M90 18 C90 10 102 10 102 18 C102 24 96 24 96 30 M96 36 L96 38"
        accent = {"type": "shape", "path": mark,
                  "stroke": {"paint": slot("accent"), "width": 3.5, "cap": "round", "join": "round"},
                  "animation": bob(1, -4)}
    elif state == "error":
        accent = {"type": "shape", "path": "M88 16 L104 32 M104 16 L88 32",
                  "stroke": {"paint": slot("accent"), "width": 3.5, "cap": "round", "join": "round"}}
    elif state == "compacting":
        accent = {"type": "shape", "path": ellipse(60, 66, 40, 36), "stroke": {
            "paint": slot("accent", 0.8), "width": 2, "cap": "butt", "join": "miter", "dash": [3, 5]},
            "animation": spin(3, (60, 66))}
    elif state == "starting":
        accent = {"type": "shape", "path": ellipse(60, 66, 44, 40), "fill": slot("light", 0.25),
                  "animation": pulse(2, 1.1, 0.2)}
    if accent:
        nodes.append(accent)
    group = {"type": "group", "nodes": nodes}
    if state in ("thinking", "streaming", "starting"):
        group["animation"] = bob(2, -3)
    elif state in ("waitingPermission", "waitingQuestion"):
        group["animation"] = bob(1, -2)
    elif state == "error":
        group["animation"] = shake(0.5)
    elif state == "idle":
        group["animation"] = pulse(4, 1.03)
    if state == "offline":
        group["opacity"] = 0.5
    if kind == "bit":
        group = {"type": "group", "matrix": [1, 0, 0, 1, 0, 0], "nodes": [group]}
    return [group]


STATES = ["starting", "idle", "thinking", "tool", "streaming", "waitingPermission", "waitingQuestion", "done",
          "error", "compacting", "offline"]
NAMES = {"bit": "Bit", "dew": "Dew", "ember": "Ember", "neko": "Neko", "puff": "Puff"}

here = os.path.dirname(os.path.abspath(__file__))
for kind, title in NAMES.items():
    doc = {"formatVersion": 1, "id": kind, "name": title, "viewBox": [0, 0, 120, 120],
           "states": {s: {"nodes": figure(kind, s)} for s in STATES}}
    with open(os.path.join(here, kind + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")

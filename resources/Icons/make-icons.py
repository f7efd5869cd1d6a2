#!/usr/bin/env python3
# Usage: make-icons.py <folder>
# Draws the provider icons (56 x 56 RGBA PNG) from simple shapes.
import math, struct, zlib, sys

N = 56
SS = 4

def png(path, pixels):
    raw = b''.join(b'\x00' + bytes(row) for row in pixels)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)

def rounded_square(x, y):
    # inside test of a 52 x 52 square with radius 12, centred
    cx, cy, h, r = 28, 28, 26, 12
    qx, qy = abs(x - cx) - (h - r), abs(y - cy) - (h - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r <= 0

def polyline(points, width):
    def inside(x, y):
        for (a, b) in zip(points, points[1:]):
            if seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2:
                return True
        return False
    return inside

def make(bg, fg, glyph):
    rows = []
    for j in range(N):
        row = []
        for i in range(N):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SS):
                for si in range(SS):
                    x, y = i + (si + 0.5) / SS, j + (sj + 0.5) / SS
                    if not rounded_square(x, y):
                        continue
                    c = fg if glyph(x, y) else bg
                    for k in range(3):
                        acc[k] += c[k]
                    acc[3] += 1
            n = SS * SS
            a = acc[3] / n
            if acc[3] > 0:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows

prompt = polyline([(15, 19), (25, 28), (15, 37)], 5)
underscore = polyline([(29, 38), (41, 38)], 5)
claude = lambda x, y: prompt(x, y) or underscore(x, y)

left = polyline([(21, 18), (12, 28), (21, 38)], 4.5)
right = polyline([(35, 18), (44, 28), (35, 38)], 4.5)
slash = polyline([(31, 16), (25, 40)], 4.5)
codex = lambda x, y: left(x, y) or right(x, y) or slash(x, y)

def sparkle(x, y):
    # four-pointed star: |dx|^0.5 + |dy|^0.5 <= r^0.5
    def star(cx, cy, r):
        dx, dy = abs(x - cx) / r, abs(y - cy) / r
        return math.sqrt(dx) + math.sqrt(dy) <= 1
    return star(25, 30, 16) or star(40, 16, 7)

zshape = polyline([(16, 17), (40, 17), (16, 39), (40, 39)], 5)

def moon(x, y):
    return math.hypot(x - 28, y - 28) <= 15 and math.hypot(x - 35, y - 23) > 12

out = sys.argv[1]
png(out + '/claude-code.png', make((204, 120, 82), (255, 246, 236), claude))
png(out + '/codex.png', make((70, 88, 200), (240, 244, 255), codex))
png(out + '/antigravity.png', make((38, 140, 160), (236, 252, 255), sparkle))
png(out + '/zcode.png', make((46, 150, 96), (240, 255, 246), zshape))
png(out + '/kimi-code.png', make((170, 60, 140), (255, 240, 250), moon))

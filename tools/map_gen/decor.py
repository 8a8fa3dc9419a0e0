"""Scenery pieces the maps share: trees, clouds, buildings, mountains, rocks. Drawn only (no colliders)
unless a function says otherwise."""
import math

from kit import circle_pts, rect, shade, star_pts


def cloud(m, x, y, s=1.0, color="#FFFFFF", order=1, fg=False):
    parts = [(-1.6, 0, 2.4), (0, 0.5, 3.0), (1.7, 0.1, 2.2), (0.8, -0.3, 2.4), (-0.7, -0.35, 2.2)]
    for dx, dy, d in parts:
        if fg:
            m.fg_circle(x + dx * s, y + dy * s, d * s, color, order, name="cloud")
        else:
            m.bg_circle(x + dx * s, y + dy * s, d * s, color, order, name="cloud")


def sun(m, x, y, d=7, color="#FFE9A3", halo="#FFF4CC"):
    m.bg_circle(x, y, d * 1.5, halo, 1, name="halo")
    m.bg_circle(x, y, d, color, 1, name="sun")


def moon(m, x, y, d=5, color="#F4F1DC", sky="#10183A"):
    m.bg_circle(x, y, d, color, 1, name="moon")
    m.bg_circle(x + d * 0.28, y + d * 0.18, d * 0.8, sky, 1, name="moon_shadow")


def stars(m, x0, x1, y0, y1, n=40, color="#FFFFFF", seed=3):
    for i in range(n):
        # a fixed scatter, so the generated files stay the same
        fx = ((i * 7919 + seed * 104729) % 1000) / 1000.0
        fy = ((i * 6007 + seed * 15485863) % 1000) / 1000.0
        d = 0.15 + ((i * 31) % 5) * 0.05
        m.bg_circle(x0 + fx * (x1 - x0), y0 + fy * (y1 - y0), d, color, 1, name="star")


def tree(m, x, y, h=6.0, crown="#3E9B4F", trunk="#7A5533", order=-4, fg=False):
    w = max(0.4, h * 0.09)
    if fg:
        m.fg_box(x, y + h * 0.35, w, h * 0.7, trunk, order, name="trunk")
    else:
        m.deco_box(x, y + h * 0.35, w, h * 0.7, trunk, order, name="trunk")
    for dx, dy, d in ((0, 0.78, 0.55), (-0.22, 0.62, 0.42), (0.24, 0.64, 0.44), (0.02, 0.92, 0.36)):
        col = crown if dy < 0.9 else shade(crown, 1.15)
        if fg:
            m.fg_circle(x + dx * h, y + dy * h, d * h, col, order + 1, name="crown")
        else:
            m.deco_circle(x + dx * h, y + dy * h, d * h, col, order + 1, name="crown")


def pine(m, x, y, h=6.0, color="#2F6E4A", snow=None, order=-4, bg=False):
    w = h * 0.45
    trunk = rect(x - h * 0.04, y, x + h * 0.04, y + h * 0.2)
    tiers = []
    for i in range(3):
        b = y + h * (0.15 + i * 0.25)
        ww = w * (1 - i * 0.25)
        tiers.append([(x - ww, b), (x + ww, b), (x, b + h * 0.45)])
    put = m.bg_poly if bg else m.deco_poly
    put(trunk, "#5A3E28", order, name="pine_trunk")
    for t in tiers:
        put(t, color, order + 1, name="pine")
        if snow:
            tip = t[2]
            put([(tip[0] - w * 0.18, tip[1] - h * 0.14), (tip[0] + w * 0.18, tip[1] - h * 0.14), tip], snow, order + 2,
                name="pine_snow")


def building(m, x, w, h, color, y=0.0, windows="#FFE48A", order=2, lit=0.5, seed=1):
    m.bg_box(x, y + h / 2, w, h, color, order, name="building")
    cols = max(1, int(w // 2.2))
    rows = max(1, int(h // 2.6))
    for c in range(cols):
        for r in range(rows):
            k = (c * 37 + r * 91 + seed * 13) % 100
            col = windows if k < lit * 100 else shade(color, 0.8)
            wx = x - w / 2 + (c + 0.5) * w / cols
            wy = y + 1.2 + r * (h - 1.6) / rows
            if wy + 0.8 < y + h:
                m.bg_box(wx, wy, 0.9, 1.1, col, order + 1, name="window")


def mountains(m, x0, x1, base, peaks, color, snow=None, order=2):
    """A range of peaks [(x, height), ...] standing on base."""
    points = [(x0, base)]
    for px, ph in peaks:
        points.append((px, base + ph))
    points.append((x1, base))
    m.bg_poly(points, color, order, name="range")
    if snow:
        for i, (px, ph) in enumerate(peaks):
            left = points[i]
            right = points[i + 2]
            f = 0.22
            a = (px + (left[0] - px) * f, base + ph + (left[1] - base - ph) * f)
            b = (px + (right[0] - px) * f, base + ph + (right[1] - base - ph) * f)
            m.bg_poly([a, (px, base + ph), b, (px, base + ph - ph * f * 0.6)], snow, order + 1, name="snowcap")


def rock(m, x, y, r, color, solid=True, n=7, seed=0):
    points = []
    for i in range(n):
        a = math.pi * i / (n - 1)
        k = 0.75 + 0.25 * (((i + seed) * 37) % 10) / 10.0
        points.append((x + r * math.cos(math.pi - a) * (1.1 if i in (0, n - 1) else 1.0), y + r * math.sin(math.pi - a) * k))
    if solid:
        return m.ground(points, color, name="rock")
    m.deco_poly(points, color, -3, name="rock")
    return None


def bush(m, x, y, s=1.0, color="#4E9F3D"):
    for dx, dy, d in ((-0.6, 0.4, 1.2), (0.3, 0.55, 1.4), (0.9, 0.35, 1.0)):
        m.fg_circle(x + dx * s, y + dy * s, d * s, color, 1, name="bush")


def lamp(m, x, y, h=5.0):
    m.deco_box(x, y + h / 2, 0.18, h, "#3B3F47", -3, name="lamp_post")
    m.deco_box(x + 0.45, y + h, 1.0, 0.16, "#3B3F47", -3, name="lamp_arm")
    m.deco_circle(x + 0.9, y + h - 0.25, 0.5, "#FFE9A3", -2, name="lamp_light")


def crystal(m, x, y, h, color, rot=0.0):
    from kit import rotate
    shape = rotate([(x - h * 0.18, y), (x + h * 0.18, y), (x + h * 0.12, y + h * 0.8), (x, y + h), (x - h * 0.12, y + h * 0.8)],
                   rot, x, y)
    m.deco_poly(shape, color, -2, name="crystal")


def stripes(m, x, y, w, h, rot=None, a="#F2C230", b="#22222A", n=6, order=3):
    """Hazard stripes drawn over a box centred at (x, y)."""
    m.fg_box(x, y, w, h, b, order, rot, name="stripes")
    step = w / n
    for i in range(0, n, 2):
        m.fg_box(x - w / 2 + (i + 0.5) * step, y, step, h, a, order + 1, rot, name="stripe")


def grass_edge(m, points, color, width=0.35):
    m.deco_line(points, width, color, 2, name="grass")


def flower(m, x, y, color="#FF6FA8"):
    m.fg_box(x, y + 0.3, 0.06, 0.6, "#3C8A3C", 0, name="stem")
    m.fg_circle(x, y + 0.65, 0.3, color, 1, name="flower")


def bird(m, x, y, s=1.0, color="#2C2C34"):
    m.deco_line([(x - 0.6 * s, y + 0.25 * s), (x, y), (x + 0.6 * s, y + 0.25 * s)], 0.1 * s, color, -6, name="bird")


def star_deco(m, x, y, r, color):
    m.bg_poly(star_pts(x, y, r, r * 0.45, 5, math.pi / 2), color, 1, name="starshape")


def ring(m, x, y, r, color, n=24):
    m.bg_poly(circle_pts(x, y, r, n), color, 1, name="ring")

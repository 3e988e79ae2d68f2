#!/usr/bin/python3
"""Draws the game's UI art: nine-slice panels, buttons in several colours, icons, the curtain,
progress bars, the busy indicator's cell, the options' switches and the help page's pictures.

Everything is drawn here from shapes (signed distance fields rendered with numpy, four times
supersampled for smooth edges), nothing is read from elsewhere. The output folder receives one
PNG per sprite and manifest.json, which tells the game each sprite's size and its nine-slice
border (left, bottom, right, top in pixels):

    {"format": 1, "sprites": {"panel_window": {"file": "panel_window.png", "width": 160,
     "height": 160, "border": [56, 56, 56, 56]}, ...}}

Run:  /usr/bin/python3 tools/ui/make_ui_art.py --out build/dev/data/ui
"""
import argparse
import json
import math
import os
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError as e:  # pragma: no cover - reported to the build
    sys.stderr.write("make_ui_art.py needs python3-numpy and python3-pil (%s)\n" % e)
    sys.exit(1)

SS = 4  # supersampling factor


# ----------------------------------------------------------------------------------------------
# Canvas of premultiplied RGBA floats, drawn at SS times the final size.
class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.W, self.H = w * SS, h * SS
        self.rgba = np.zeros((self.H, self.W, 4), dtype=np.float64)
        ys, xs = np.mgrid[0:self.H, 0:self.W]
        # Coordinates in final pixels, y down, at pixel centres.
        self.x = (xs + 0.5) / SS
        self.y = (ys + 0.5) / SS

    def paint(self, coverage, color):
        """Composites `color` (r, g, b, a in 0..1 or an HxWx4 array) over the canvas with the
        given coverage (0..1 array)."""
        cov = np.clip(coverage, 0.0, 1.0)
        if isinstance(color, np.ndarray):
            a = color[..., 3] * cov
            rgb = color[..., :3] * a[..., None]
        else:
            r, g, b, al = color
            a = al * cov
            rgb = np.stack([r * a, g * a, b * a], axis=-1)
        self.rgba[..., :3] = rgb + self.rgba[..., :3] * (1 - a[..., None])
        self.rgba[..., 3] = a + self.rgba[..., 3] * (1 - a)

    def image(self):
        a = self.rgba.reshape(self.h, SS, self.w, SS, 4).mean(axis=(1, 3))
        alpha = a[..., 3]
        rgb = np.where(alpha[..., None] > 1e-6, a[..., :3] / np.maximum(alpha[..., None], 1e-6), 0)
        out = np.concatenate([rgb, alpha[..., None]], axis=-1)
        return Image.fromarray(np.clip(out * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def fill(sdf, soft=0.7):
    """Coverage of the inside of a signed distance field (negative inside), antialiased."""
    return np.clip(0.5 - sdf / soft, 0.0, 1.0)


def rrect(c, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx = np.abs(c.x - cx) - hw
    qy = np.abs(c.y - cy) - hh
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def circle(c, cx, cy, r):
    return np.hypot(c.x - cx, c.y - cy) - r


def segment(c, ax, ay, bx, by, r):
    px, py = c.x - ax, c.y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / max(dx * dx + dy * dy, 1e-9), 0, 1)
    return np.hypot(px - dx * t, py - dy * t) - r


def polygon(c, pts):
    """Signed distance to a closed polygon (negative inside)."""
    d = np.full(c.x.shape, 1e9)
    inside = np.zeros(c.x.shape, dtype=bool)
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = np.minimum(d, segment(c, ax, ay, bx, by, 0))
        cond = ((ay > c.y) != (by > c.y)) & (c.x < (bx - ax) * (c.y - ay) / (by - ay + 1e-12) + ax)
        inside ^= cond
    return np.where(inside, -d, d)


def vgrad(c, top, bottom, y0=0, y1=None):
    """Vertical gradient colour array between two RGBA colours."""
    y1 = c.h if y1 is None else y1
    t = np.clip((c.y - y0) / max(y1 - y0, 1e-6), 0, 1)[..., None]
    return np.array(top, dtype=np.float64) * (1 - t) + np.array(bottom, dtype=np.float64) * t


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(4))


def shadow(c, sdf, offset_y, blur, alpha):
    """A soft drop shadow from a shape's field shifted down."""
    cov = np.clip(0.5 - (sdf) / blur, 0, 1)
    shift = int(round(offset_y * SS))
    if shift:
        cov = np.roll(cov, shift, axis=0)
        cov[:shift] = 0
    c.paint(cov, (0, 0, 0, alpha))


# ----------------------------------------------------------------------------------------------
# Panels and buttons (nine-slice).
def panel_window():
    w = h = 160
    c = Canvas(w, h)
    outer = rrect(c, 6, 4, w - 6, h - 10, 40)
    shadow(c, outer, 5, 6, 0.35)
    c.paint(fill(outer), vgrad(c, hexc("f6c35a"), hexc("c7782a")))          # gold rim
    rim2 = rrect(c, 12, 10, w - 12, h - 16, 34)
    c.paint(fill(rim2), vgrad(c, hexc("8a4a22"), hexc("6a3517")))           # dark wood line
    inner = rrect(c, 16, 14, w - 16, h - 20, 30)
    c.paint(fill(inner), vgrad(c, hexc("fff4dc"), hexc("f1dcb4")))          # parchment
    # A faint inner highlight along the top.
    hl = rrect(c, 22, 20, w - 22, 40, 14)
    c.paint(fill(hl) * 0.35, (1, 1, 1, 1))
    return c, (56, 56, 56, 56)


def panel_dark():
    """Dark translucent plate for counters (coins, lives) and the timer."""
    w, h = 120, 72
    c = Canvas(w, h)
    outer = rrect(c, 2, 2, w - 2, h - 4, 32)
    shadow(c, outer, 2, 3, 0.3)
    c.paint(fill(outer), vgrad(c, hexc("f3d27a"), hexc("b8792e")))
    inner = rrect(c, 6, 6, w - 6, h - 8, 28)
    c.paint(fill(inner), vgrad(c, hexc("3a2a4a", 0.94), hexc("221733", 0.94)))
    gloss = rrect(c, 12, 9, w - 12, 26, 10)
    c.paint(fill(gloss) * 0.18, (1, 1, 1, 1))
    return c, (36, 34, 36, 34)


def panel_title():
    """Ribbon for window titles."""
    w, h = 160, 80
    c = Canvas(w, h)
    body = rrect(c, 4, 6, w - 4, h - 10, 22)
    shadow(c, body, 3, 4, 0.35)
    c.paint(fill(body), vgrad(c, hexc("e0524a"), hexc("a12a2f")))
    edge = rrect(c, 8, 10, w - 8, h - 14, 18)
    c.paint(np.clip(1.0 - np.abs(edge + 1.2) / 1.2, 0, 1) * 0.8, hexc("ffd27a"))
    gloss = rrect(c, 14, 13, w - 14, 32, 10)
    c.paint(fill(gloss) * 0.25, (1, 1, 1, 1))
    return c, (40, 32, 40, 32)


BUTTON_COLOURS = {
    "green": ("7fdc4a", "3b9a1f", "23660f"),
    "orange": ("ffc247", "f08a1c", "a8520c"),
    "blue": ("6cc3ff", "2f7fe0", "1b4a96"),
    "red": ("ff7a6b", "e0392f", "8f1c18"),
    "purple": ("c996ff", "8a4fe0", "552a96"),
    "grey": ("d7d7dc", "9a9aa6", "5d5d69"),
}


def button(colour):
    top, mid, dark = BUTTON_COLOURS[colour]
    w, h = 128, 88
    c = Canvas(w, h)
    base = rrect(c, 3, 8, w - 3, h - 3, 30)
    shadow(c, base, 2, 3, 0.35)
    c.paint(fill(base), hexc(dark))                                          # bottom lip
    face = rrect(c, 3, 3, w - 3, h - 10, 30)
    c.paint(fill(face), vgrad(c, hexc(top), hexc(mid), 3, h - 10))
    rim = np.clip(1.0 - np.abs(face + 1.5) / 1.2, 0, 1)
    c.paint(rim * 0.55, (1, 1, 1, 1))
    gloss = rrect(c, 14, 8, w - 14, 34, 14)
    c.paint(fill(gloss), vgrad(c, (1, 1, 1, 0.55), (1, 1, 1, 0.08), 8, 34))
    return c, (40, 40, 40, 40)


def button_round(colour):
    top, mid, dark = BUTTON_COLOURS[colour]
    s = 112
    c = Canvas(s, s)
    base = circle(c, s / 2, s / 2 + 3, s / 2 - 6)
    shadow(c, base, 2, 3, 0.35)
    c.paint(fill(base), hexc(dark))
    face = circle(c, s / 2, s / 2 - 2, s / 2 - 7)
    c.paint(fill(face), vgrad(c, hexc(top), hexc(mid), 6, s - 10))
    rim = np.clip(1.0 - np.abs(face + 1.5) / 1.2, 0, 1)
    c.paint(rim * 0.55, (1, 1, 1, 1))
    gloss = rrect(c, 26, 14, s - 26, 42, 14)
    c.paint(fill(gloss), vgrad(c, (1, 1, 1, 0.55), (1, 1, 1, 0.05), 14, 42))
    return c, (0, 0, 0, 0)


def progress_bg():
    w, h = 80, 40
    c = Canvas(w, h)
    o = rrect(c, 2, 2, w - 2, h - 2, 18)
    c.paint(fill(o), vgrad(c, hexc("f0cf7a"), hexc("a86a25")))
    i = rrect(c, 6, 6, w - 6, h - 6, 14)
    c.paint(fill(i), vgrad(c, hexc("1c1426"), hexc("3a2c48")))
    return c, (20, 19, 20, 19)


def progress_fill():
    w, h = 64, 28
    c = Canvas(w, h)
    o = rrect(c, 1, 1, w - 1, h - 1, 13)
    c.paint(fill(o), vgrad(c, hexc("9ff06a"), hexc("3aa91e")))
    g = rrect(c, 6, 3, w - 6, 11, 4)
    c.paint(fill(g) * 0.45, (1, 1, 1, 1))
    return c, (14, 13, 14, 13)


def busy_cell():
    s = 48
    c = Canvas(s, s)
    d = circle(c, s / 2, s / 2, s / 2 - 4)
    c.paint(np.clip(0.5 - d / 5, 0, 1) * 0.35, hexc("ffe9a8"))
    c.paint(fill(d + 6), vgrad(c, hexc("fff6d0"), hexc("ffc03a")))
    return c, (0, 0, 0, 0)


def curtain():
    """Left half of the curtain: velvet folds with a gold fringe along the inner (right) edge.
    The fringe is the right border of the nine-slice so it keeps its size as the half widens."""
    w, h = 256, 512
    c = Canvas(w, h)
    folds = 0.5 + 0.5 * np.cos(c.x / 26.0 * 2 * math.pi)
    shade = 0.62 + 0.38 * folds ** 1.5
    vert = 1.0 - 0.18 * (c.y / h)
    base = np.array(hexc("9c1b2c"))
    col = np.zeros(c.x.shape + (4,))
    col[..., 0] = base[0] * shade * vert + 0.05 * folds
    col[..., 1] = base[1] * shade * vert
    col[..., 2] = base[2] * shade * vert + 0.02 * folds
    col[..., 3] = 1
    c.paint(np.ones(c.x.shape), col)
    # Gold trim and tassel fringe on the inner edge.
    trim_x0 = w - 34
    trim = (c.x >= trim_x0) & (c.x < w - 20)
    c.paint(trim.astype(float), vgrad(c, hexc("ffd86b"), hexc("b07a1e")))
    stripe = np.clip(1 - np.abs(c.x - (trim_x0 + 7)) / 1.2, 0, 1)
    c.paint(stripe * 0.6, hexc("7a4b0c"))
    fringe_x = (c.x >= w - 20)
    tassels = 0.5 + 0.5 * np.cos(c.y / 8.0 * 2 * math.pi)
    c.paint(fringe_x * (0.55 + 0.45 * tassels), mix(hexc("f3c34f"), hexc("c08a24"), 0.3))
    c.paint(fringe_x * np.clip(1 - (c.x - (w - 20)) / 20, 0, 1) * 0.3, (0, 0, 0, 1))
    return c, (4, 0, 40, 0)


# ----------------------------------------------------------------------------------------------
# Icons (128 x 128, no border).
def icon_coin():
    s = 128
    c = Canvas(s, s)
    outer = circle(c, 64, 66, 56)
    shadow(c, outer, 3, 4, 0.3)
    c.paint(fill(outer), vgrad(c, hexc("ffe27a"), hexc("d18a14"), 8, 122))
    ring = circle(c, 64, 64, 44)
    c.paint(np.clip(1 - np.abs(ring) / 2.0, 0, 1), hexc("a8670c"))
    c.paint(fill(ring + 2), vgrad(c, hexc("ffd54a"), hexc("f0a523"), 20, 108))
    # A star stamped in the middle.
    pts = star_points(64, 66, 28, 12, 5)
    st = polygon(c, pts)
    c.paint(fill(st), hexc("c77d0e"))
    c.paint(fill(polygon(c, star_points(64, 64, 26, 11, 5))), hexc("fff1a8"))
    gl = rrect(c, 36, 16, 92, 30, 7)
    c.paint(fill(gl) * 0.45, (1, 1, 1, 1))
    return c


def star_points(cx, cy, ro, ri, n):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_sdf(c, cx, cy, size):
    # Two circles and a triangle make a heart.
    r = size * 0.3
    d1 = circle(c, cx - size * 0.25, cy - size * 0.12, r)
    d2 = circle(c, cx + size * 0.25, cy - size * 0.12, r)
    tri = polygon(c, [(cx - size * 0.53, cy - size * 0.02), (cx + size * 0.53, cy - size * 0.02),
                      (cx, cy + size * 0.52)])
    return np.minimum(np.minimum(d1, d2), tri)


def icon_heart():
    s = 128
    c = Canvas(s, s)
    h = heart_sdf(c, 64, 62, 112)
    shadow(c, h, 3, 4, 0.3)
    c.paint(fill(h), hexc("8f1024"))
    c.paint(fill(heart_sdf(c, 64, 60, 100)), vgrad(c, hexc("ff6f7d"), hexc("d41c38"), 14, 116))
    gl = circle(c, 40, 42, 11)
    c.paint(fill(gl) * 0.6, (1, 1, 1, 1))
    return c


def icon_magnifier():
    s = 128
    c = Canvas(s, s)
    handle = segment(c, 80, 80, 112, 112, 11)
    lens_o = circle(c, 54, 54, 42)
    both = np.minimum(handle, lens_o)
    shadow(c, both, 3, 4, 0.3)
    c.paint(fill(handle), vgrad(c, hexc("8a5a2b"), hexc("4e2d12")))
    c.paint(fill(lens_o), vgrad(c, hexc("ffe08a"), hexc("c58a1c")))
    lens_i = circle(c, 54, 54, 32)
    c.paint(fill(lens_i), vgrad(c, hexc("d8f3ff", 0.95), hexc("7cc4ec", 0.95), 22, 86))
    gl = segment(c, 36, 46, 50, 32, 5)
    c.paint(fill(gl) * 0.8, (1, 1, 1, 1))
    return c


def icon_clock():
    s = 128
    c = Canvas(s, s)
    o = circle(c, 64, 68, 52)
    bell_l = circle(c, 30, 24, 14)
    bell_r = circle(c, 98, 24, 14)
    allshape = np.minimum(o, np.minimum(bell_l, bell_r))
    shadow(c, allshape, 3, 4, 0.3)
    c.paint(fill(bell_l), hexc("c7402f"))
    c.paint(fill(bell_r), hexc("c7402f"))
    c.paint(fill(o), vgrad(c, hexc("ff7b5e"), hexc("c2301f"), 16, 120))
    face = circle(c, 64, 68, 40)
    c.paint(fill(face), vgrad(c, hexc("ffffff"), hexc("ece6dc"), 28, 108))
    for i in range(12):
        a = i * math.pi / 6
        x0, y0 = 64 + 32 * math.cos(a), 68 + 32 * math.sin(a)
        x1, y1 = 64 + 36 * math.cos(a), 68 + 36 * math.sin(a)
        c.paint(fill(segment(c, x0, y0, x1, y1, 1.6)), hexc("5a4a40"))
    c.paint(fill(segment(c, 64, 68, 64, 42, 3.5)), hexc("3a2a22"))
    c.paint(fill(segment(c, 64, 68, 84, 78, 3.5)), hexc("3a2a22"))
    c.paint(fill(circle(c, 64, 68, 5)), hexc("c2301f"))
    return c


def icon_star():
    s = 128
    c = Canvas(s, s)
    st = polygon(c, star_points(64, 68, 60, 26, 5))
    shadow(c, st, 3, 4, 0.3)
    c.paint(fill(st), hexc("c77d0e"))
    c.paint(fill(polygon(c, star_points(64, 66, 54, 23, 5))), vgrad(c, hexc("fff07a"), hexc("ffae1a"), 10, 120))
    gl = polygon(c, [(64, 20), (54, 50), (74, 50)])
    c.paint(fill(gl) * 0.45, (1, 1, 1, 1))
    return c


def icon_pause():
    s = 128
    c = Canvas(s, s)
    b1 = rrect(c, 30, 22, 56, 106, 8)
    b2 = rrect(c, 72, 22, 98, 106, 8)
    both = np.minimum(b1, b2)
    shadow(c, both, 3, 3, 0.35)
    c.paint(fill(both), vgrad(c, hexc("ffffff"), hexc("dfe6ef"), 22, 106))
    return c


def icon_close():
    s = 128
    c = Canvas(s, s)
    a = segment(c, 36, 36, 92, 92, 11)
    b = segment(c, 92, 36, 36, 92, 11)
    both = np.minimum(a, b)
    shadow(c, both, 3, 3, 0.35)
    c.paint(fill(both), vgrad(c, hexc("ffffff"), hexc("e6e0ea"), 26, 104))
    return c


def icon_plus():
    s = 128
    c = Canvas(s, s)
    a = segment(c, 64, 28, 64, 100, 12)
    b = segment(c, 28, 64, 100, 64, 12)
    both = np.minimum(a, b)
    shadow(c, both, 3, 3, 0.35)
    c.paint(fill(both), vgrad(c, hexc("ffffff"), hexc("e2f5d8"), 26, 104))
    return c


def icon_play():
    s = 128
    c = Canvas(s, s)
    tri = polygon(c, [(40, 24), (40, 104), (104, 64)]) - 4
    shadow(c, tri, 3, 3, 0.35)
    c.paint(fill(tri), vgrad(c, hexc("ffffff"), hexc("e2f5d8"), 24, 104))
    return c


def icon_bomb():
    s = 128
    c = Canvas(s, s)
    body = circle(c, 58, 74, 44)
    cap = rrect(c, 66, 22, 92, 44, 5)
    both = np.minimum(body, cap)
    shadow(c, both, 3, 4, 0.3)
    c.paint(fill(cap), vgrad(c, hexc("8b8f99"), hexc("4f535c")))
    c.paint(fill(body), vgrad(c, hexc("5b5f6e"), hexc("191b22"), 30, 118))
    c.paint(fill(circle(c, 42, 58, 12)) * 0.45, (1, 1, 1, 1))
    fuse = segment(c, 80, 24, 96, 10, 3.5)
    c.paint(fill(fuse), hexc("c9a06a"))
    spark = polygon(c, star_points(104, 10, 14, 5, 6))
    c.paint(fill(spark), hexc("ffd23f"))
    c.paint(fill(circle(c, 104, 10, 4)), hexc("fffbe0"))
    return c


def icon_life_plus():
    """A small green plus disc that sits on the corner of the lives and coins counters."""
    s = 64
    c = Canvas(s, s)
    d = circle(c, 32, 33, 28)
    shadow(c, d, 2, 3, 0.35)
    c.paint(fill(d), hexc("2a7a12"))
    c.paint(fill(circle(c, 32, 31, 26)), vgrad(c, hexc("9ff06a"), hexc("3aa91e"), 6, 58))
    a = segment(c, 32, 18, 32, 44, 5)
    b = segment(c, 19, 31, 45, 31, 5)
    c.paint(fill(np.minimum(a, b)), (1, 1, 1, 1))
    return c


def tutor_arrow():
    """The lessons' pointing arrow: a thick golden arrow pointing down, its tip at the bottom."""
    w, h = 96, 128
    c = Canvas(w, h)
    shape = polygon(c, [(32, 6), (64, 6), (64, 66), (88, 66), (48, 122), (8, 66), (32, 66)]) - 3
    shadow(c, shape, 3, 4, 0.4)
    c.paint(fill(shape + 3.5), hexc("7a3d10"))                               # dark rim
    c.paint(fill(shape), vgrad(c, hexc("fff08a"), hexc("f59a1c"), 6, 122))
    shine = polygon(c, [(38, 12), (46, 12), (46, 62), (38, 62)])
    c.paint(fill(shine) * 0.45, (1, 1, 1, 1))
    return c


def backdrop():
    """A soft vignette used behind the menus (the room behind the curtain is the game scene)."""
    w, h = 256, 144
    c = Canvas(w, h)
    col = vgrad(c, hexc("2b1f3d"), hexc("120c1c"))
    c.paint(np.ones(c.x.shape), col)
    v = np.hypot((c.x - w / 2) / (w / 2), (c.y - h / 2) / (h / 2))
    c.paint(np.clip(v - 0.5, 0, 1) * 0.6, (0, 0, 0, 1))
    return c, (0, 0, 0, 0)


# ----------------------------------------------------------------------------------------------
# The options screen's switches and icons.
def toggle(on):
    """A switch as a pill with its knob: green with the knob right when on, grey with the knob
    left when off (the caption takes the free half)."""
    w, h = 168, 84
    c = Canvas(w, h)
    top, mid, dark = BUTTON_COLOURS["green" if on else "grey"]
    base = rrect(c, 3, 7, w - 3, h - 3, 37)
    shadow(c, base, 2, 3, 0.35)
    c.paint(fill(base), hexc(dark))
    face = rrect(c, 3, 3, w - 3, h - 8, 36)
    c.paint(fill(face), vgrad(c, hexc(mid), hexc(top), 3, h - 8))       # a groove: dark above
    c.paint(np.clip(1.0 - np.abs(face + 1.5) / 1.2, 0, 1) * 0.4, (1, 1, 1, 1))
    kx = w - 40 if on else 40
    knob = circle(c, kx, 38, 31)
    shadow(c, knob, 3, 4, 0.4)
    c.paint(fill(knob), vgrad(c, hexc("ffffff"), hexc("dcdce4"), 8, 70))
    c.paint(np.clip(1.0 - np.abs(knob + 1) / 1.2, 0, 1) * 0.5, hexc(dark))
    c.paint(fill(circle(c, kx - 9, 27, 9)) * 0.7, (1, 1, 1, 1))
    return c


def icon_sound():
    s = 128
    c = Canvas(s, s)
    body = polygon(c, [(18, 48), (42, 48), (72, 20), (72, 108), (42, 80), (18, 80)])
    shadow(c, body - 2, 3, 4, 0.3)
    c.paint(fill(body - 2), vgrad(c, hexc("7ad0ff"), hexc("2f7fe0"), 20, 108))
    c.paint(np.clip(1.0 - np.abs(body - 2) / 1.6, 0, 1), hexc("1b4a96"))
    for r, w_ in ((22, 5), (40, 5)):
        ring = np.abs(circle(c, 72, 64, r)) - w_
        arc = (c.x > 78) & (np.abs(c.y - 64) < (c.x - 72) * 1.25)
        c.paint(fill(ring) * arc, hexc("2f7fe0"))
    return c


def icon_music():
    s = 128
    c = Canvas(s, s)
    heads = np.minimum(circle(c, 38, 96, 16), circle(c, 94, 84, 16))
    stems = np.minimum(segment(c, 52, 94, 52, 28, 5), segment(c, 108, 82, 108, 18, 5))
    beam = polygon(c, [(47, 22), (113, 10), (113, 30), (47, 42)])
    note = np.minimum(np.minimum(heads, stems), beam)
    shadow(c, note, 3, 4, 0.3)
    c.paint(fill(note), vgrad(c, hexc("c996ff"), hexc("6a33c0"), 10, 112))
    c.paint(fill(circle(c, 33, 91, 5)) * 0.6, (1, 1, 1, 1))
    c.paint(fill(circle(c, 89, 79, 5)) * 0.6, (1, 1, 1, 1))
    return c


def icon_vibro():
    s = 128
    c = Canvas(s, s)
    phone = rrect(c, 42, 14, 86, 114, 10)
    shadow(c, phone, 3, 4, 0.3)
    c.paint(fill(phone), vgrad(c, hexc("5b5f6e"), hexc("23252e"), 14, 114))
    c.paint(fill(rrect(c, 48, 26, 80, 96, 4)), vgrad(c, hexc("bfe6ff"), hexc("6cb0e8"), 26, 96))
    c.paint(fill(circle(c, 64, 105, 4)), hexc("9a9aa6"))
    # Shaking marks on both sides.
    for sx in (-1, 1):
        for i, x in enumerate((30, 18)):
            xx = 64 + sx * (64 - x)
            c.paint(fill(segment(c, xx, 44 + i * 4, xx, 84 - i * 4, 3.5)), hexc("f08a1c"))
    return c


# ----------------------------------------------------------------------------------------------
# The help page's pictures (160 x 160): the gestures, a silhouette cell, a bomb cell, the hint.
SKIN_TOP, SKIN_BOTTOM, SKIN_LINE = hexc("ffe3c8"), hexc("f0b48a"), hexc("a8643a")


def hand(c, x, y, angle=0.0, scale=1.0):
    """A pointing hand whose fingertip is at (x, y); angle in radians turns it about the tip
    (0 = pointing straight up). Returns its distance field."""
    ca, sa = math.cos(angle), math.sin(angle)

    def at(px, py):  # hand coordinates (tip at 0, 0, y down the finger) to canvas
        px, py = px * scale, py * scale
        return x + px * ca - py * sa, y + px * sa + py * ca

    finger = segment(c, *at(0, 10), *at(0, 50), 13 * scale)
    palm_pts = [at(-14, 40), at(40, 40), at(44, 92), at(-12, 96)]
    palm = polygon(c, palm_pts) - 10 * scale
    thumb = segment(c, *at(-12, 70), *at(-30, 50), 10 * scale)
    knuckles = np.minimum(segment(c, *at(16, 44), *at(16, 60), 11 * scale), segment(c, *at(30, 48), *at(30, 62), 10 * scale))
    return np.minimum(np.minimum(finger, palm), np.minimum(thumb, knuckles))


def paint_hand(c, sdf):
    shadow(c, sdf, 3, 4, 0.3)
    c.paint(fill(sdf), vgrad(c, SKIN_TOP, SKIN_BOTTOM, 10, 150))
    c.paint(np.clip(1.0 - np.abs(sdf + 1) / 1.5, 0, 1), SKIN_LINE)


def arrow(c, ax, ay, bx, by, width, head):
    """Distance field of an arrow from a to b with its head at b."""
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    shaft = segment(c, ax, ay, bx - ux * head * 0.8, by - uy * head * 0.8, width)
    tip = polygon(c, [(bx, by), (bx - ux * head - uy * head * 0.7, by - uy * head + ux * head * 0.7),
                      (bx - ux * head + uy * head * 0.7, by - uy * head - ux * head * 0.7)])
    return np.minimum(shaft, tip)


def paint_arrow(c, sdf):
    shadow(c, sdf, 2, 3, 0.3)
    c.paint(fill(sdf), vgrad(c, hexc("ffd54a"), hexc("f08a1c")))
    c.paint(np.clip(1.0 - np.abs(sdf + 0.8) / 1.3, 0, 1), hexc("a8520c"))


def help_tap():
    c = Canvas(160, 160)
    for r, a in ((18, 0.9), (30, 0.55), (42, 0.3)):
        c.paint(fill(np.abs(circle(c, 66, 50, r)) - 3), hexc("2f7fe0", a))
    paint_hand(c, hand(c, 66, 50, -0.25, 0.92))
    return c


def help_drag():
    c = Canvas(160, 160)
    paint_arrow(c, np.minimum(arrow(c, 64, 26, 18, 26, 6, 20), arrow(c, 96, 26, 142, 26, 6, 20)))
    paint_hand(c, hand(c, 80, 52, 0.0, 0.95))
    return c


def help_pinch():
    c = Canvas(160, 160)
    paint_arrow(c, np.minimum(arrow(c, 40, 40, 14, 12, 6, 16), arrow(c, 136, 80, 152, 46, 6, 16)))
    # One hand from below, its thumb and index finger spreading apart, the other fingers curled.
    palm = rrect(c, 56, 110, 116, 172, 24)
    index = segment(c, 70, 118, 42, 60, 11)
    thumb = segment(c, 108, 132, 132, 96, 12)
    curled = np.minimum(circle(c, 84, 112, 10), circle(c, 100, 116, 10))
    paint_hand(c, np.minimum.reduce([palm, index, thumb, curled]))
    for nx, ny in ((45, 66), (129, 101)):
        c.paint(fill(circle(c, nx, ny, 5.5)), hexc("fff4ea", 0.9))
    return c


def cell(c):
    """A slot of the items panel: a cream recess with a dark rim."""
    o = rrect(c, 8, 8, 152, 152, 22)
    shadow(c, o, 3, 4, 0.35)
    c.paint(fill(o), vgrad(c, hexc("c9a46a"), hexc("8a6a3c")))
    i = rrect(c, 16, 16, 144, 144, 16)
    c.paint(fill(i), vgrad(c, hexc("e9dcc0"), hexc("fff6e2"), 16, 144))
    c.paint(np.clip(1 - (i + 8) / 8, 0, 1) * (i < 0) * 0.18, (0, 0, 0, 1))


def teapot(c, ox, oy, k=1.0):
    body = circle(c, ox, oy + 8 * k, 34 * k)
    base = rrect(c, ox - 26 * k, oy + 26 * k, ox + 26 * k, oy + 44 * k, 6 * k)
    lid = rrect(c, ox - 18 * k, oy - 32 * k, ox + 18 * k, oy - 20 * k, 5 * k)
    knob = circle(c, ox, oy - 36 * k, 7 * k)
    spout = segment(c, ox + 26 * k, oy + 14 * k, ox + 52 * k, oy - 12 * k, 7 * k)
    handle = np.abs(circle(c, ox - 38 * k, oy + 6 * k, 16 * k)) - 5 * k
    return np.minimum.reduce([body, base, lid, knob, spout, handle])


def help_silhouette():
    c = Canvas(160, 160)
    cell(c)
    t = teapot(c, 78, 82, 0.95)
    c.paint(fill(t), hexc("2a2233"))
    c.paint(np.clip(1.0 - np.abs(t + 0.8) / 1.4, 0, 1) * 0.6, hexc("000000"))
    return c


def help_bomb():
    c = Canvas(160, 160)
    cell(c)
    t = teapot(c, 74, 86, 0.8)
    c.paint(fill(t), vgrad(c, hexc("7fd0ff"), hexc("2f7fe0"), 50, 130))
    c.paint(np.clip(1.0 - np.abs(t + 0.8) / 1.4, 0, 1), hexc("1b4a96"))
    c.paint(fill(circle(c, 64, 80, 7)) * 0.7, (1, 1, 1, 1))
    # The countdown: a red ring around the cell that has run two thirds of its way.
    ring = np.abs(rrect(c, 8, 8, 152, 152, 22)) - 4
    ang = (np.arctan2(c.x - 80, -(c.y - 80)) + 2 * math.pi) % (2 * math.pi)
    c.paint(fill(ring) * (ang < 2 * math.pi * 0.66), hexc("e0392f"))
    # The bomb in the top right corner.
    b = circle(c, 124, 40, 22)
    shadow(c, b, 2, 3, 0.35)
    c.paint(fill(b), vgrad(c, hexc("5b5f6e"), hexc("191b22"), 18, 62))
    c.paint(fill(circle(c, 116, 32, 6)) * 0.45, (1, 1, 1, 1))
    c.paint(fill(segment(c, 134, 22, 144, 12, 2.5)), hexc("c9a06a"))
    c.paint(fill(polygon(c, star_points(146, 10, 9, 3.5, 6))), hexc("ffd23f"))
    return c


def help_hint():
    c = Canvas(160, 160)
    top, mid, dark = BUTTON_COLOURS["blue"]
    base = circle(c, 80, 84, 66)
    shadow(c, base, 3, 4, 0.35)
    c.paint(fill(base), hexc(dark))
    face = circle(c, 80, 78, 65)
    c.paint(fill(face), vgrad(c, hexc(top), hexc(mid), 14, 144))
    c.paint(fill(rrect(c, 44, 22, 116, 50, 14)), vgrad(c, (1, 1, 1, 0.5), (1, 1, 1, 0.05), 22, 50))
    handle = segment(c, 96, 96, 122, 122, 9)
    lens_o = circle(c, 74, 72, 32)
    shadow(c, np.minimum(handle, lens_o), 3, 4, 0.3)
    c.paint(fill(handle), vgrad(c, hexc("8a5a2b"), hexc("4e2d12")))
    c.paint(fill(lens_o), vgrad(c, hexc("ffe08a"), hexc("c58a1c")))
    c.paint(fill(circle(c, 74, 72, 24)), vgrad(c, hexc("d8f3ff", 0.95), hexc("7cc4ec", 0.95), 48, 96))
    c.paint(fill(segment(c, 60, 64, 70, 54, 4)) * 0.8, (1, 1, 1, 1))
    return c


def icon_hand():
    """A pointing hand, index finger up: the tip of the finger is at (44, 8) of the 128 px
    picture, which the guide panels place on the spot they point at."""
    s = 128
    c = Canvas(s, s)
    index = segment(c, 44, 20, 44, 66, 11)
    palm = rrect(c, 32, 56, 100, 118, 18)
    thumb = segment(c, 30, 84, 14, 66, 10)
    knuckles = [segment(c, 62 + 13 * i, 60, 62 + 13 * i, 74, 8) for i in range(3)]
    shape = np.minimum(np.minimum(index, palm), thumb)
    for k in knuckles:
        shape = np.minimum(shape, k)
    shadow(c, shape, 3, 4, 0.3)
    # A dark outline, then the skin in a soft vertical light.
    c.paint(fill(shape - 3), hexc("5a3418"))
    c.paint(fill(shape), vgrad(c, hexc("ffe7cf"), hexc("f2b98a"), 10, 120))
    for i in range(3):
        c.paint(fill(segment(c, 55.5 + 13 * i, 66, 55.5 + 13 * i, 76, 1.2)), hexc("c9875a"))
    c.paint(fill(segment(c, 44, 24, 44, 30, 5)), hexc("fff6ec", 0.9))  # the nail's light
    c.paint(fill(segment(c, 40, 96, 92, 96, 1.4)) * 0.5, hexc("c9875a"))
    return c


SPRITES = {
    "panel_window": panel_window,
    "panel_dark": panel_dark,
    "panel_title": panel_title,
    "progress_bg": progress_bg,
    "progress_fill": progress_fill,
    "busy_cell": busy_cell,
    "curtain": curtain,
    "backdrop": backdrop,
}
for _colour in BUTTON_COLOURS:
    SPRITES["button_" + _colour] = (lambda col: (lambda: button(col)))(_colour)
for _colour in ("green", "orange", "blue", "red"):
    SPRITES["button_round_" + _colour] = (lambda col: (lambda: button_round(col)))(_colour)
ICONS = {
    "icon_coin": icon_coin,
    "icon_heart": icon_heart,
    "icon_magnifier": icon_magnifier,
    "icon_clock": icon_clock,
    "icon_star": icon_star,
    "icon_pause": icon_pause,
    "icon_close": icon_close,
    "icon_plus": icon_plus,
    "icon_play": icon_play,
    "icon_bomb": icon_bomb,
    "icon_plus_small": icon_life_plus,
    "icon_sound": icon_sound,
    "icon_music": icon_music,
    "icon_vibro": icon_vibro,
    "toggle_on": lambda: toggle(True),
    "toggle_off": lambda: toggle(False),
    "help_tap": help_tap,
    "help_drag": help_drag,
    "help_pinch": help_pinch,
    "help_silhouette": help_silhouette,
    "help_bomb": help_bomb,
    "help_hint": help_hint,
    "tutor_arrow": tutor_arrow,
    "icon_hand": icon_hand,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="output folder (data/ui)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    manifest = {"format": 1, "sprites": {}}
    jobs = [(n, f, True) for n, f in SPRITES.items()] + [(n, f, False) for n, f in ICONS.items()]
    for name, fn, has_border in jobs:
        res = fn()
        canvas, border = (res if has_border else (res, (0, 0, 0, 0)))
        img = canvas.image()
        fname = name + ".png"
        img.save(os.path.join(args.out, fname), optimize=True)
        manifest["sprites"][name] = {"file": fname, "width": img.width, "height": img.height,
                                     "border": list(border)}
        if name == "curtain":
            # The right half is the mirror image, its fringe on the left edge.
            mirrored = img.transpose(Image.FLIP_LEFT_RIGHT)
            mirrored.save(os.path.join(args.out, "curtain_right.png"), optimize=True)
            l, b, r, t = border
            manifest["sprites"]["curtain_right"] = {"file": "curtain_right.png", "width": img.width,
                                                    "height": img.height, "border": [r, b, l, t]}
    with open(os.path.join(args.out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
    print("ui art: %d sprites into %s" % (len(manifest["sprites"]), args.out))


if __name__ == "__main__":
    main()

"""Our own drawings: rooms, furniture and crime-scene touches as SVG shape recipes.

Every function returns SVG text for one piece in its own view box (world units, y down) and,
for furniture, the surfaces on which items can stand. The builder renders them at the picture's
resolution. Colours come from the scene palette so every room keeps one muted palette.
"""
import random


def _hex(c):
    if isinstance(c, str):
        return c
    return "#%02x%02x%02x" % tuple(int(v) for v in c[:3])


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1) version of a colour."""
    if isinstance(c, str):
        c = c.lstrip("#")
        c = [int(c[i:i + 2], 16) for i in (0, 2, 4)]
    if f <= 1:
        out = [v * f for v in c]
    else:
        out = [v + (255 - v) * (f - 1) for v in c]
    return _hex([max(0, min(255, round(v))) for v in out])


def svg_doc(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">'
            '<defs>%s</defs>%s</svg>') % (w, h, w, h, defs, body)


OUT = "#2b221d"   # line colour of our drawings, close to the sprite outline


def rect(x, y, w, h, fill, rx=0, stroke=OUT, sw=1.6, extra=""):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g" %s/>' % (
        x, y, w, h, rx, _hex(fill), stroke, sw, extra)


def grad(gid, c1, c2, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return ('<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>') % (gid, x2, y2, _hex(c1), _hex(c2))


# ---------------------------------------------------------------------------------------------
# Furniture. Each returns (svg, surfaces); a surface is a dict in the piece's own units:
# {"y": top line, "x0": .., "x1": .., "gap": free height above}.

def counter(w, h, pal, top=None):
    top = top or pal["wood"]
    body = pal["accent"]
    s = [rect(0, 0, w, 14, top, 2)]
    s.append(rect(4, 14, w - 8, h - 14 - 8, body))
    n = max(2, round(w / 120))
    dw = (w - 8) / n
    for i in range(n):
        x = 4 + i * dw
        s.append(rect(x + 8, 24, dw - 16, h - 52, shade(body, 1.08), 3, sw=1.2))
        kx = x + (dw - 18 if i % 2 == 0 else 18)
        s.append('<circle cx="%g" cy="%g" r="3.5" fill="%s" stroke="%s" stroke-width="1"/>' % (kx, 40, "#c9a45a", OUT))
    s.append(rect(4, h - 8, w - 8, 8, shade(body, 0.6), sw=1))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 10, "x1": w - 10, "gap": 140}]


def wall_shelf(w, pal):
    h = 30
    s = [rect(0, 0, w, 9, pal["wood"], 1.5)]
    for x in (w * 0.12, w * 0.88 - 10):
        s.append('<path d="M%g 9 h10 v4 q0 14 -10 17 z" fill="%s" stroke="%s" stroke-width="1.4"/>' % (
            x, shade(pal["wood"], 0.8), OUT))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 6, "x1": w - 6, "gap": 110}]


def table(w, h, pal, cloth=None):
    wood = pal["wood"]
    s = []
    # Back legs first (darker), then the top and the front legs.
    for x in (w * 0.16, w * 0.84 - 12):
        s.append(rect(x, 14, 12, h - 18, shade(wood, 0.62), sw=1.2))
    if cloth:
        s.append('<path d="M-2 6 h%g v34 q%g 10 %g 0 q%g 12 %g 0 q%g 10 %g 0 v-34 z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (
            w + 4, -(w + 4) / 6, -(w + 4) / 3, -(w + 4) / 6, -(w + 4) / 3, -(w + 4) / 6, -(w + 4) / 3 - 0.01, _hex(cloth), OUT))
    s.append(rect(0, 0, w, 16, wood, 2))
    s.append(rect(6, 16, w - 12, 14, shade(wood, 0.8), sw=1.2))
    for x in (8, w - 22):
        s.append(rect(x, 28, 14, h - 28, wood, sw=1.4))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 12, "x1": w - 12, "gap": 150}]


def desk(w, h, pal):
    wood = pal["wood"]
    s = [rect(w - 150, 18, 140, h - 18, shade(wood, 0.9))]
    for i in range(3):
        y = 26 + i * (h - 34) / 3
        s.append(rect(w - 142, y, 124, (h - 34) / 3 - 8, shade(wood, 1.06), 2, sw=1.2))
        s.append(rect(w - 92, y + 10, 24, 5, "#c9a45a", 2, sw=0.8))
    s.append(rect(12, 18, 14, h - 18, wood))
    s.append(rect(30, 18, w - 190, 18, shade(wood, 0.7), sw=1))
    s.append(rect(0, 0, w, 18, shade(wood, 1.08), 2))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 10, "x1": w - 10, "gap": 170}]


def bookcase(w, h, pal, shelves=4, seed=0, books=0.45):
    rnd = random.Random(seed)
    wood = pal["wood"]
    s = [rect(0, 0, w, h, wood, 2), rect(10, 12, w - 20, h - 22, shade(wood, 0.55), sw=1.2)]
    surfaces = []
    step = (h - 22) / shelves
    book_cols = pal.get("books", ["#8c3b32", "#3e5f7a", "#6b7d3f", "#a0793b", "#5b4466"])
    for i in range(shelves):
        y = 12 + (i + 1) * step
        # Some book runs drawn into the case: a library's own stock, not findable.
        x = 12
        while x < w - 30:
            if rnd.random() < books:
                run = rnd.randint(4, 9)
                for _ in range(run):
                    bw = rnd.uniform(7, 13)
                    bh = rnd.uniform(step * 0.55, step * 0.8)
                    if x + bw > w - 12:
                        break
                    col = rnd.choice(book_cols)
                    s.append(rect(x, y - 8 - bh, bw, bh, col, 1, sw=1))
                    s.append('<rect x="%g" y="%g" width="%g" height="3" fill="%s" opacity="0.7"/>' % (
                        x + 1, y - 8 - bh * 0.8, bw - 2, shade(col, 1.5)))
                    x += bw
                x += rnd.uniform(30, 70)
            else:
                x += rnd.uniform(40, 90)
        s.append(rect(4, y - 8, w - 8, 10, shade(wood, 1.1), 1, sw=1.3))
        surfaces.append({"y": y - 7, "x0": 14, "x1": w - 14, "gap": step - 14})
    s.append(rect(0, 0, w, 12, shade(wood, 1.12), 2))
    return svg_doc(w, h, "".join(s)), surfaces


def bed(w, h, pal):
    wood = pal["wood"]
    cloth = pal.get("cloth", "#8aa1b8")
    s = [rect(0, 0, 34, h, wood, 6), rect(w - 26, h * 0.35, 26, h * 0.65, wood, 5)]
    s.append(rect(20, h * 0.42, w - 40, h * 0.3, "#efe9dc", 8))
    s.append('<path d="M%g %g q%g -16 %g 0 v%g h%g z" fill="%s" stroke="%s" stroke-width="1.6"/>' % (
        w * 0.32, h * 0.42, w * 0.3, w * 0.62, h * 0.36, -w * 0.62, cloth, OUT))
    s.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#f6f1e6" stroke="%s" stroke-width="1.5"/>' % (
        w * 0.17, h * 0.38, w * 0.11, h * 0.1, OUT))
    s.append(rect(20, h * 0.72, w - 40, h * 0.12, shade(wood, 0.8), 2))
    for x in (24, w - 40):
        s.append(rect(x, h * 0.84, 14, h * 0.16, shade(wood, 0.7), sw=1.2))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.38, "x0": w * 0.3, "x1": w * 0.92, "gap": 120}]


def cabinet(w, h, pal, drawers=3, color=None):
    c = color or pal["wood"]
    s = [rect(0, 0, w, 14, shade(c, 1.1), 2), rect(4, 14, w - 8, h - 24, c)]
    dh = (h - 32) / drawers
    for i in range(drawers):
        y = 18 + i * dh
        s.append(rect(10, y, w - 20, dh - 6, shade(c, 1.07), 2, sw=1.2))
        s.append(rect(w / 2 - 12, y + dh / 2 - 5, 24, 5, "#c9a45a", 2, sw=0.8))
    s.append(rect(8, h - 10, 10, 10, shade(c, 0.6), sw=1))
    s.append(rect(w - 18, h - 10, 10, 10, shade(c, 0.6), sw=1))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 8, "x1": w - 8, "gap": 140}]


def wardrobe(w, h, pal):
    c = pal["wood"]
    s = [rect(0, 0, w, h - 10, c, 3), rect(8, 14, w / 2 - 10, h - 34, shade(c, 1.06), 2, sw=1.2),
         rect(w / 2 + 2, 14, w / 2 - 10, h - 34, shade(c, 1.06), 2, sw=1.2)]
    s.append('<circle cx="%g" cy="%g" r="4" fill="#c9a45a" stroke="%s"/>' % (w / 2 - 10, h / 2, OUT))
    s.append('<circle cx="%g" cy="%g" r="4" fill="#c9a45a" stroke="%s"/>' % (w / 2 + 10, h / 2, OUT))
    s.append(rect(6, h - 10, 14, 10, shade(c, 0.6), sw=1))
    s.append(rect(w - 20, h - 10, 14, 10, shade(c, 0.6), sw=1))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 8, "x1": w - 8, "gap": 90}]


def fridge(w, h, pal):
    c = "#e8e6df"
    s = [rect(0, 0, w, h, c, 10), '<line x1="0" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1.6"/>' % (
        h * 0.36, w, h * 0.36, OUT)]
    s.append(rect(w - 20, h * 0.12, 7, h * 0.16, "#b9b6ad", 3, sw=1))
    s.append(rect(w - 20, h * 0.44, 7, h * 0.22, "#b9b6ad", 3, sw=1))
    for i, (x, y, col) in enumerate([(w * 0.3, h * 0.2, "#c0504d"), (w * 0.5, h * 0.52, "#4f81bd"), (w * 0.25, h * 0.6, "#9bbb59")]):
        s.append('<circle cx="%g" cy="%g" r="5" fill="%s" stroke="%s" stroke-width="1"/>' % (x, y, col, OUT))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 8, "x1": w - 8, "gap": 90}]


def stove(w, h, pal):
    s = [rect(0, 0, w, h, "#d9d6cc", 4), rect(0, 0, w, 16, "#4a4644", 2)]
    s.append(rect(w * 0.12, h * 0.3, w * 0.76, h * 0.5, "#3a3634", 6))
    s.append(rect(w * 0.2, h * 0.38, w * 0.6, h * 0.3, "#1e1b1a", 4, extra='opacity="0.9"'))
    for i in range(4):
        s.append('<circle cx="%g" cy="%g" r="5" fill="#8d8983" stroke="%s" stroke-width="1"/>' % (
            w * (0.2 + i * 0.2), h * 0.18, OUT))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 8, "x1": w - 8, "gap": 130}]


def chair(w, h, pal):
    c = pal["wood"]
    s = [rect(w * 0.12, 0, 10, h, shade(c, 0.8), sw=1.2), rect(w * 0.88 - 10, 0, 10, h * 0.55, shade(c, 0.8), sw=1.2)]
    s.append(rect(w * 0.12, h * 0.06, w * 0.76, 10, c, 2))
    s.append(rect(w * 0.12, h * 0.2, w * 0.76, 10, c, 2))
    s.append(rect(0, h * 0.52, w, 12, shade(c, 1.1), 3))
    for x in (4, w - 14):
        s.append(rect(x, h * 0.52 + 12, 10, h * 0.48 - 12, c, sw=1.3))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.52 + 1, "x0": 6, "x1": w - 6, "gap": 80}]


def armchair(w, h, pal):
    c = pal.get("cloth", "#8a5d58")
    s = [rect(w * 0.1, 0, w * 0.8, h * 0.6, shade(c, 0.9), 16), rect(0, h * 0.35, w * 0.2, h * 0.5, c, 10),
         rect(w * 0.8, h * 0.35, w * 0.2, h * 0.5, c, 10), rect(w * 0.16, h * 0.5, w * 0.68, h * 0.25, shade(c, 1.1), 8)]
    s.append(rect(w * 0.05, h * 0.8, w * 0.9, h * 0.12, shade(c, 0.75), 4))
    for x in (w * 0.08, w * 0.86):
        s.append(rect(x, h * 0.9, 8, h * 0.1, "#3b2a20", sw=1))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.5 + 1, "x0": w * 0.2, "x1": w * 0.8, "gap": 70}]


def workbench(w, h, pal):
    c = pal["wood"]
    s = []
    for x in (w * 0.1, w * 0.9 - 14):
        s.append(rect(x, 20, 14, h - 20, shade(c, 0.6), sw=1.2))
    s.append(rect(10, h * 0.68, w - 20, 10, shade(c, 0.85), 1))
    s.append(rect(0, 0, w, 20, c, 2))
    s.append('<line x1="0" y1="8" x2="%g" y2="8" stroke="%s" stroke-width="0.8" opacity="0.6"/>' % (w, OUT))
    for x in (6, w - 22):
        s.append(rect(x, 20, 16, h - 20, shade(c, 0.9), sw=1.4))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 10, "x1": w - 10, "gap": 170},
                                       {"y": h * 0.68 + 1, "x0": 26, "x1": w - 26, "gap": h * 0.68 - 34, "low": True}]


def pegboard(w, h, pal, hooks=None):
    """A perforated board; with hooks ({"rows": [y, ..], "step": dx, "x0": first x}) it carries
    rows of metal hooks that tools hang from. Each hook is a surface of its own: the point just
    under its tip."""
    c = pal.get("board", "#b48a5a")
    dots = "".join('<circle cx="%g" cy="%g" r="1.6" fill="%s" opacity="0.65"/>' % (x, y, shade(c, 0.5))
                   for y in range(12, int(h) - 6, 16) for x in range(12, int(w) - 6, 16))
    s = [rect(0, 0, w, h, c, 3), dots]
    surfaces = []
    if hooks:
        step = hooks.get("step", 52)
        for r, y in enumerate(hooks.get("rows", [16])):
            x = hooks.get("x0", 28) + (step / 2 if r % 2 else 0)
            while x < w - 18:
                s.append('<circle cx="%g" cy="%g" r="3" fill="%s" stroke="%s" stroke-width="1"/>' % (
                    x, y - 4, shade(c, 0.35), OUT))
                s.append('<path d="M%g %g v7 q0 5 5 5 q3 0 3 -4" fill="none" stroke="%s" stroke-width="4.6" '
                         'stroke-linecap="round"/><path d="M%g %g v7 q0 5 5 5 q3 0 3 -4" fill="none" stroke="#a7adb1" '
                         'stroke-width="2.4" stroke-linecap="round"/>' % (x, y - 4, OUT, x, y - 4))
                surfaces.append({"hook": True, "x": x + 2, "y": y + 7})
                x += step
    return svg_doc(w, h, "".join(s)), surfaces


def crate(w, h, pal):
    c = pal.get("crate", "#b0895a")
    s = [rect(0, 0, w, h, c, 2)]
    for i in range(1, 4):
        s.append('<line x1="0" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1.2"/>' % (h * i / 4, w, h * i / 4, OUT))
    s.append('<path d="M4 4 L%g %g M%g 4 L4 %g" stroke="%s" stroke-width="5" opacity="0.35"/>' % (w - 4, h - 4, w - 4, h - 4, shade(c, 0.5)))
    s.append(rect(0, 0, w, h, "none", 2, sw=2.2))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 6, "x1": w - 6, "gap": 120}]


def bench(w, h, pal):
    c = pal.get("bench", pal["wood"])
    s = []
    for x in (w * 0.08, w * 0.92 - 12):
        s.append(rect(x, 0, 12, h, "#3e3a36", sw=1.2))
    for i in range(3):
        s.append(rect(0, i * 15, w, 11, c, 2))
    s.append(rect(0, h * 0.55, w, 12, shade(c, 1.1), 2))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.55 + 1, "x0": 10, "x1": w - 10, "gap": 100}]


def bunk(w, h, pal):
    c = pal["wood"]
    cloth = pal.get("cloth", "#6f7f8f")
    s = [rect(0, 0, 14, h, c, 2), rect(w - 14, 0, 14, h, c, 2)]
    for y in (h * 0.22, h * 0.72):
        s.append(rect(14, y, w - 28, 20, cloth, 6))
        s.append(rect(10, y + 20, w - 20, 12, shade(c, 0.9), 2))
    s.append(rect(14, h * 0.05, w - 28, 8, c, 2))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.22 + 2, "x0": 24, "x1": w - 24, "gap": h * 0.17},
                                       {"y": h * 0.72 + 2, "x0": 24, "x1": w - 24, "gap": h * 0.4}]


def sea_chest(w, h, pal):
    c = pal["wood"]
    s = [rect(0, h * 0.25, w, h * 0.75, c, 4), '<path d="M0 %g q%g -%g %g 0 z" fill="%s" stroke="%s" stroke-width="1.6"/>' % (
        h * 0.3, w / 2, h * 0.55, w, shade(c, 1.1), OUT)]
    for x in (w * 0.15, w * 0.85 - 8):
        s.append(rect(x, h * 0.1, 8, h * 0.9, "#6b6258", sw=1))
    s.append(rect(w / 2 - 9, h * 0.35, 18, 20, "#c9a45a", 3, sw=1.2))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": w * 0.2, "x1": w * 0.8, "gap": 100}]


def fence(w, h, pal):
    c = pal.get("fence", "#e9e3d4")
    s = [rect(0, h * 0.25, w, 10, shade(c, 0.9), 1), rect(0, h * 0.68, w, 10, shade(c, 0.9), 1)]
    x = 0
    while x < w:
        s.append('<path d="M%g %g l9 -12 l9 12 v%g h-18 z" fill="%s" stroke="%s" stroke-width="1.3"/>' % (x + 3, 14, h - 14, c, OUT))
        x += 26
    return svg_doc(w, h, "".join(s)), []


def shed(w, h, pal):
    c = pal.get("shed", "#8c6a4f")
    s = ['<path d="M-6 %g L%g 0 L%g %g z" fill="%s" stroke="%s" stroke-width="2"/>' % (h * 0.3, w / 2, w + 6, h * 0.3, shade(c, 0.7), OUT),
         rect(0, h * 0.3, w, h * 0.7, c)]
    for i in range(1, 8):
        s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1" opacity="0.5"/>' % (w * i / 8, h * 0.3, w * i / 8, h, OUT))
    s.append(rect(w * 0.32, h * 0.45, w * 0.36, h * 0.55, shade(c, 0.55), 2))
    s.append(rect(w * 0.08, h * 0.42, w * 0.16, w * 0.14, "#bcd4df", 1))
    return svg_doc(w, h, "".join(s)), []


def lamp_post(w, h, pal):
    s = [rect(w / 2 - 5, 30, 10, h - 30, "#3d3b3a", 2), rect(w / 2 - 12, h - 16, 24, 16, "#3d3b3a", 2),
         '<path d="M%g 8 h%g l6 24 h-%g z" fill="#f3e3a0" stroke="%s" stroke-width="1.6"/>' % (w / 2 - 14, 28, 40, OUT),
         rect(w / 2 - 18, 0, 36, 9, "#3d3b3a", 2)]
    return svg_doc(w, h, "".join(s)), []


def bin_can(w, h, pal):
    c = pal.get("bin", "#5e7062")
    s = [rect(0, 8, w, h - 8, c, 4), rect(-3, 0, w + 6, 12, shade(c, 1.15), 3)]
    for i in range(1, 4):
        s.append('<line x1="%g" y1="16" x2="%g" y2="%g" stroke="%s" stroke-width="1" opacity="0.5"/>' % (w * i / 4, w * i / 4, h - 4, OUT))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 4, "x1": w - 4, "gap": 90}]


def rug(w, h, pal):
    c = pal.get("rug", "#9a5b4b")
    s = ['<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="1.6"/>' % (w / 2, h / 2, w / 2 - 2, h / 2 - 2, c, OUT),
         '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="3" opacity="0.6"/>' % (w / 2, h / 2, w / 2 - 14, h / 2 - 10, shade(c, 1.4))]
    return svg_doc(w, h, "".join(s)), []


def car_side(w, h, pal):
    c = pal.get("car", "#7b8f9e")
    s = ['<path d="M10 %g q0 -30 40 -34 l%g -%g q10 -6 30 -6 h%g q20 0 34 10 l%g %g q34 4 40 30 v24 h-%g z" fill="%s" stroke="%s" stroke-width="2"/>' % (
        h * 0.8, w * 0.14, h * 0.32, w * 0.3, w * 0.12, h * 0.3, w - 20, c, OUT)]
    s.append('<path d="M%g %g l%g -%g h%g l%g %g z" fill="#bcd4df" stroke="%s" stroke-width="1.5"/>' % (
        w * 0.25, h * 0.4, w * 0.1, h * 0.22, w * 0.32, w * 0.09, h * 0.22, OUT))
    for x in (w * 0.22, w * 0.78):
        s.append('<circle cx="%g" cy="%g" r="%g" fill="#2b2725" stroke="%s" stroke-width="2"/><circle cx="%g" cy="%g" r="%g" fill="#9d9a94"/>' % (
            x, h * 0.82, h * 0.17, OUT, x, h * 0.82, h * 0.07))
    return svg_doc(w, h, "".join(s)), [{"y": h * 0.32, "x0": w * 0.36, "x1": w * 0.6, "gap": 60}]


def shelf_unit(w, h, pal, shelves=3, color=None):
    """Open shelving: metal in a garage, or wood for a potting stand (color)."""
    c = color or pal.get("metal", "#7d8489")
    s = [rect(0, 0, 8, h, c, 1), rect(w - 8, 0, 8, h, c, 1)]
    surfaces = []
    for i in range(shelves):
        y = 10 + i * (h - 20) / (shelves - 1) if shelves > 1 else h - 10
        s.append(rect(0, y - 6, w, 8, shade(c, 1.2), 1))
        if i > 0:
            surfaces.append({"y": y - 5, "x0": 10, "x1": w - 10, "gap": (h - 20) / (shelves - 1) - 12})
    return svg_doc(w, h, "".join(s)), surfaces


def tree(w, h, pal, seed=0, swing=True):
    """A garden tree filling the upper picture: trunk, a broad crown of leaf clusters and a
    plank swing on two ropes from its lowest bough. The swing seat is a surface."""
    rnd = random.Random(seed)
    bark = pal.get("bark", "#6d5440")
    leaf = pal.get("leaf", "#6f9464")
    tx = w * 0.3
    s = ['<path d="M%g %g C%g %g %g %g %g %g L%g %g C%g %g %g %g %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>' % (
        tx - 34, h, tx - 20, h * 0.7, tx - 26, h * 0.45, tx - 14, h * 0.3, tx + 18, h * 0.3,
        tx + 22, h * 0.5, tx + 16, h * 0.75, tx + 40, h, bark, OUT)]
    bough_y = h * 0.36
    s.append('<path d="M%g %g Q%g %g %g %g l0 12 Q%g %g %g %g Z" fill="%s" stroke="%s" stroke-width="1.8"/>' % (
        tx, bough_y + 10, w * 0.6, bough_y - 16, w * 0.95, bough_y - 6, w * 0.6, bough_y, tx, bough_y + 26, shade(bark, 1.05), OUT))
    for k in range(4):
        s.append('<path d="M%g %g q%g %g %g %g" stroke="%s" stroke-width="1.2" fill="none" opacity="0.5"/>' % (
            tx - 10 + k * 7, h * 0.95, rnd.uniform(-8, 8), -h * 0.2, rnd.uniform(-4, 4), -h * 0.45, shade(bark, 0.6)))
    blobs = []
    for _ in range(24):
        cx = rnd.uniform(w * 0.02, w * 0.98)
        cy = rnd.uniform(h * 0.02, h * 0.3) + abs(cx - w * 0.4) * 0.05
        blobs.append((cx, cy, rnd.uniform(w * 0.09, w * 0.16)))
    for cx, cy, r in sorted(blobs, key=lambda b: b[1]):
        s.append('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="1.6"/>' % (
            cx, cy, r, shade(leaf, rnd.uniform(0.82, 1.08)), OUT))
    for _ in range(30):
        cx, cy = rnd.uniform(w * 0.05, w * 0.95), rnd.uniform(h * 0.03, h * 0.3)
        s.append('<path d="M%g %g q6 -8 12 0" stroke="%s" stroke-width="1.4" fill="none" opacity="0.55"/>' % (
            cx, cy, shade(leaf, 1.3)))
    surfaces = []
    if swing:
        sx0, sx1 = w * 0.58, w * 0.9
        seat = h * 0.72
        for x in (sx0 + 8, sx1 - 8):
            s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#c8b48a" stroke-width="3"/>' % (x, bough_y - 2, x, seat))
        s.append(rect(sx0, seat, sx1 - sx0, 12, shade(pal["wood"], 1.05), 2))
        surfaces.append({"y": seat + 1, "x0": sx0 + 6, "x1": sx1 - 6, "gap": 110})
    return svg_doc(w, h, "".join(s)), surfaces


def balcony(w, h, pal, color=None):
    """A stone balcony slab on two brackets: the floor items stand on."""
    c = color or "#d8d0c0"
    s = [rect(0, 0, w, 12, c, 1, sw=1.6)]
    for x in (w * 0.15, w * 0.85 - 12):
        s.append('<path d="M%g 12 h12 v6 q0 %g -12 %g z" fill="%s" stroke="%s" stroke-width="1.4"/>' % (x, h - 18, h - 12, shade(c, 0.85), OUT))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 8, "x1": w - 8, "gap": 100}]


def railing(w, h, pal, color=None):
    """Iron railing drawn in front of what stands on a balcony: thin bars that hide a little."""
    c = color or "#3b3a3a"
    s = [rect(0, 0, w, 6, c, 2, sw=1.2), rect(0, h - 6, w, 6, c, 2, sw=1.2)]
    x = 6
    while x < w - 4:
        s.append(rect(x, 6, 3.5, h - 12, c, 0, sw=0.6))
        x += 26
    return svg_doc(w, h, "".join(s)), []


def awning(w, h, pal, color=None):
    """A striped shop awning with a scalloped edge."""
    c = color or "#b65a4a"
    n = max(3, int(w // 28))
    sw_ = w / n
    s = []
    for i in range(n):
        s.append('<path d="M%g 0 h%g l%g %g q%g %g %g 0 z" fill="%s" stroke="%s" stroke-width="1.2"/>' % (
            i * sw_, sw_, 0, h - 10, -sw_ / 2, 14, -sw_, c if i % 2 == 0 else "#efe6d2", OUT))
    s.append(rect(-2, -2, w + 4, 8, shade(c, 0.7), 2, sw=1.4))
    return svg_doc(w, h, "".join(s)), []


def flower_box(w, h, pal, color=None):
    """A window box: a wooden trough whose rim items can sit on."""
    c = color or pal.get("wood", "#8a6b4a")
    s = [rect(0, 0, w, h, c, 3, sw=1.6), rect(-3, 0, w + 6, 6, shade(c, 1.15), 2, sw=1.2)]
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 6, "x1": w - 6, "gap": 90}]


def hook_rail(w, h, pal, step=46, color=None):
    """A rail on the wall with S-hooks: pans and utensils hang from it. Every hook is a surface
    of its own (the point under its tip)."""
    c = color or pal.get("metal", "#8d9196")
    s = [rect(0, 2, w, 6, c, 3, sw=1.4)]
    for x in (4, w - 10):
        s.append(rect(x, 0, 6, 12, shade(c, 0.7), 1, sw=1.1))
    surfaces = []
    x = step / 2
    while x < w - 8:
        s.append('<path d="M%g 3 q-5 0 -5 5 q0 5 5 5 v5 q0 5 4 5" fill="none" stroke="%s" stroke-width="3.6" '
                 'stroke-linecap="round"/><path d="M%g 3 q-5 0 -5 5 q0 5 5 5 v5 q0 5 4 5" fill="none" '
                 'stroke="#b9bdc0" stroke-width="1.8" stroke-linecap="round"/>' % (x, OUT, x))
        surfaces.append({"hook": True, "x": x + 2, "y": 22})
        x += step
    return svg_doc(w, h, "".join(s)), surfaces


def corkboard(w, h, pal, notes=()):
    """An investigator's board: cork in a wooden frame, pinned notes and photos joined by red
    string. The notes carry the case's own words."""
    rnd = random.Random(int(w * 7 + h))
    s = [rect(0, 0, w, h, shade(pal["wood"], 0.9), 3, sw=1.8), rect(8, 8, w - 16, h - 16, "#b88a58", 1, sw=1.2)]
    for _ in range(60):
        s.append('<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="0.45"/>' % (
            rnd.uniform(10, w - 10), rnd.uniform(10, h - 10), rnd.uniform(0.8, 2), rnd.choice(["#8c6238", "#d2a773"])))
    pins = []
    n = max(1, len(notes))
    for i, text in enumerate(notes):
        cx = 14 + (i + 0.5) * (w - 28) / n + rnd.uniform(-6, 6)
        cy = h * (0.34 if i % 2 == 0 else 0.64) + rnd.uniform(-6, 6)
        nw, nh = min(78, (w - 28) / n - 8), 30
        rot = rnd.uniform(-7, 7)
        photo = i % 3 == 1
        body = rect(-nw / 2, -nh / 2, nw, nh, "#f4efe2" if not photo else "#e9e6df", 1, sw=1)
        if photo:
            body += rect(-nw / 2 + 4, -nh / 2 + 3, 22, nh - 6, "#7d8a92", 1, sw=0.8)
            body += '<circle cx="%g" cy="%g" r="5" fill="#3e4448"/>' % (-nw / 2 + 15, -3)
            tx = 12
        else:
            tx = 0
        body += ('<text x="%g" y="5" font-family="WenQuanYi Micro Hei" font-size="12" fill="#2a2420" '
                 'text-anchor="middle">%s</text>') % (tx, text)
        s.append('<g transform="translate(%g %g) rotate(%g)">%s</g>' % (cx, cy, rot, body))
        pins.append((cx, cy - nh / 2 + 3))
    for (x1, y1), (x2, y2) in zip(pins, pins[1:]):
        s.append('<path d="M%g %g Q%g %g %g %g" stroke="#b52a24" stroke-width="1.6" fill="none"/>' % (
            x1, y1, (x1 + x2) / 2, max(y1, y2) + 10, x2, y2))
    for x, y in pins:
        s.append('<circle cx="%g" cy="%g" r="3.4" fill="#c0392b" stroke="%s" stroke-width="1"/>' % (x, y, OUT))
    return svg_doc(w, h, "".join(s)), []


# ---------------------------------------------------------------------------------------------
# Hotel room and train compartment pieces

def luggage_rack(w, h, pal):
    """A folding luggage stand: crossed legs under two webbing straps; a case rests on the straps."""
    wood = pal["wood"]
    strap = pal.get("accent", "#7a5a48")
    s = ['<path d="M%g %g L%g %g M%g %g L%g %g" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % (
        w * 0.1, h, w * 0.9, 10, w * 0.1, 10, w * 0.9, h, OUT),
         '<path d="M%g %g L%g %g M%g %g L%g %g" stroke="%s" stroke-width="4.6" stroke-linecap="round"/>' % (
        w * 0.1, h, w * 0.9, 10, w * 0.1, 10, w * 0.9, h, shade(wood, 0.85))]
    s.append(rect(0, 4, w, 8, wood, 2, sw=1.3))
    for x in (w * 0.25, w * 0.5, w * 0.75):
        s.append(rect(x - 7, 2, 14, 12, strap, 1, sw=1))
    return svg_doc(w, h, "".join(s)), [{"y": 3, "x0": 8, "x1": w - 8, "gap": 150}]


def wall_mirror(w, h, pal):
    """A framed mirror hung over the desk: a pale glass with two glints, nothing rests on it."""
    frame = pal.get("frame_wood", shade(pal["wood"], 0.9))
    s = [rect(0, 0, w, h, frame, 8, sw=1.8), rect(10, 10, w - 20, h - 20, "#cfdde3", 5, sw=1.3)]
    s.append('<path d="M%g %g l%g -%g M%g %g l%g -%g" stroke="#f4f8f9" stroke-width="5" opacity="0.75" '
             'stroke-linecap="round"/>' % (w * 0.25, h * 0.55, w * 0.25, h * 0.25, w * 0.3, h * 0.75, w * 0.35, h * 0.35))
    return svg_doc(w, h, "".join(s)), []


def compartment_bench(w, h, pal):
    """A train bench: a tall upholstered back with a head cloth, a deep seat and a dark base."""
    cloth = pal.get("cloth", "#5f6f8a")
    seat_y = h * 0.62
    s = [rect(6, 0, w - 12, seat_y + 6, cloth, 12, sw=1.7)]
    for x in range(int(w * 0.1), int(w * 0.9), max(40, int(w / 6))):
        s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1.2" opacity="0.5"/>' % (
            x + 20, 14, x + 20, seat_y - 6, shade(cloth, 0.7)))
    # one head cloth per seat and a low armrest between seats, so the bench reads as seats
    seats = max(2, int(round(w / 260)))
    sw_ = w / seats
    for i in range(seats):
        s.append(rect(i * sw_ + sw_ * 0.3, 10, sw_ * 0.4, h * 0.1, "#efe9dc", 3, sw=1.2))
    s.append(rect(0, seat_y, w, h * 0.14, shade(cloth, 1.12), 8, sw=1.6))
    for i in range(1, seats):
        s.append(rect(i * sw_ - 7, seat_y - h * 0.1, 14, h * 0.12, shade(cloth, 0.8), 4, sw=1.2))
    s.append(rect(10, seat_y + h * 0.14, w - 20, h - seat_y - h * 0.14, shade(pal["wood"], 0.55), 2, sw=1.4))
    return svg_doc(w, h, "".join(s)), [{"y": seat_y + 2, "x0": 16, "x1": w - 16, "gap": seat_y - 10}]


def overhead_rack(w, h, pal):
    """An overhead luggage rack: a shelf of metal bars on two wall brackets."""
    metal = pal.get("metal", "#a9adb0")
    s = []
    for x in (w * 0.08, w * 0.92 - 10):
        s.append('<path d="M%g 0 h10 v%g l-%g -%g z" fill="%s" stroke="%s" stroke-width="1.3"/>' % (
            x, h, 0, 0, shade(metal, 0.8), OUT))
    s.append(rect(0, 0, w, 8, metal, 3, sw=1.4))
    for y in (10, 17):
        s.append('<line x1="4" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="2.2"/>' % (y, w - 4, y, shade(metal, 0.7)))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 10, "x1": w - 10, "gap": 110}]


def folding_table(w, h, pal):
    """The small table folded down under the compartment window, on one hinged bracket."""
    wood = pal.get("table", shade(pal["wood"], 1.1))
    s = ['<path d="M%g 14 L%g %g L%g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
        w * 0.5, w * 0.5, h * 0.6, w * 0.5, h, OUT),
         '<path d="M%g 14 L%g %g L%g %g" fill="none" stroke="#a9adb0" stroke-width="3.6" stroke-linecap="round"/>' % (
        w * 0.5, w * 0.5, h * 0.6, w * 0.5, h)]
    s.append(rect(0, 0, w, 14, wood, 3, sw=1.5))
    return svg_doc(w, h, "".join(s)), [{"y": 2, "x0": 8, "x1": w - 8, "gap": 130}]


FURNITURE = {
    "counter": counter, "wall_shelf": wall_shelf, "table": table, "desk": desk, "bookcase": bookcase,
    "bed": bed, "cabinet": cabinet, "wardrobe": wardrobe, "fridge": fridge, "stove": stove, "chair": chair,
    "armchair": armchair, "workbench": workbench, "pegboard": pegboard, "crate": crate, "bench": bench,
    "bunk": bunk, "sea_chest": sea_chest, "fence": fence, "shed": shed, "lamp_post": lamp_post, "bin": bin_can,
    "rug": rug, "car": car_side, "shelf_unit": shelf_unit, "tree": tree, "balcony": balcony, "railing": railing,
    "awning": awning, "flower_box": flower_box, "hook_rail": hook_rail, "corkboard": corkboard,
}
FURNITURE.update({"luggage_rack": luggage_rack, "wall_mirror": wall_mirror, "compartment_bench": compartment_bench,
                  "overhead_rack": overhead_rack, "folding_table": folding_table})


# ---------------------------------------------------------------------------------------------
# Shop furniture: the till counter, shelving racks, the display window and the open chiller.

def till_counter(w, h, pal, till_x=None):
    """The shop counter: a wooden top over a panelled front, and the till standing on it at one
    end (drawn with the counter, so nobody is asked to find it). The piece's top TILL units are
    the till's height above the counter top; the top left free of the till carries items."""
    top = pal["wood"]
    body = pal.get("counter", pal["accent"])
    tx = till_x if till_x is not None else w - 130
    ch = h - TILL
    s = []
    # the till: a drawer base, a keyed body leaning back and a small display on a post
    s.append(rect(tx, 88, 110, 24, "#5b5f63", 3, sw=1.4))
    s.append('<path d="M%g 88 l10 -40 h70 l10 40 z" fill="#7b8086" stroke="%s" stroke-width="1.4"/>' % (tx + 10, OUT))
    for r in range(3):
        for c in range(5):
            s.append(rect(tx + 26 + c * 12 - r * 2, 56 + r * 10, 9, 6, "#e6e2d6", 1, sw=0.6))
    s.append(rect(tx + 70, 18, 8, 30, "#4a4e52", 1, sw=1))
    s.append(rect(tx + 52, 2, 44, 22, "#2f3a33", 3, sw=1.2))
    s.append(rect(tx + 56, 6, 36, 14, "#8fc79a", 2, sw=0.6, extra='opacity="0.85"'))
    b = []
    b.append(rect(0, 0, w, 14, top, 2))
    b.append(rect(4, 14, w - 8, ch - 22, body))
    n = max(2, round(w / 110))
    dw = (w - 8) / n
    for i in range(n):
        x = 4 + i * dw
        b.append(rect(x + 10, 26, dw - 20, ch - 52, shade(body, 1.08), 3, sw=1.2))
        b.append(rect(x + 18, 34, dw - 36, ch - 68, shade(body, 0.94), 2, sw=0.8))
    b.append(rect(4, ch - 8, w - 8, 8, shade(body, 0.6), sw=1))
    body_svg = '<g transform="translate(0 %g)">%s</g>' % (TILL, "".join(b))
    return svg_doc(w, h, body_svg + "".join(s)), [{"y": TILL + 2, "x0": 10, "x1": max(10, tx - 8), "gap": 140}]


TILL = 112


def shelf_rack(w, h, pal, shelves=4, color=None):
    """A shop's shelving rack against the wall: a back panel, uprights, shelves with price
    strips along their edges. Every shelf above the base carries items."""
    c = color or pal.get("rack", "#c9c4b8")
    back = shade(c, 0.78)
    s = [rect(0, 0, w, h, back, 2), rect(0, 0, 10, h, shade(c, 0.9), 1), rect(w - 10, 0, 10, h, shade(c, 0.9), 1)]
    # pegboard holes on the back panel read as metal shelving at a distance
    s.append("".join('<circle cx="%g" cy="%g" r="1.3" fill="%s" opacity="0.5"/>' % (x, y, shade(back, 0.6))
                     for y in range(14, int(h) - 10, 22) for x in range(22, int(w) - 14, 22)))
    surfaces = []
    step = (h - 16) / shelves
    for i in range(1, shelves + 1):
        y = 8 + i * step
        s.append(rect(4, y - 8, w - 8, 10, shade(c, 1.15), 1, sw=1.2))
        s.append(rect(8, y + 2, w - 16, 5, pal.get("strip", "#e8d9a0"), 0, sw=0.7))
        if i < shelves or h - y > 4:
            surfaces.append({"y": y - 7, "x0": 14, "x1": w - 14, "gap": step - 16})
    s.append(rect(0, h - 10, w, 10, shade(c, 0.6), 1, sw=1))
    return svg_doc(w, h, "".join(s)), surfaces


def display_window(w, h, pal):
    """The shop's front window in the side wall: the street outside, a frame and a deep sill
    where the display stands."""
    frame = pal.get("frame", "#e9e3d4")
    defs = grad("dwsky", "#c4dbe6", "#eef0e6")
    s = ['<rect x="8" y="8" width="%g" height="%g" fill="url(#dwsky)"/>' % (w - 16, h - 40)]
    for i in range(5):
        bw = (w - 16) / 5
        bh = (h - 40) * (0.35 + 0.4 * ((i * 37) % 10) / 10)
        s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (
            8 + i * bw, h - 32 - bh, bw - 3, bh, shade("#a3aeb5", 1 + 0.06 * (i % 3))))
    # the far kerb and a faint reflection across the glass
    s.append('<rect x="8" y="%g" width="%g" height="10" fill="#b9b3a6"/>' % (h - 44, w - 16))
    s.append('<path d="M%g 8 l%g %g h40 l%g %g z" fill="#ffffff" opacity="0.18"/>' % (
        w * 0.2, -w * 0.12, h - 40, w * 0.12, -(h - 40)))
    s.append('<rect x="4" y="4" width="%g" height="%g" fill="none" stroke="%s" stroke-width="9"/>' % (w - 8, h - 36, frame))
    s.append('<rect x="0" y="0" width="%g" height="%g" fill="none" stroke="%s" stroke-width="1.6"/>' % (w, h - 28, OUT))
    s.append('<line x1="%g" y1="8" x2="%g" y2="%g" stroke="%s" stroke-width="7"/>' % (w / 2, w / 2, h - 32, frame))
    s.append(rect(-6, h - 30, w + 12, 16, shade(pal["wood"], 1.05), 2))
    s.append(rect(0, h - 14, w, 14, shade(pal["wood"], 0.7), 1, sw=1.2))
    return svg_doc(w, h, "".join(s), defs), [{"y": h - 29, "x0": 10, "x1": w - 10, "gap": h - 60}]


def chiller(w, h, pal, decks=3):
    """An open refrigerated cabinet: a cool-lit interior, decks with a light strip above each,
    a grille at the foot. Every deck carries items."""
    body = pal.get("chiller", "#dfe3e4")
    inner = "#b9ccd3"
    s = [rect(0, 0, w, h, body, 6), rect(10, 34, w - 20, h - 80, inner, 2, sw=1.2)]
    s.append(rect(0, 0, w, 30, shade(body, 0.9), 6))
    s.append(rect(10, 10, w - 20, 10, "#9fb7c0", 2, sw=0.8))
    surfaces = []
    step = (h - 80) / decks
    for i in range(1, decks + 1):
        y = 34 + i * step
        s.append('<rect x="12" y="%g" width="%g" height="5" fill="#f4fbff" opacity="0.8"/>' % (y - step + 4, w - 24))
        s.append(rect(8, y - 6, w - 16, 9, shade(body, 1.1), 1, sw=1.2))
        surfaces.append({"y": y - 5, "x0": 16, "x1": w - 16, "gap": step - 14})
    s.append(rect(6, h - 40, w - 12, 28, shade(body, 0.7), 2, sw=1.2))
    for x in range(16, int(w) - 14, 9):
        s.append('<line x1="%d" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="2"/>' % (x, h - 36, x, h - 16, shade(body, 0.5)))
    return svg_doc(w, h, "".join(s)), surfaces


SHOP_FURNITURE = {"till_counter": till_counter, "shelf_rack": shelf_rack, "display_window": display_window,
                  "chiller": chiller}
# ---------------------------------------------------------------------------------------------
# Museum furniture: display cases, plinths, paintings on a picture rail, a rope barrier.

def display_case(w, h, pal, shelves=1):
    """A glass display case: a wooden base with a plinth foot, the glass box above it drawn as
    its back pane and edges, and glass shelves inside. The base top and each shelf carry items."""
    wood = pal["wood"]
    base_h = h * 0.42
    glass_top = 0
    s = ['<rect x="4" y="%g" width="%g" height="%g" fill="#cfe0e4" opacity="0.45" stroke="%s" stroke-width="1.4"/>' % (
        glass_top, w - 8, h - base_h, OUT)]
    s.append('<path d="M10 %g l%g %g" stroke="#ffffff" stroke-width="6" opacity="0.35"/>' % (glass_top + 14, w * 0.3, (h - base_h) * 0.6))
    surfaces = []
    for i in range(1, shelves + 1):
        y = glass_top + (h - base_h) * i / (shelves + 1)
        s.append(rect(6, y - 3, w - 12, 5, "#e8f2f4", 1, sw=1))
        surfaces.append({"y": y - 2, "x0": 14, "x1": w - 14, "gap": (h - base_h) / (shelves + 1) - 10})
    s.append(rect(0, h - base_h, w, 12, shade(wood, 1.12), 2))
    s.append(rect(6, h - base_h + 12, w - 12, base_h - 26, wood))
    s.append(rect(16, h - base_h + 24, w - 32, base_h - 50, shade(wood, 1.07), 2, sw=1.1))
    s.append(rect(0, h - 14, w, 14, shade(wood, 0.65), 1, sw=1.2))
    for x in (4, w - 8):
        s.append(rect(x, glass_top, 4, h - base_h, "#9aa5a8", 0, sw=0.8))
    surfaces.append({"y": h - base_h + 1, "x0": 12, "x1": w - 12, "gap": (h - base_h) / (shelves + 1) - 8})
    return svg_doc(w, h, "".join(s)), surfaces


def plinth(w, h, pal, color=None):
    """A white exhibition plinth: a column with a moulded cap and foot; its top carries one piece."""
    c = color or pal.get("plinth", "#ece8df")
    s = [rect(w * 0.08, 12, w * 0.84, h - 26, c, 1), rect(0, 0, w, 14, shade(c, 1.05), 2),
         rect(w * 0.04, h - 16, w * 0.92, 16, shade(c, 0.85), 1)]
    s.append('<rect x="%g" y="14" width="%g" height="%g" fill="%s" opacity="0.35"/>' % (w * 0.66, w * 0.26, h - 30, shade(c, 0.7)))
    return svg_doc(w, h, "".join(s)), [{"y": 1, "x0": 6, "x1": w - 6, "gap": 130}]


def _painting(x, y, w, h, rnd, frame):
    """One framed painting of our own: a landscape, a still life or a portrait in flat shapes."""
    kind = rnd.choice(["landscape", "sea", "portrait"])
    sky = rnd.choice(["#b9cbd2", "#d8c49a", "#c7b4a2"])
    s = [rect(x, y, w, h, shade(frame, 0.8), 1, sw=1.4), rect(x + 7, y + 7, w - 14, h - 14, sky, 0, sw=1)]
    ix, iy, iw, ih = x + 7, y + 7, w - 14, h - 14
    if kind == "landscape":
        s.append('<path d="M%g %g q%g -%g %g -%g t%g %g v%g h-%g z" fill="#7f9a6a"/>' % (
            ix, iy + ih * 0.7, iw * 0.3, ih * 0.3, iw * 0.55, ih * 0.12, iw * 0.45, ih * 0.1, ih * 0.2, iw))
        s.append('<circle cx="%g" cy="%g" r="%g" fill="#e8c46a"/>' % (ix + iw * 0.75, iy + ih * 0.25, min(iw, ih) * 0.09))
    elif kind == "sea":
        s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#4f7a94"/>' % (ix, iy + ih * 0.6, iw, ih * 0.4))
        s.append('<path d="M%g %g l%g -%g l%g %g z" fill="#f2ece0"/>' % (ix + iw * 0.4, iy + ih * 0.6, iw * 0.1, ih * 0.35, iw * 0.1, ih * 0.35))
    else:
        s.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#d9b595"/>' % (ix + iw / 2, iy + ih * 0.4, iw * 0.2, ih * 0.2))
        s.append('<path d="M%g %g q%g -%g %g 0 z" fill="#5a4a6a"/>' % (ix + iw * 0.15, iy + ih, iw * 0.35, ih * 0.5, iw * 0.7))
    s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="none" stroke="%s" stroke-width="5"/>' % (
        x + 2.5, y + 2.5, w - 5, h - 5, frame))
    return "".join(s)


def picture_rail(w, h, pal, paintings=3, seed=0):
    """A picture rail under the ceiling and framed paintings hanging from it on wires; the
    gilded frames are scenery. The wall between them is left for things on nails."""
    import random as _r
    rnd = _r.Random(seed)
    frame = pal.get("gilt", "#c8a552")
    s = [rect(0, 0, w, 8, shade(pal["wood"], 0.9), 1, sw=1.2)]
    slot = w / paintings
    for i in range(paintings):
        pw = slot * rnd.uniform(0.55, 0.7)
        ph = (h - 40) * rnd.uniform(0.7, 1.0)
        px = i * slot + (slot - pw) / 2
        py = 40
        s.append('<path d="M%g 6 L%g %g M%g 6 L%g %g" stroke="%s" stroke-width="1.2"/>' % (
            px + pw / 2, px + pw * 0.2, py, px + pw / 2, px + pw * 0.8, py, OUT))
        s.append(_painting(px, py, pw, ph, rnd, frame))
    return svg_doc(w, h, "".join(s)), []


def rope_barrier(w, h, pal, posts=3):
    """Brass stanchions with a red rope sagging between them, drawn in front of the exhibits."""
    s = []
    xs = [8 + i * (w - 16) / (posts - 1) for i in range(posts)]
    for a, b in zip(xs, xs[1:]):
        s.append('<path d="M%g 14 Q%g %g %g 14" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"/>'
                 '<path d="M%g 14 Q%g %g %g 14" fill="none" stroke="#a3262a" stroke-width="5" stroke-linecap="round"/>' % (
                     a, (a + b) / 2, h * 0.5, b, OUT, a, (a + b) / 2, h * 0.5, b))
    for x in xs:
        s.append(rect(x - 4, 8, 8, h - 22, "#c9a248", 2, sw=1.2))
        s.append('<circle cx="%g" cy="9" r="7" fill="#d9b35a" stroke="%s" stroke-width="1.2"/>' % (x, OUT))
        s.append('<ellipse cx="%g" cy="%g" rx="16" ry="6" fill="#b58f3c" stroke="%s" stroke-width="1.2"/>' % (x, h - 8, OUT))
    return svg_doc(w, h, "".join(s)), []


MUSEUM_FURNITURE = {"display_case": display_case, "plinth": plinth, "picture_rail": picture_rail,
                    "rope_barrier": rope_barrier}


FURNITURE.update(SHOP_FURNITURE)
FURNITURE.update(MUSEUM_FURNITURE)


def furniture(kind, w, h, pal, **kw):
    fn = FURNITURE[kind]
    if kind == "wall_shelf":
        return fn(w, pal, **kw)
    return fn(w, h, pal, **kw)


# ---------------------------------------------------------------------------------------------
# Crime-scene touches

def police_tape(length, text="警戒线 · 禁止越过", width=34):
    n = max(1, int(length // 250))
    parts = [rect(0, 0, length, width, "#f2c230", 0, sw=1.5)]
    for i in range(int(length // 22) + 1):
        parts.append('<path d="M%g 0 l10 0 l-10 %g l-10 0 z" fill="#1e1c1a" opacity="0.0"/>' % (i * 22, width))
    step = length / n
    for i in range(n):
        parts.append('<text x="%g" y="%g" font-family="WenQuanYi Micro Hei" font-size="%g" font-weight="bold" '
                     'fill="#1f1b16" text-anchor="middle">%s</text>' % (step * (i + 0.5), width * 0.72, width * 0.56, text))
    parts.append('<rect x="0" y="3" width="%g" height="2" fill="#1f1b16"/><rect x="0" y="%g" width="%g" height="2" fill="#1f1b16"/>' % (
        length, width - 5, length))
    return svg_doc(length, width, "".join(parts))


def evidence_marker(num, w=34, h=30):
    body = ('<path d="M3 %g L9 3 H%g L%g %g Z" fill="#f2c230" stroke="%s" stroke-width="1.6"/>'
            '<text x="%g" y="%g" font-family="WenQuanYi Micro Hei" font-size="15" font-weight="bold" fill="#1f1b16" '
            'text-anchor="middle">%d</text>') % (h - 2, w - 9, w - 3, h - 2, OUT, w / 2, h - 8, num)
    return svg_doc(w, h, body)


def evidence_bag(label="证物", w=60, h=70):
    body = (rect(2, 2, w - 4, h - 4, "#dfe6e4", 3, extra='opacity="0.9"') +
            rect(2, 2, w - 4, 10, "#c0504d", 2, sw=1) +
            rect(8, 18, w - 16, 24, "#ffffff", 1, sw=1) +
            '<text x="%g" y="36" font-family="WenQuanYi Micro Hei" font-size="14" fill="#1f1b16" text-anchor="middle">%s</text>' % (w / 2, label))
    return svg_doc(w, h, body)


def sign(text, w, h, fill="#f6f1e3", color="#1f1b16", size=18):
    body = rect(1, 1, w - 2, h - 2, fill, 4, sw=1.8) + (
        '<text x="%g" y="%g" font-family="WenQuanYi Micro Hei" font-size="%g" fill="%s" text-anchor="middle">%s</text>' % (
            w / 2, h / 2 + size * 0.36, size, color, text))
    return svg_doc(w, h, body)


def chalk_outline(x, y, s=1.0, angle=0):
    """A chalk body outline, as a group to put into the floor of a background."""
    d = ("M0 -60 c14 0 20 12 18 24 c-2 8 -6 12 -10 14 l34 6 c10 2 12 14 2 16 l-30 -2 l4 40 l22 42 "
         "c4 10 -6 16 -12 8 l-24 -38 l-10 0 l-16 40 c-4 10 -16 6 -12 -4 l14 -44 l2 -42 l-28 10 "
         "c-10 4 -14 -8 -6 -12 l30 -16 c-6 -4 -10 -10 -10 -18 c0 -14 8 -24 22 -24 z")
    return ('<g transform="translate(%g %g) rotate(%g) scale(%g)"><path d="%s" fill="none" stroke="#f4f1ea" '
            'stroke-width="3.2" stroke-linejoin="round" opacity="0.85"/></g>') % (x, y, angle, s, d)

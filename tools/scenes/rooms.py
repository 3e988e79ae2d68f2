"""Scene backgrounds drawn as SVG: walls, floors, windows, doors, outdoor views.

A background covers the whole picture (1024 x 768 layout units; the bundle doubles them into 2048 x 1536 world units). It carries only what nothing
can stand in front of or behind in a way that matters: walls, floor, window views, the chalk
outline. Furniture is drawn as separate pieces so items can sit behind a table leg.
"""
import random

from shapes import OUT, _hex, chalk_outline, grad, rect, shade, svg_doc

W, H = 1024, 768


def _wall_pattern(kind, pal, horizon, rnd):
    c = pal["wall"]
    d = shade(c, 0.86)
    s = []
    if kind == "diamonds":
        for y in range(30, int(horizon), 46):
            for x in range(((y // 46) % 2) * 23, W, 46):
                s.append('<path d="M%d %d l5 7 l-5 7 l-5 -7 z" fill="%s" opacity="0.6"/>' % (x, y, d))
    elif kind == "stripes":
        for x in range(0, W, 36):
            s.append('<rect x="%d" y="0" width="14" height="%g" fill="%s" opacity="0.35"/>' % (x, horizon, d))
    elif kind == "bricks":
        for r, y in enumerate(range(0, int(horizon), 24)):
            off = 0 if r % 2 == 0 else 28
            for x in range(-off, W, 56):
                f = shade(c, rnd.uniform(0.86, 1.04))
                s.append('<rect x="%d" y="%d" width="54" height="22" fill="%s" stroke="%s" stroke-width="0.8" opacity="0.9"/>' % (
                    x, y, f, shade(c, 0.62)))
    elif kind == "planks":
        x = 0
        while x < W:
            pw = rnd.randint(40, 60)
            s.append('<rect x="%d" y="0" width="%d" height="%g" fill="%s" stroke="%s" stroke-width="1"/>' % (
                x, pw, horizon, shade(c, rnd.uniform(0.9, 1.05)), shade(c, 0.6)))
            x += pw
    elif kind == "panels":
        s.append('<rect x="0" y="%g" width="%d" height="%g" fill="%s"/>' % (horizon * 0.58, W, horizon * 0.42, shade(c, 0.9)))
        s.append('<rect x="0" y="%g" width="%d" height="6" fill="%s" stroke="%s" stroke-width="1"/>' % (
            horizon * 0.58 - 3, W, shade(pal["wood"], 1.0), OUT))
        for x in range(20, W - 60, 128):
            s.append('<rect x="%d" y="%g" width="108" height="%g" fill="none" stroke="%s" stroke-width="1.5" opacity="0.5"/>' % (
                x, horizon * 0.62, horizon * 0.32, shade(c, 0.7)))
    elif kind == "tiles":
        for y in range(0, int(horizon), 32):
            for x in range(0, W, 32):
                s.append('<rect x="%d" y="%d" width="31" height="31" fill="%s" opacity="0.35"/>' % (
                    x, y, shade(c, 1.1 if (x // 32 + y // 32) % 2 else 0.95)))
    return "".join(s)


def _floor(kind, pal, horizon, rnd):
    c = pal["floor"]
    s = ['<rect x="0" y="%g" width="%d" height="%g" fill="%s"/>' % (horizon, W, H - horizon, _hex(c))]
    if kind == "planks":
        y = horizon
        h = 16
        row = 0
        while y < H:
            off = rnd.randint(0, 200)
            for x in range(-off, W, 220):
                s.append('<rect x="%d" y="%g" width="220" height="%g" fill="%s" stroke="%s" stroke-width="1.1"/>' % (
                    x, y, h, shade(c, rnd.uniform(0.88, 1.06)), shade(c, 0.6)))
            y += h
            h *= 1.12
            row += 1
    elif kind == "tiles":
        y = horizon
        h = 22
        while y < H:
            n = 14
            for i in range(n + 1):
                x0 = (i - 0.5) * W / n
                fill = shade(c, 1.12) if (i + int((y - horizon) / 10)) % 2 else shade(c, 0.9)
                s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" stroke="%s" stroke-width="0.8"/>' % (
                    x0, y, W / n, h, fill, shade(c, 0.6)))
            y += h
            h *= 1.15
    elif kind == "concrete":
        for _ in range(90):
            x, y = rnd.uniform(0, W), rnd.uniform(horizon, H)
            s.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" opacity="0.25"/>' % (
                x, y, rnd.uniform(8, 40), rnd.uniform(3, 12), shade(c, rnd.choice([0.8, 1.15]))))
        for y in (horizon + 90, horizon + 200):
            s.append('<line x1="0" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="1.4" opacity="0.5"/>' % (y, W, y, shade(c, 0.6)))
        s.append('<path d="M%g %g q60 -10 140 10 q40 20 100 4 q30 -6 40 12 q-40 26 -120 14 q-90 -10 -160 -40 z" '
                 'fill="%s" opacity="0.35"/>' % (W * 0.35, H - 120, shade(c, 0.55)))
    elif kind == "grass":
        s[0] = '<rect x="0" y="%g" width="%d" height="%g" fill="url(#grass)"/>' % (horizon, W, H - horizon)
        for _ in range(260):
            x, y = rnd.uniform(0, W), rnd.uniform(horizon + 5, H)
            h = 4 + (y - horizon) / 30
            s.append('<path d="M%g %g l-2 -%g M%g %g l2 -%g" stroke="%s" stroke-width="1.3" opacity="0.5"/>' % (
                x, y, h, x + 3, y, h * 0.8, shade(c, rnd.choice([0.7, 1.25]))))
    elif kind == "street":
        kerb = horizon + 120
        s[0] = '<rect x="0" y="%g" width="%d" height="%g" fill="%s"/>' % (horizon, W, kerb - horizon, _hex(pal["floor"]))
        for x in range(0, W, 64):
            s.append('<line x1="%d" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="1.2" opacity="0.6"/>' % (
                x, horizon, x - 20, kerb, shade(pal["floor"], 0.7)))
        for y in (horizon + 40, horizon + 84):
            s.append('<line x1="0" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="1.2" opacity="0.6"/>' % (y, W, y, shade(pal["floor"], 0.7)))
        s.append(rect(-4, kerb, W + 8, 14, "#bdb8ad", 0, sw=1.4))
        s.append('<rect x="0" y="%g" width="%d" height="%g" fill="%s"/>' % (kerb + 14, W, H - kerb - 14, _hex(pal["road"])))
        for x in range(20, W, 150):
            s.append('<rect x="%d" y="%g" width="80" height="8" fill="#e8e2d0" opacity="0.8"/>' % (x, kerb + 110))
    return "".join(s)


def _window(win, pal):
    x, y, w, h = win["x"], win["y"], win["w"], win["h"]
    view = win.get("view", "garden")
    gid = "sky%d" % int(x)
    defs = grad(gid, "#bcd9e8", "#f1efe2")
    s = ['<rect x="%g" y="%g" width="%g" height="%g" fill="url(#%s)"/>' % (x, y, w, h, gid)]
    if view in ("garden", "hills"):
        s.append('<path d="M%g %g q%g -%g %g -%g t%g 10 v%g h-%g z" fill="#a9c29a"/>' % (
            x, y + h * 0.72, w * 0.3, h * 0.25, w * 0.5, h * 0.1, w * 0.5, h * 0.4, w))
        s.append('<circle cx="%g" cy="%g" r="%g" fill="#8fae85"/><rect x="%g" y="%g" width="5" height="%g" fill="#7a6a55"/>' % (
            x + w * 0.65, y + h * 0.5, w * 0.12, x + w * 0.65 - 2.5, y + h * 0.55, h * 0.2))
    elif view == "city":
        for i in range(6):
            bw = w / 6
            bh = h * (0.3 + 0.45 * ((i * 37) % 10) / 10)
            s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x + i * bw, y + h - bh, bw - 2, bh, shade("#9aa7b0", 1 + 0.05 * (i % 3))))
    elif view == "sea":
        s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#6f97ae"/>' % (x, y + h * 0.55, w, h * 0.45))
        s.append('<path d="M%g %g h%g" stroke="#dfeaf0" stroke-width="2" opacity="0.7"/>' % (x + w * 0.2, y + h * 0.7, w * 0.3))
    elif view == "landscape":
        s.append(_passing_landscape(x, y, w, h))
    frame = pal.get("frame", "#f2ede2")
    s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="none" stroke="%s" stroke-width="12"/>' % (x, y, w, h, frame))
    s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="none" stroke="%s" stroke-width="1.6"/>' % (x - 6, y - 6, w + 12, h + 12, OUT))
    s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="8"/>' % (x + w / 2, y, x + w / 2, y + h, frame))
    s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="8"/>' % (x, y + h * 0.45, x + w, y + h * 0.45, frame))
    s.append(rect(x - 16, y + h + 4, w + 32, 12, shade(frame, 0.92), 2))
    if win.get("curtains"):
        cc = pal.get("curtain", "#b5594a")
        s.append(rect(x - 40, y - 22, w + 80, 6, "#8a6b4a", 3, sw=1))
        for cx in (x - 34, x + w - 6):
            s.append('<path d="M%g %g h40 q-8 %g 4 %g h-44 q-6 -%g 0 -%g z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (
                cx, y - 18, h * 0.6, h + 30, h * 0.5, h + 12 - h * 0.1, cc, OUT))
            for k in range(1, 4):
                s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1.2" opacity="0.5"/>' % (
                    cx + k * 10, y - 14, cx + k * 10 + 2, y + h + 4, shade(cc, 0.7)))
    return defs, "".join(s)


def _passing_landscape(x, y, w, h):
    """The country a train window runs past: far hills, fields, a row of poles and speed streaks
    across the near ground, so the picture reads as moving."""
    s = ['<path d="M%g %g q%g -%g %g -%g t%g %g v%g h-%g z" fill="#a3b8a0"/>' % (
        x, y + h * 0.55, w * 0.25, h * 0.18, w * 0.5, h * 0.05, w * 0.5, h * 0.02, h * 0.45, w)]
    s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#b9c48c"/>' % (x, y + h * 0.62, w, h * 0.16))
    s.append('<rect x="%g" y="%g" width="%g" height="%g" fill="#8da66f"/>' % (x, y + h * 0.78, w, h * 0.22))
    for i in range(4):
        px = x + w * (0.12 + i * 0.26)
        s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#6d5f50" stroke-width="3"/>' % (px, y + h * 0.4, px, y + h * 0.8))
    s.append('<path d="M%g %g L%g %g" stroke="#4f4a44" stroke-width="1" opacity="0.7"/>' % (x, y + h * 0.44, x + w, y + h * 0.43))
    for i in range(7):
        sy = y + h * (0.8 + 0.028 * i)
        sx = x + w * ((i * 0.37) % 0.6)
        s.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#eef2df" stroke-width="1.6" opacity="0.55"/>' % (
            sx, sy, sx + w * 0.35, sy))
    return "".join(s)


def _door(d, pal, horizon):
    x, w = d["x"], d.get("w", 150)
    h = d.get("h", 330)
    y = horizon - h
    c = pal.get("door", shade(pal["wood"], 1.05))
    s = [rect(x - 10, y - 10, w + 20, h + 10, pal.get("frame", "#f2ede2"), 1, sw=1.6), rect(x, y, w, h, c, 1, sw=1.6)]
    s.append(rect(x + 16, y + 18, w - 32, h * 0.38, shade(c, 1.07), 2, sw=1.2))
    s.append(rect(x + 16, y + h * 0.5, w - 32, h * 0.44, shade(c, 1.07), 2, sw=1.2))
    s.append('<circle cx="%g" cy="%g" r="6" fill="#c9a45a" stroke="%s" stroke-width="1.2"/>' % (x + w - 22, y + h * 0.47, OUT))
    return "".join(s)


def _porthole(p, pal):
    x, y, r = p["x"], p["y"], p.get("r", 50)
    return ('<circle cx="%g" cy="%g" r="%g" fill="#b8943e" stroke="%s" stroke-width="2"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="url(#sea)" stroke="%s" stroke-width="1.6"/>'
            '<path d="M%g %g q%g -8 %g 0" stroke="#e6eef2" stroke-width="2" fill="none" opacity="0.7"/>'
            % (x, y, r + 10, OUT, x, y, r, OUT, x - r * 0.6, y + r * 0.3, r * 0.6, r * 1.2)) + "".join(
        '<circle cx="%g" cy="%g" r="2.5" fill="#7a6024"/>' % (x + (r + 5) * c, y + (r + 5) * s)
        for c, s in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7), (-0.7, -0.7)))


def _outdoor_back(room, pal, horizon, rnd):
    s = ['<rect x="0" y="0" width="%d" height="%g" fill="url(#skyout)"/>' % (W, horizon + 2)]
    for _ in range(5):
        cx, cy = rnd.uniform(40, W - 40), rnd.uniform(30, horizon * 0.4)
        s.append('<g opacity="0.85" fill="#fbfaf5">' + "".join(
            '<circle cx="%g" cy="%g" r="%g"/>' % (cx + dx, cy + dy, r)
            for dx, dy, r in ((0, 0, 22), (24, 6, 18), (-24, 6, 16), (10, -10, 16))) + '</g>')
    if room.get("backdrop") == "hills":
        s.append('<path d="M0 %g q200 -90 420 -30 t600 -40 v%g h-1024 z" fill="#a7bf98"/>' % (horizon - 40, 80))
        s.append('<path d="M0 %g q260 -50 520 -10 t504 -20 v%g h-1024 z" fill="#8fae85"/>' % (horizon - 10, 60))
        for i in range(7):
            x = 60 + i * 150 + rnd.uniform(-30, 30)
            r = rnd.uniform(26, 44)
            y = horizon - 30 - rnd.uniform(0, 30)
            s.append('<rect x="%g" y="%g" width="8" height="%g" fill="#6d5a45"/><circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="1.2"/>' % (
                x - 4, y, 40, x, y, r, shade("#6f9464", rnd.uniform(0.9, 1.1)), OUT))
    elif room.get("backdrop") == "city":
        x = -10
        i = 0
        signs = room.get("shop_signs", [])
        while x < W:
            bw = rnd.uniform(150, 230)
            bh = rnd.uniform(horizon * 0.6, horizon * 0.95)
            col = shade(rnd.choice(pal.get("facades", ["#c9b79c", "#b9a48c", "#a9b3b0", "#d0c2a8"])), 1.0)
            s.append(rect(x, horizon - bh, bw, bh, col, 0, sw=1.8))
            s.append(rect(x - 4, horizon - bh - 10, bw + 8, 12, shade(col, 0.8), 1, sw=1.4))
            for wy in range(int(horizon - bh + 30), int(horizon - 150), 70):
                for wx in range(int(x + 20), int(x + bw - 40), 52):
                    s.append(rect(wx, wy, 30, 42, "#9fb7c4", 1, sw=1.3))
                    s.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="1"/>' % (wx + 15, wy, wx + 15, wy + 42, OUT))
            # Shop front at street level.
            s.append(rect(x + 14, horizon - 130, bw - 28, 120, shade(col, 0.75), 2, sw=1.6))
            s.append(rect(x + 24, horizon - 100, bw - 48, 80, "#b8ccd3", 2, sw=1.4))
            if i < len(signs):
                s.append(rect(x + 20, horizon - 150, bw - 40, 26, "#3f5a4f", 3, sw=1.4))
                s.append('<text x="%g" y="%g" font-family="WenQuanYi Micro Hei" font-size="17" fill="#f3ead2" text-anchor="middle">%s</text>' % (
                    x + bw / 2, horizon - 131, signs[i]))
            x += bw + 4
            i += 1
    return "".join(s)


def background(recipe):
    pal = recipe["palette"]
    room = recipe["room"]
    rnd = random.Random(recipe.get("seed", 1) * 7919)
    horizon = room["horizon"]
    defs = [grad("floorshade", "#000000", "#000000"),
            '<linearGradient id="wallshade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0.18"/>'
            '<stop offset="0.25" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.06"/></linearGradient>',
            '<linearGradient id="floordark" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0.28"/>'
            '<stop offset="0.35" stop-color="#000" stop-opacity="0.05"/><stop offset="1" stop-color="#000" stop-opacity="0.12"/></linearGradient>',
            grad("skyout", "#a9cde0", "#eef0e4"), grad("sea", "#7fa6bb", "#4d7890"),
            grad("grass", shade(pal["floor"], 1.05), shade(pal["floor"], 0.85))]
    s = []
    outdoor = room.get("kind") == "outdoor"
    if outdoor:
        s.append(_outdoor_back(room, pal, horizon, rnd))
    else:
        s.append('<rect x="0" y="0" width="%d" height="%g" fill="%s"/>' % (W, horizon, _hex(pal["wall"])))
        s.append(_wall_pattern(room.get("wallpaper", "plain"), pal, horizon, rnd))
        for win in room.get("windows", []):
            d, body = _window(win, pal)
            defs.append(d)
            s.append(body)
        for p in room.get("portholes", []):
            s.append(_porthole(p, pal))
        if "door" in room:
            s.append(_door(room["door"], pal, horizon))
        s.append('<rect x="0" y="0" width="%d" height="%g" fill="url(#wallshade)"/>' % (W, horizon))
        s.append(rect(-4, 0, W + 8, 16, shade(pal["wall"], 1.12), 0, sw=1.4))
        for beam in room.get("beams", []):
            s.append(rect(beam - 14, 0, 28, horizon, shade(pal["wood"], 0.8), 0, sw=1.6))
    s.append(_floor(room.get("floor", "planks"), pal, horizon, rnd))
    if not outdoor:
        s.append('<rect x="0" y="%g" width="%d" height="%g" fill="url(#floordark)"/>' % (horizon, W, H - horizon))
        s.append(rect(-4, horizon - 16, W + 8, 18, pal.get("skirt", shade(pal["wall"], 1.2)), 0, sw=1.5))
    for path in room.get("paths", []):
        s.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.5"/>' % (path, shade(pal.get("path", "#cbb99a"), 1.0), OUT))
    for c in room.get("chalk", []):
        s.append(chalk_outline(c["x"], c["y"], c.get("s", 1.0), c.get("a", 0)))
    for st in room.get("stains", []):
        s.append('<path d="M%g %g q18 -10 34 0 q16 4 10 14 q-14 14 -38 6 q-18 -8 -6 -20 z" fill="%s" opacity="0.55" transform="scale(%g)"/>' % (
            st["x"] / st.get("s", 1), st["y"] / st.get("s", 1), st.get("color", "#6e2620"), st.get("s", 1)))
    return svg_doc(W, H, "".join(s), "".join(defs))

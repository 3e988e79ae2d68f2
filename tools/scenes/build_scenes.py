#!/usr/bin/python3
"""Builds the crime-scene bundles from the recipes in content/scenes.

    build_scenes.py --out DATA/bundles/crimescenes --cache build/content-cache [--jobs N] [scene ...]
    build_scenes.py --contents content/data/crimescenes_contents.json   (writes the level contents only)

For each scene: draw the room, render and normalise every piece, place the hidden items with a
depth-aware placer (heaped on surfaces, never more than 40% covered, never touching another
item of the same level), trace their hit polygons, grade the whole picture with one light and
colour treatment, and write one bundle file. Output is deterministic: the same recipes give
byte-identical bundles.
"""
import argparse
import csv
import io
import json
import math
import multiprocessing
import os
import random
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import masks  # noqa: E402
import rooms  # noqa: E402
import rules  # noqa: E402
import shapes  # noqa: E402
import sprite  # noqa: E402
from bundlefile import write_bundle  # noqa: E402
from raster import render_clipart, render_svg_bytes, rsvg_version  # noqa: E402

PPU = 2
SCENE_W, SCENE_H = 1024, 768
PX_W, PX_H = SCENE_W * PPU, SCENE_H * PPU
MAX_COVER = 0.40          # the game allows half; the placer keeps a margin
LAYOUT_SUFFIX = ".layout.json"   # how each piece was drawn (mirrored, turned, its size), for the validator
CLIPART_DIR = os.environ.get("SEEKWELL_CLIPART_DIR", "/usr/share/openclipart/svg")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content", "scenes")


class BuildError(Exception):
    pass


def load_items(path=os.path.join(CONTENT, "items.tsv")):
    items = {}
    with open(path, encoding="utf-8") as f:
        rows = [r for r in csv.reader(f, delimiter="\t") if r and not r[0].startswith("#")]
    head = rows[0]
    for r in rows[1:]:
        d = dict(zip(head, r))
        d["cm"] = float(d["cm"])
        items[d["name"]] = d
    return items


def load_recipe(name):
    with open(os.path.join(CONTENT, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def scene_names():
    return sorted(n[:-5] for n in os.listdir(CONTENT) if n.endswith(".json"))


def pair_key(d, l):
    return "%d_%d" % (d, l)


def parse_key(k):
    d, l = k.split("_")
    return int(d), int(l)


def contents_of(recipe):
    pairs = sorted(parse_key(k) for k in recipe["pairs"])
    sil = sorted(parse_key(k) for k in recipe.get("silhouette", {}))
    return {"pairs": [list(p) for p in pairs], "silhouettePairs": [list(p) for p in sil]}


def size_units(cm):
    """Picture size of an item's long side from its real size. Compressed (square root) so that
    small things stay findable, but ordered: a cup is never larger than a chair."""
    return max(42.0, min(132.0, 15.5 * math.sqrt(cm)))


DEFAULT_SCALE = 1.6       # layout units per centimetre at the front of a room


def scale_of(recipe):
    return float(recipe.get("scale", DEFAULT_SCALE))


def item_units(entry, scale, override=None, elong=1.0):
    """Long side of an item at a surface of `scale`: the compressed size, kept inside the item's
    size class there; None when the class leaves no size a finger can find (an ant, a coin far
    back)."""
    lo, hi = rules.size_band(entry["cm"], scale, elong)
    want = override if override is not None else size_units(entry["cm"])
    units = min(hi, max(lo, want))
    if units < 40.0:
        return None
    return units


def standing_furniture(recipe):
    """Furniture standing on the floor, as the floor-contact rule sees it."""
    horizon = recipe["room"]["horizon"]
    out = []
    for f in recipe.get("furniture", []):
        hh = f.get("h", 0)
        if not hh:
            continue
        depth = f.get("depth", f["y"] + hh)
        standing = f.get("standing", f["kind"] not in ("rug",) and depth >= horizon and f["y"] + hh > horizon + 10)
        out.append({"x": f["x"], "y": f["y"], "w": f["w"], "h": hh, "standing": standing})
    return out


def supports_of(recipe):
    """Every support of a recipe (furniture surfaces, hooks, wall and floor areas) with the floor
    frames of its standing furniture, in layout units."""
    placed = []
    pal = recipe["palette"]
    for f in recipe.get("furniture", []):
        svg, surfaces = shapes.furniture(f["kind"], f["w"], f.get("h", 0), pal, **f.get("opts", {}))
        hh = f.get("h", 0) or _view_h(svg)
        placed.append((f, f["x"], f["y"], f.get("depth", f["y"] + hh), surfaces))
    return _surfaces(recipe, placed), rules.floor_frames(standing_furniture(recipe))


# ---------------------------------------------------------------------------------------------
# Light and colour grade, applied to every piece at its final place so the picture reads as one.

# Each theme has its own grade (a warm kitchen, a cool office, an amber library): one tint, one
# black lift, one saturation and one vignette for every piece of that scene.
DEFAULT_GRADE = {"tint": [1.03, 1.0, 0.93], "lift": 0.04, "saturation": 0.9, "vignette": 0.30}


def grade_of(recipe):
    g = dict(DEFAULT_GRADE)
    g.update(recipe.get("grade", {}))
    return g


def main_light(recipe):
    """Picture pixel of the scene's main light (its first glow: the window, the lamp), or None."""
    glows = recipe.get("light", {}).get("glows", [])
    if "sun" in recipe.get("light", {}):
        x, y = recipe["light"]["sun"]
        return x * PPU, y * PPU
    return (glows[0][0] * PPU, glows[0][1] * PPU) if glows else None


def surface_colour(surf_pic, p):
    """Mean colour of what lies right under a piece's foot in the picture of the room (background
    and furniture): the surface it stands on."""
    a = np.asarray(surf_pic)
    m = sprite.opaque_mask(p.img)
    rows = np.nonzero(m.any(axis=1))[0]
    if not rows.size:
        return (128, 128, 128)
    yb = p.y + int(rows[-1]) + 2
    y0, y1 = max(0, yb), min(PX_H, yb + 6 * PPU)
    x0, x1 = max(0, p.x), min(PX_W, p.x + p.w)
    if y1 <= y0 or x1 <= x0:
        return (128, 128, 128)
    return tuple(float(v) for v in a[y0:y1, x0:x1, :3].reshape(-1, 3).mean(axis=0))


def light_map(recipe):
    g = grade_of(recipe)
    yy, xx = np.mgrid[0:PX_H, 0:PX_W].astype(np.float32)
    nx = (xx / PX_W - 0.5) * 2
    ny = (yy / PX_H - 0.5) * 2
    r2 = nx * nx * 0.8 + ny * ny
    lm = 1.0 - g["vignette"] * np.clip(r2 / 1.8, 0, 1) ** 1.4
    for src in recipe.get("light", {}).get("glows", []):
        gx, gy, gr = src[0] * PPU, src[1] * PPU, src[2] * PPU
        lm += 0.10 * np.exp(-((xx - gx) ** 2 + (yy - gy) ** 2) / (2 * gr * gr))
    return lm


class Grade:
    """The scene's light map and colour grade, applied to every piece at its final place so the
    picture reads as one illustration."""

    def __init__(self, recipe):
        g = grade_of(recipe)
        self.lm = light_map(recipe)
        self.tint = np.array(g["tint"], dtype=np.float32)
        self.lift = float(g["lift"])
        self.sat = float(g["saturation"])

    def __call__(self, img, x, y):
        a = np.asarray(img, dtype=np.float32) / 255.0
        h, w = a.shape[:2]
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(PX_W, x + w), min(PX_H, y + h)
        light = np.ones((h, w), dtype=np.float32)
        if x1 > x0 and y1 > y0:
            light[y0 - y:y1 - y, x0 - x:x1 - x] = self.lm[y0:y1, x0:x1]
        rgb = a[..., :3]
        rgb = self.lift + rgb * (1 - 1.5 * self.lift)   # lifted blacks, a softer print look
        rgb = rgb * self.tint * light[..., None]
        grey = rgb.mean(axis=2, keepdims=True)
        rgb = grey + (rgb - grey) * self.sat
        out = np.concatenate([np.clip(rgb, 0, 1), a[..., 3:]], axis=2)
        return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


# ---------------------------------------------------------------------------------------------

class Piece:
    """One drawn thing in the picture: an image at a pixel position with a drawing depth."""

    def __init__(self, kind, name, img, x, y, depth, seq):
        self.kind, self.name, self.img = kind, name, img
        self.x, self.y = int(x), int(y)
        self.depth, self.seq = depth, seq
        self.mask = sprite.opaque_mask(img)
        self.area = max(1, int(self.mask.sum()))
        self.covered = np.zeros_like(self.mask)
        self.group = None
        self.item = None
        self.poly = None
        self.polymask = None
        self.shadow = None
        self.surface_kind = None
        self.surface_name = None

    @property
    def w(self):
        return self.img.size[0]

    @property
    def h(self):
        return self.img.size[1]

    def key(self):
        return (self.depth, self.seq)

    def overlap(self, other, mine, theirs):
        """Intersection of my mask `mine` and other's mask `theirs` (both in their own frames):
        returns (slice of mine, boolean array) or None."""
        x0, y0 = max(self.x, other.x), max(self.y, other.y)
        x1, y1 = min(self.x + self.w, other.x + other.w), min(self.y + self.h, other.y + other.h)
        if x1 <= x0 or y1 <= y0:
            return None
        a = mine[y0 - self.y:y1 - self.y, x0 - self.x:x1 - self.x]
        b = theirs[y0 - other.y:y1 - other.y, x0 - other.x:x1 - other.x]
        return (slice(y0 - self.y, y1 - self.y), slice(x0 - self.x, x1 - self.x)), a & b


def shares_level(p, q):
    """True when two wanted items are searched for in at least one common level."""
    return bool(p.group and q.group and set(p.group) & set(q.group))


def item_node_name(item, groups):
    """The object name of a wanted item: its name followed by the pattern of each of its levels
    (the game takes an object into a level when its name carries that level's pattern)."""
    return item + "".join("_silhouette_%d_%d" % (d, l) if gk == "silhouette" else "_item01_diff%d_layout_%d" % (d, l)
                          for gk, d, l in groups)


class Placer:
    def __init__(self, rnd):
        self.rnd = rnd
        self.pieces = []
        self.seq = 0

    def next_seq(self):
        self.seq += 1
        return self.seq

    def add(self, p):
        """Adds a piece and updates the covered area of everything drawn below it."""
        for q in self.pieces:
            if q.key() < p.key() and q.kind == "item":
                ov = q.overlap(p, q.mask, p.mask)
                if ov is not None:
                    sl, inter = ov
                    q.covered[sl] |= inter
            elif q.key() > p.key() and p.kind == "item":
                ov = p.overlap(q, p.mask, q.mask)
                if ov is not None:
                    sl, inter = ov
                    p.covered[sl] |= inter
        self.pieces.append(p)

    def fits(self, p):
        """Checks the fairness rules for a candidate item; returns a heap score or None."""
        margin = 6 * PPU
        if p.x < margin or p.y < margin or p.x + p.w > PX_W - margin or p.y + p.h > PX_H - margin:
            return None
        if under_buttons(p) > MAX_UNDER_BUTTON:
            return None
        covered = np.zeros_like(p.mask)
        touching = 0
        for q in self.pieces:
            ov = p.overlap(q, p.mask, q.mask)
            if ov is None:
                    continue
            sl, inter = ov
            n = int(inter.sum())
            if q.kind == "item" and shares_level(p, q):
                po = p.overlap(q, p.polymask, q.polymask)
                if po is not None and po[1].any():
                    return None
            if q.key() > p.key():
                covered[sl] |= inter
            elif q.kind == "item" and n:
                # p would be drawn above q: q must stay visible.
                c = q.covered.copy()
                sl2 = q.overlap(p, q.mask, p.mask)
                c[sl2[0]] |= sl2[1]
                if c.sum() > MAX_COVER * q.area:
                    return None
            if q.kind in ("item", "clutter"):
                touching += n
        if covered.sum() > MAX_COVER * p.area:
            return None
        # Some overlap with neighbours (a heap, not a row) but no pile-up in one spot: the
        # number of pieces already close by costs a little.
        return -abs(touching / p.area - 0.12) - self.crowding(p) + self.rnd.random() * 0.08

    def crowding(self, p):
        """What a spot costs for the pieces already close by. On open floor the cost is higher and
        reaches further, so loose things spread over the whole floor instead of piling up in its
        middle; on furniture a little heaping is what makes a surface look used."""
        cx, cy = p.x + p.w / 2, p.y + p.h / 2
        on_floor = p.surface_kind == "floor"
        radius = (110 if on_floor else 75) * PPU
        near = sum(1 for q in self.pieces if q.kind in ("item", "clutter") and
                   (q.x + q.w / 2 - cx) ** 2 + (q.y + q.h / 2 - cy) ** 2 < radius ** 2)
        return (0.10 if on_floor else 0.05) * near


def _png(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG", compress_level=6)
    return buf.getvalue()


def _item_image(entry, cache, long_units, rot, flip, pal):
    src = entry["source"]
    long_px = long_units * PPU
    if src.startswith("oc:"):
        raw = render_clipart(os.path.join(CLIPART_DIR, src[3:]), long_px * 1.5, cache)
    elif src.startswith("own:"):
        with open(os.path.join(CONTENT, "svg", src[4:]), "rb") as f:
            raw = sprite.trim(render_svg_bytes(f.read(), (int(long_px * 1.5), int(long_px * 1.5)), cache))
    else:
        raise BuildError("item %s: unknown source %r" % (entry["name"], src))
    return sprite.normalise(raw, long_px, rotation=rot, flip=flip, palette_tint=pal["tint"], outline=pal["outline"],
                            min_short_px=22 * PPU)


# Corners where the level screen keeps its buttons (hint bottom right, pause top left), in layout
# units (x0, y0, x1, y1): a wanted item keeps most of its hit area out of them. A small margin over
# the validator's limit keeps the builder on the safe side.
BUTTON_CORNERS = ((896, 646, 1024, 768), (0, 0, 96, 90))
MAX_UNDER_BUTTON = 0.3


def under_buttons(p):
    """Share of a candidate's hit area that lies under the screen's corner buttons."""
    if p.polymask is None:
        return 0.0
    n = 0
    for x0, y0, x1, y1 in BUTTON_CORNERS:
        X0, Y0, X1, Y1 = x0 * PPU - p.x, y0 * PPU - p.y, x1 * PPU - p.x, y1 * PPU - p.y
        X0, Y0 = max(0, X0), max(0, Y0)
        X1, Y1 = min(p.w, X1), min(p.h, Y1)
        if X1 > X0 and Y1 > Y0:
            n += int(p.polymask[Y0:Y1, X0:X1].sum())
    return n / max(1, int(p.polymask.sum()))


CORE_PX = 12 * PPU + 1
MIN_HIT_AREA_PX = 625 * PPU * PPU * 1.1


def _elongation(entry, cache, pal):
    """The drawing's elongation, measured on an upright render at a middle size."""
    img = _item_image(entry, cache, 80, 0.0, False, pal)
    return rules.elongation(max(img.size) / PPU, float(sprite.opaque_mask(img).sum()) / (PPU * PPU))


def _tappable_image(entry, cache, units, rot, flip, pal, scene, max_units):
    """The item's sprite, hit polygon and long side, grown a little (never beyond max_units, the
    top of its size class) when the drawing comes out too thin or too small to tap comfortably at
    the default zoom; None when no size makes it fair."""
    # A thin drawing laid at a slant loses its solid core first: try it upright before giving up.
    tries = [(g, rot) for g in (1.0, 1.15, 1.3, 1.5)] + ([(g, 0.0) for g in (1.0, 1.3, 1.5)] if rot else [])
    for grow, rot in tries:
        if units * grow > max_units * 1.01:
            continue
        img = _item_image(entry, cache, units * grow, rot, flip, pal)
        poly = sprite.trace_polygon(img)
        polymask = sprite.rasterise_polygon(poly, img.size)
        m = sprite._fill_holes(sprite.opaque_mask(img))
        core = masks.shrink(m, CORE_PX // 2)
        inside = float((polymask & m).sum()) / max(1, int(polymask.sum()))
        solid = sprite.opaque_mask(img)
        recall = float((polymask & solid).sum()) / max(1, int(solid.sum()))
        if core.any() and sprite.polygon_area(poly) >= MIN_HIT_AREA_PX and inside >= 0.76 and recall >= 0.9 and \
                not rules.missed_thick_parts(m, polymask, PPU):
            return img, poly, polymask, units * grow
    return None


LINE_SPACING = 44.0   # layout units of shelf per thing on it


def _surfaces(recipe, placed_furniture):
    """Every place an item can go: furniture tops and shelves ("line"), pegboard hooks ("hook"),
    and the recipe's floor and wall areas. A furniture entry may lower the free height above its
    surfaces ("gap": a cabinet under a window keeps its things below the sill), limit how many
    things one surface holds ("cap") or offer none at all ("surfaces": false, a car's roof)."""
    surf = []
    for f, abs_x, abs_y, depth, surfaces in placed_furniture:
        if f.get("surfaces", True) is False:
            continue
        fid = f.get("id", f["kind"])
        for i, s in enumerate(surfaces):
            if s.get("hook"):
                surf.append({"kind": "hook", "x": abs_x + s["x"], "y": abs_y + s["y"], "depth": depth + 1.0,
                             "name": "%s#hook%d" % (fid, i), "cap": 1, "scale": f.get("scale")})
                continue
            gap = s.get("gap", 120)
            if "gap" in f:
                gap = min(gap, f["gap"])
            surf.append({"kind": "line", "x0": abs_x + s["x0"], "x1": abs_x + s["x1"], "y": abs_y + s["y"],
                         "gap": gap, "depth": depth + (0.0 if s.get("low") else 0.5),
                         "name": "%s#%d" % (fid, i), "scale": f.get("scale"),
                         # no heaps: a shelf holds about one thing per hand's width of its length
                         "cap": f.get("cap") or max(2, int((s["x1"] - s["x0"]) / LINE_SPACING))})
    for i, a in enumerate(recipe.get("areas", [])):
        if a["kind"] == "keepout":
            continue
        d = dict(a)
        d.setdefault("name", "area#%d" % i)
        d.setdefault("scale", None)
        surf.append(d)
    return surf


def _keepouts(recipe):
    return [a for a in recipe.get("areas", []) if a["kind"] == "keepout"]


def _kept_out(keepouts, x_u, y_u, w_u, h_u):
    """True when a standing item's base point falls in a keep-out area: the floor behind a car,
    where a thing would seem to stand on its roof."""
    bx, by = x_u + w_u / 2, y_u + h_u
    return any(k["x0"] <= bx <= k["x1"] and k["y0"] <= by <= k["y1"] for k in keepouts)


def _hang_rotation(entry, rnd):
    """A tool hangs from its hook with its long side down: a drawing that is wider than tall is
    turned a quarter, then swings a few degrees."""
    aspect = float(entry.get("aspect") or 1.0)
    base = rnd.choice([90.0, -90.0]) if aspect > 1.25 else 0.0
    return base + rnd.uniform(-5, 5)


def _choose_surface(rnd, surfaces, place, h_units, used, fits_scale=lambda s: True):
    kinds = {"any": ("line", "floor"), "floor": ("floor",), "wall": ("wall",), "surface": ("line",),
             "hook": ("hook",)}[place]
    cands = [s for s in surfaces if s["kind"] in kinds and (s["kind"] != "line" or s["gap"] >= h_units * 0.9)
             and not (s.get("cap") and used.get(s["name"], 0) >= s["cap"]) and fits_scale(s)]
    if not cands:
        return None
    # Surfaces first: a scene reads as lived in when things sit on its furniture, and the open
    # floor takes the rest.
    if place == "hook":
        return rnd.choice(cands)
    weights = [max(1.0, (s["x1"] - s["x0"])) * (2.4 if s["kind"] == "line" else 0.7) for s in cands]
    return rnd.choices(cands, weights)[0]


def _candidate_pos(rnd, s, w_units, h_units):
    if s["kind"] == "line":
        # The item's foot stays on the surface: its middle never beyond an end.
        x = rnd.uniform(s["x0"] + min(w_units * 0.2, (s["x1"] - s["x0"]) / 2), s["x1"] - min(w_units * 0.2, (s["x1"] - s["x0"]) / 2))
        base = s["y"] + 1.5
        depth = s["depth"]
        return x - w_units / 2, base - h_units, depth + rnd.random() * 0.01
    if s["kind"] == "hook":
        # The top of the drawing sits just over the hook's tip.
        return s["x"] - w_units / 2, s["y"] - 3, s["depth"] + rnd.random() * 0.01
    if s["kind"] == "floor":
        base = rnd.uniform(s["y0"], s["y1"])
        x = rnd.uniform(s["x0"], s["x1"])
        return x - w_units / 2, base - h_units, base
    # wall: centre anywhere in the area, behind everything standing on the floor
    cx, cy = rnd.uniform(s["x0"], s["x1"]), rnd.uniform(s["y0"], s["y1"])
    return cx - w_units / 2, cy - h_units / 2, s.get("depth", 0) + rnd.random() * 0.01


def _scene_key(name):
    """What a scene's bundle is made from: its recipe, the catalogue, our own drawings, the
    builder's code and the rasteriser's version. Two build folders with the same key build the
    same bytes, so the second one takes the first one's bundle from the shared cache."""
    import hashlib
    h = hashlib.sha1()
    h.update(rsvg_version().encode())
    h.update(CLIPART_DIR.encode())
    paths = [os.path.join(CONTENT, name + ".json"), os.path.join(CONTENT, "items.tsv")]
    paths += sorted(os.path.join(CONTENT, "svg", n) for n in os.listdir(os.path.join(CONTENT, "svg")))
    paths += sorted(os.path.join(HERE, n) for n in os.listdir(HERE) if n.endswith(".py"))
    for p in paths:
        h.update(os.path.basename(p).encode())
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def _copy_atomic(src, dst):
    import shutil
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    tmp = dst + ".%d.tmp" % os.getpid()
    shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def build_scene(args):
    name, out_dir, cache, layout_dir = args
    key = _scene_key(name)
    kept = os.path.join(cache, "bundles", key)
    if os.path.exists(os.path.join(kept, name)) and os.path.exists(os.path.join(kept, name + LAYOUT_SUFFIX)):
        _copy_atomic(os.path.join(kept, name), os.path.join(out_dir, name))
        if layout_dir:
            _copy_atomic(os.path.join(kept, name + LAYOUT_SUFFIX), os.path.join(layout_dir, name + LAYOUT_SUFFIX))
        with open(os.path.join(kept, name + ".counts")) as f:
            hidden, passive = (int(v) for v in f.read().split())
        return name, hidden, passive
    result = _build_scene(name, out_dir, cache, os.path.join(kept, "work"))
    # Keep the result for the other build folders (bundle, layout record, counts).
    _copy_atomic(os.path.join(out_dir, name), os.path.join(kept, name))
    with open(os.path.join(kept, name + ".counts.tmp"), "w") as f:
        f.write("%d %d\n" % (result[1], result[2]))
    os.replace(os.path.join(kept, name + ".counts.tmp"), os.path.join(kept, name + ".counts"))
    _copy_atomic(os.path.join(kept, "work", name + LAYOUT_SUFFIX), os.path.join(kept, name + LAYOUT_SUFFIX))
    if layout_dir:
        _copy_atomic(os.path.join(kept, name + LAYOUT_SUFFIX), os.path.join(layout_dir, name + LAYOUT_SUFFIX))
    return result


def _build_scene(name, out_dir, cache, layout_dir):
    recipe = load_recipe(name)
    items = load_items()
    pal = recipe["palette"]
    rnd = random.Random(recipe.get("seed", 1))
    gr = Grade(recipe)
    placer = Placer(rnd)

    bg_svg = rooms.background(recipe).encode("utf-8")
    bg = render_svg_bytes(bg_svg, ("exact", PX_W, PX_H), cache)
    bg = gr(bg, 0, 0)

    furniture = []
    for f in recipe.get("furniture", []):
        opts = f.get("opts", {})
        svg, surfaces = shapes.furniture(f["kind"], f["w"], f.get("h", 0), pal, **opts)
        hh = f.get("h", 0) or _view_h(svg)
        img = render_svg_bytes(svg.encode(), ("exact", int(f["w"] * PPU), int(hh * PPU)), cache)
        depth = f.get("depth", f["y"] + hh)
        fx, fy = int(f["x"] * PPU), int(f["y"] * PPU)
        # A piece may stand partly outside the picture (a car at its true size): keep what shows.
        cx0, cy0 = max(0, -fx), max(0, -fy)
        cx1, cy1 = min(img.size[0], PX_W - fx), min(img.size[1], PX_H - fy)
        if (cx0, cy0, cx1, cy1) != (0, 0) + img.size:
            img = img.crop((cx0, cy0, cx1, cy1))
            fx, fy = fx + cx0, fy + cy0
        p = Piece("furniture", f.get("id", f["kind"]), gr(img, fx, fy), fx, fy, depth, placer.next_seq())
        if f.get("shadow", True):
            # Furniture that stands on the floor gets a contact shadow under its feet.
            p.shadow = sprite.shadow_of(p.img, contact=f.get("contact", depth >= recipe["room"]["horizon"]),
                                        offset=sprite.shadow_offset(main_light(recipe), p.x + p.w / 2, p.y + p.h / 2))
        placer.add(p)
        furniture.append((f, f["x"], f["y"], depth, surfaces))

    # The room without its loose things: what each of them stands on, for its ambient tint.
    surf_pic = bg.copy()
    for q in sorted(placer.pieces, key=lambda q: q.key()):
        surf_pic.alpha_composite(q.img, (q.x, q.y)) if q.x >= 0 and q.y >= 0 else surf_pic.paste(q.img, (q.x, q.y), q.img)
    light = main_light(recipe)

    for t in recipe.get("touches", []):
        kind = t["kind"]
        if kind == "tape":
            svg = shapes.police_tape(t["len"], t.get("text", "警戒线 · 禁止越过"))
            img = render_svg_bytes(svg.encode(), ("exact", int(t["len"] * PPU), 34 * PPU), cache)
            img = img.rotate(t.get("rot", 0), resample=Image.BICUBIC, expand=True)
        elif kind == "marker":
            img = render_svg_bytes(shapes.evidence_marker(t["num"]).encode(), ("exact", 34 * PPU, 30 * PPU), cache)
        elif kind == "bag":
            img = render_svg_bytes(shapes.evidence_bag(t.get("text", "证物")).encode(), ("exact", 60 * PPU, 70 * PPU), cache)
            img = img.rotate(t.get("rot", 0), resample=Image.BICUBIC, expand=True)
        elif kind == "sign":
            w, h = t["w"], t["h"]
            img = render_svg_bytes(shapes.sign(t["text"], w, h, size=t.get("size", 18)).encode(), ("exact", w * PPU, h * PPU), cache)
            img = img.rotate(t.get("rot", 0), resample=Image.BICUBIC, expand=True)
        else:
            raise BuildError("%s: unknown touch %r" % (name, kind))
        cx, cy = t["x"] * PPU, t["y"] * PPU
        depth = t.get("depth", 10000 if kind == "tape" else t["y"] + 15)
        p = Piece("touch", "%s_%d" % (kind, placer.seq), None or img, cx - img.size[0] / 2, cy - img.size[1] / 2, depth, placer.next_seq())
        p.img = gr(img, p.x, p.y)
        if kind != "tape":
            p.shadow = sprite.shadow_of(p.img, contact=kind in ("marker", "bag"),
                                        offset=sprite.shadow_offset(light, p.x + p.w / 2, p.y + p.h / 2))
        placer.add(p)

    surfaces = _surfaces(recipe, furniture)

    # The list of things to place: every wanted item of every level, then the decor.
    # An item may be wanted by several levels of the scene: it is drawn once and its object name
    # carries the pattern of each of its lists.
    todo = []
    seen = {}
    for group_kind, table in (("standart", recipe["pairs"]), ("silhouette", recipe.get("silhouette", {}))):
        for key, names in table.items():
            d, l = parse_key(key)
            for n in names:
                if n not in seen:
                    seen[n] = []
                    todo.append(("item", n, seen[n]))
                if (group_kind, d, l) in seen[n]:
                    raise BuildError("%s: item %r is listed twice in %s %s" % (name, n, group_kind, key))
                seen[n].append((group_kind, d, l))
    for n in recipe.get("decor", []):
        if n in seen:
            raise BuildError("%s: decor %r is also a wanted item" % (name, n))
        seen[n] = None
        todo.append(("clutter", n, None))
    themes = recipe.get("themes", [])
    for kind, n, g in todo:
        if n not in items:
            raise BuildError("%s: unknown item %r (not in content/scenes/items.tsv)" % (name, n))
        if not rules.on_theme(items[n], themes):
            raise BuildError("%s: %r (themes %s) does not belong in this scene (themes %s)" % (
                name, n, items[n]["themes"], ",".join(themes)))
    frames = rules.floor_frames(standing_furniture(recipe))
    scale = scale_of(recipe)
    pins = recipe.get("pins", {})
    hang = set(recipe.get("hang", []))
    keepouts = _keepouts(recipe)
    used = {}
    todo.sort(key=lambda t: (t[1] not in pins, -size_units(items[t[1]]["cm"]), t[1]))

    overrides = recipe.get("sizes", {})
    layout = []
    for kind, n, g in todo:
        entry = items[n]
        elong = _elongation(entry, cache, pal)
        units = item_units(entry, scale, overrides.get(n), elong)
        if units is None or (n in overrides and not rules.size_ok(overrides[n], entry["cm"], scale, elong=elong)):
            lo, hi = rules.size_band(entry["cm"], scale, elong)
            raise BuildError("%s: %r (%g cm) has no findable size in its class here (%.0f..%.0f units)" % (
                name, n, entry["cm"], lo, hi))
        max_units = rules.size_band(entry["cm"], scale, elong)[1]

        def fits_scale(s, entry=entry):
            # a surface further back (its own scale) takes only what keeps its size class there
            return s.get("scale") is None or rules.size_ok(units, entry["cm"], s["scale"], elong=elong)
        place = entry["place"]
        hanging = n in hang
        pin = pins.get(n)
        best = None
        img = None
        tappable = False
        for attempt in range(220):
            if pin:
                rot = pin.get("rot", 0)
                flip = bool(pin.get("flip", False)) and rules.may_mirror(entry)
            else:
                lie = place == "floor" or rnd.random() < 0.25
                rot = rnd.uniform(-14, 14) if not lie else rnd.choice([rnd.uniform(-35, 35), rnd.uniform(-90, 90)])
                if place == "wall" or (g is not None and any(k == "silhouette" for k, _, _ in g)):
                    # on a wall, and in a silhouette level, a thing keeps its upright outline
                    rot = rnd.uniform(-6, 6)
                flip = rules.may_mirror(entry) and rnd.random() < 0.4
                if hanging and attempt < 120:
                    rot = _hang_rotation(entry, rnd)
                    flip = False
            if (attempt % 40 == 0 or pin) and kind == "clutter":
                # Decor is never tapped: no polygon, no size check.
                img = _item_image(entry, cache, units, round(rot, 1), flip, pal)
                polymask_grown = poly = None
                long_units = units
            elif attempt % 40 == 0 or pin or img is None:
                made = _tappable_image(entry, cache, units * (0.92 if attempt >= 120 else 1.0), round(rot, 1), flip, pal, name,
                                       max_units)
                if made is None:
                    img = None  # this rotation leaves no solid core: draw another one
                    if pin:
                        break
                    continue
                img, poly, polymask, long_units = made
                problem = rules.picture_problem(img)
                if problem:
                    raise BuildError("%s: %r %s; a player could not read it" % (name, n, problem))
                tappable = True
                # a little breathing room between items of one level
                polymask_grown = masks.grow(polymask, 2)
            w_u, h_u = img.size[0] / PPU, img.size[1] / PPU
            solid_mask = sprite.opaque_mask(img)
            solid = np.nonzero(solid_mask.any(axis=1))[0]
            gap_top = solid[0] / PPU if solid.size else 0.0
            gap_bottom = (img.size[1] - 1 - solid[-1]) / PPU if solid.size else 0.0
            if pin:
                x_u, y_u, depth = pin["x"] - w_u / 2, pin["y"] - h_u + gap_bottom, pin.get("depth", pin["y"])
            else:
                want = ("hook" if hanging and attempt < 120 else place) if attempt < 160 else "any"
                s = _choose_surface(rnd, surfaces, want, h_u, used, fits_scale)
                if s is None:
                    s = _choose_surface(rnd, surfaces, "any", h_u, used, fits_scale)
                if s is None:
                    continue
                x_u, y_u, depth = _candidate_pos(rnd, s, w_u, h_u)
                # The drawing's solid pixels touch the support, not its faint rim.
                y_u += -gap_top if s["kind"] == "hook" else gap_bottom
                if s["kind"] in ("line", "floor") and _kept_out(keepouts, x_u, y_u, w_u, h_u):
                    continue
                # The same contact rule the validator applies: a tilted thing's lowest corner on
                # the shelf, a hanging one's top at its hook, nothing on the floor hidden behind a
                # standing piece of furniture.
                shape = rules.shape_of(solid_mask, round(x_u * PPU), round(y_u * PPU), PPU)
                if shape is None or rules.supported(shape, [s], frames, place) is None:
                    continue
            p = Piece("item" if kind == "item" else "clutter", n, img, round(x_u * PPU), round(y_u * PPU), depth, placer.seq + 1)
            p.surface_kind = None if pin else s["kind"]
            p.surface_name = None if pin else s["name"]
            p.group = g
            p.flip, p.rot, p.long = flip, round(rot, 1), long_units
            p.poly = poly
            p.polymask = polymask_grown
            score = placer.fits(p) if kind == "item" else _clutter_fits(placer, p)
            if score is not None and (best is None or score > best[0]):
                best = (score, p)
            if pin and best:
                break
            if best and attempt >= 24:
                break
        if best is None and kind == "item" and not tappable:
            raise BuildError("%s: %r is too thin to tap or too open for a fair hit area; use it as decor" % (name, n))
        if best is None:
            raise BuildError("%s: no fair place for %r (surfaces too crowded)" % (name, n))
        p = best[1]
        p.seq = placer.next_seq()
        if p.surface_kind != "hook":
            p.img = sprite.ambient_tint(p.img, surface_colour(surf_pic, p))
        p.img = gr(p.img, p.x, p.y)
        p.shadow = sprite.shadow_of(p.img, contact=p.surface_kind in ("line", "floor") or
                                    (pin is not None and pin.get("contact", True)),
                                    offset=sprite.shadow_offset(light, p.x + p.w / 2, p.y + p.h / 2))
        if p.surface_name:
            used[p.surface_name] = used.get(p.surface_name, 0) + 1
        placer.add(p)
        layout.append({"name": n, "kind": p.kind, "flip": bool(p.flip), "rot": p.rot, "long": round(p.long, 2),
                       "surface": p.surface_name})

    result = write_scene(name, recipe, bg, placer, out_dir)
    if layout_dir:
        os.makedirs(layout_dir, exist_ok=True)
        path = os.path.join(layout_dir, name + LAYOUT_SUFFIX)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump({"scene": name, "pieces": layout}, f, indent=0, sort_keys=True)
        os.replace(path + ".tmp", path)
    return result


def _clutter_fits(placer, p):
    margin = 4 * PPU
    if p.x < margin or p.y < margin or p.x + p.w > PX_W - margin or p.y + p.h > PX_H - margin:
        return None
    for q in placer.pieces:
        if q.kind == "item" and q.key() < p.key():
            ov = q.overlap(p, q.mask, p.mask)
            if ov is not None and ov[1].any():
                c = q.covered.copy()
                c[ov[0]] |= ov[1]
                if c.sum() > MAX_COVER * q.area:
                    return None
    return placer.rnd.random() * 0.3 - placer.crowding(p)


def _view_h(svg):
    import re
    m = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', svg)
    return float(m.group(2))


def write_scene(name, recipe, bg, placer, out_dir):
    sprites, blobs, nodes = [], [], []

    def add_sprite(sname, img):
        sprites.append({"name": sname, "blob": len(blobs), "width": img.size[0], "height": img.size[1], "pivot": [0.5, 0.5]})
        blobs.append(_png(img))
        return len(sprites) - 1

    def centre(x, y, img):
        # The bundle's world units are the picture's pixels (2048 x 1536, y up).
        cx = x + img.size[0] / 2
        cy = PX_H - (y + img.size[1] / 2)
        return [round(cx, 2), round(cy, 2), 0]

    root = {"name": name, "parent": -1, "pos": [0, 0, 0], "rot": 0, "scale": [1, 1], "active": True, "components": []}
    nodes.append(root)
    bg_sprite = add_sprite(name + "_background", bg)
    nodes.append({"name": "background", "parent": 0, "pos": [PX_W / 2, PX_H / 2, 0], "rot": 0, "scale": [1, 1],
                  "active": True, "sprite": bg_sprite, "sortOrder": 0, "color": [1, 1, 1, 1],
                  "polygon": [[-PX_W / 2, -PX_H / 2], [PX_W / 2, -PX_H / 2], [PX_W / 2, PX_H / 2], [-PX_W / 2, PX_H / 2]],
                  "components": [{"type": "HOGameBackground"}]})
    hidden, passive, patches = [], [], []
    order = sorted(placer.pieces, key=lambda p: p.key())
    sort = 1
    for p in order:
        shadow_idx = -1
        if p.shadow is not None:
            sh, dx, dy = p.shadow
            si = add_sprite(p.name + "_shadow", sh)
            is_patch = p.kind == "item"
            nodes.append({"name": p.name + "_shadow", "parent": 0, "pos": centre(p.x + dx, p.y + dy, sh), "rot": 0,
                          "scale": [1, 1], "active": True, "sprite": si, "sortOrder": sort, "color": [1, 1, 1, 1],
                          "components": [{"type": "HOGameHiddenItemPatch" if is_patch else "HOGamePassiveItem"}]})
            shadow_idx = len(nodes) - 1
            (patches if is_patch else passive).append(shadow_idx)
        sort += 1
        si = add_sprite(p.name, p.img)
        node = {"name": p.name, "parent": 0, "pos": centre(p.x, p.y, p.img), "rot": 0, "scale": [1, 1], "active": True,
                "sprite": si, "sortOrder": sort, "color": [1, 1, 1, 1]}
        sort += 1
        if p.kind == "item":
            node["name"] = item_node_name(p.name, p.group)
            # The component keeps the first list's numbers; the name says every level.
            gk, d, l = p.group[0]
            w, h = p.img.size
            node["polygon"] = [[round(x - w / 2, 2), round(h / 2 - y, 2)] for x, y in p.poly]
            node["components"] = [{"type": "HOGameHiddenItem", "itemName": p.name,
                                   "standardGroup": d * 10 + l if gk != "silhouette" else -1,
                                   "bombGroup": d * 10 + l if gk != "silhouette" else -1,
                                   "silhouetteDiff": d if gk == "silhouette" else -1,
                                   "silhouetteLayout": l if gk == "silhouette" else -1,
                                   "isClosed": False, "patchItemGO": shadow_idx}]
            nodes.append(node)
            hidden.append(len(nodes) - 1)
        else:
            node["name"] = "%s_%s" % (p.name, p.kind)
            node["components"] = [{"type": "HOGamePassiveItem"}]
            nodes.append(node)
            passive.append(len(nodes) - 1)
    root["components"] = [{"type": "HOGameSceneManager", "sceneWidth": PX_W, "sceneHeight": PX_H,
                           "hiddenItems": hidden, "backgroundItem": 1, "passiveItems": passive, "patchItems": patches}]
    header = {"name": name, "sceneWidth": PX_W, "sceneHeight": PX_H, "pixelsPerUnit": 1,
              "sprites": sprites, "nodes": nodes, "contents": contents_of(recipe)}
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, name)
    tmp = path + ".tmp"
    write_bundle(tmp, header, blobs)
    os.replace(tmp, path)
    return name, len(hidden), len(passive)


def write_contents(path):
    scenes = {n: contents_of(load_recipe(n)) for n in scene_names()}
    text = json.dumps({"scenes": scenes}, indent=1, separators=(",", ": "))
    # One pair per line reads better than one number per line.
    import re
    text = re.sub(r"\[\s+(-?\d+),\s+(-?\d+)\s+\]", r"[\1, \2]", text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out")
    ap.add_argument("--cache", default=os.path.join(ROOT, "build", "content-cache"))
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 2))
    ap.add_argument("--stamp")
    ap.add_argument("--layout", help="folder for each scene's layout record (read by the validator)")
    ap.add_argument("--contents", help="write the level contents file and stop")
    ap.add_argument("scenes", nargs="*")
    a = ap.parse_args()
    if a.contents:
        write_contents(a.contents)
        return 0
    if not a.out:
        ap.error("--out is required")
    if not os.path.isdir(CLIPART_DIR):
        print("build_scenes: the clip-art folder %s is missing; install the openclipart-svg package" % CLIPART_DIR, file=sys.stderr)
        return 2
    names = a.scenes or scene_names()
    jobs = [(n, a.out, a.cache, a.layout) for n in names]
    try:
        if a.jobs > 1 and len(jobs) > 1:
            with multiprocessing.Pool(min(a.jobs, len(jobs))) as pool:
                results = pool.map(build_scene, jobs, chunksize=1)
        else:
            results = [build_scene(j) for j in jobs]
    except BuildError as e:
        print("build_scenes: " + str(e), file=sys.stderr)
        return 1
    for n, h, p in results:
        print("scene %-8s %3d hidden items, %3d scenery pieces" % (n, h, p))
    if a.stamp:
        with open(a.stamp, "w") as f:
            f.write("\n".join(names) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

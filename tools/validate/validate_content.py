#!/usr/bin/python3
"""Checks the shipped scene bundles and level tables against the rules the game relies on.

    validate_content.py --data BUILD/data [--sheets DIR] [--contents content/data/crimescenes_contents.json]

Prints one line per problem, "<file>: <field>: <what is wrong>", and exits 1 when there is any.
With --sheets it also writes a contact sheet per scene: the picture as the game draws it, with
every hit polygon drawn over it (one colour per level pattern) and the item names.

Rules checked for every scene bundle:
  - the file is a well-formed bundle (sizes, offsets, indices, the scene manager on the root);
  - every hidden item is named "<item>_item01_diff{d}_layout_{l}" or "<item>_silhouette_{d}_{l}",
    its itemName is that plain lower-case item, and item names are unique within the scene;
  - the "contents" lists name exactly the patterns present, and each pattern, matched the way the
    game matches it (substring of the lower-cased object name), picks 3 to 10 items;
  - every item is fully inside the picture, at most half covered by pieces drawn above it, big
    enough to tap at the default zoom, and its hit polygon matches its pixels;
  - items of one level do not overlap each other's hit areas;
  - no two search lists of one scene share more than half of the shorter (check_shared_lists).
With the scene's recipe (content/scenes) and the builder's layout record (--layout), the picture
is also checked for coherence (check_coherence): every item and decor piece belongs to the
scene's themes, rests on a support (surface, hook, nail on a wall, floor), keeps to its size
class, and is mirrored only when its picture may be; every wanted item reads as a picture (not an
outline, not pure black), its hit area holds every thick part of it, a finger can reach it at
zoom 2 clear of the buttons, and a silhouette item's outline differs from every other outline of
the scene.
Rules checked for the level tables: see check_levels().
"""
import argparse
import io
import json
import os
import re
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenes"))
from bundlefile import BundleError, read_bundle  # noqa: E402
import masks as mask_ops  # noqa: E402
import rules  # noqa: E402

PANEL_SLOTS = 10
MIN_ITEMS = 3
MAX_COVER = 0.5
# A comfortable target at the default zoom: the whole scene width fills a 1920-pixel-wide screen.
# Measured in 1/1024 of the scene width ("layout units", about 1.9 screen pixels each), the hit
# area must be at least 625 square units (a 25 x 25 patch, about 47 x 47 screen pixels, the usual
# 44-point touch target) and hold a solid 12-unit core (no hair-thin items).
MIN_HIT_AREA = 625.0
MIN_CORE_UNITS = 12
LAYOUT_WIDTH = 1024.0
POLY_RECALL = 0.88      # share of the item's opaque pixels inside its polygon
POLY_PRECISION = 0.72   # share of the polygon covered by the item's pixels
# Corners of the picture where the level screen keeps its buttons whatever the camera shows: the
# hint button sits over the bottom-right corner, the pause button over the top-left one. A wanted
# item mostly under them cannot be tapped (layout units, y down: x0, y0, x1, y1).
BUTTON_CORNERS = ((896.0, 646.0, 1024.0, 768.0), (0.0, 0.0, 96.0, 90.0))
MAX_UNDER_BUTTON = 0.4
MODES = ("standart", "bomb", "silhouette")
# A wanted item's object name: the item, then one pattern for each level that searches for it.
ONE_PATTERN = r"(?:_item01_diff(\d+)_layout_(\d+)|_silhouette_(\d+)_(\d+))"
NAME_RE = re.compile(r"^([a-z0-9]+)((?:" + ONE_PATTERN + r")+)$")
PATTERN_RE = re.compile(ONE_PATTERN)


def name_patterns(name):
    """(item, [(mode, diff, layout), ...]) of a wanted item's object name, or None."""
    m = NAME_RE.match(name)
    if not m:
        return None
    pats = []
    for p in PATTERN_RE.finditer(m.group(2)):
        if p.group(1) is not None:
            pats.append(("standart", int(p.group(1)), int(p.group(2))))
        else:
            pats.append(("silhouette", int(p.group(3)), int(p.group(4))))
    return m.group(1), pats


class Report:
    def __init__(self):
        self.problems = []

    def bad(self, file, field, msg):
        self.problems.append("%s: %s: %s" % (file, field, msg))


def std_pattern(d, l):
    return "_item01_diff%d_layout_%d" % (d, l)


def sil_pattern(d, l):
    return "_silhouette_%d_%d" % (d, l)


def name_matches(name, pattern):
    """The game's rule: the name carries the pattern, not followed by a digit (layout 1 is not
    layout 12)."""
    name = name.lower()
    at = name.find(pattern)
    while at >= 0:
        end = at + len(pattern)
        if end == len(name) or not name[end].isdigit():
            return True
        at = name.find(pattern, at + 1)
    return False


def matching(items, pattern):
    return [it for it in items if name_matches(it["node"]["name"], pattern)]


def poly_area(poly):
    s = 0.0
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        s += x1 * y2 - x2 * y1
    return abs(s) * 0.5


class Scene:
    """A bundle read back and laid out in picture pixels (y down), as the game draws it."""

    def __init__(self, path, report):
        self.path = path
        self.file = os.path.relpath(path)
        self.report = report
        self.ok = False
        try:
            self.header, self.blobs = read_bundle(path)
        except (OSError, BundleError) as e:
            report.bad(self.file, "file", str(e))
            return
        h = self.header
        self.ppu = h.get("pixelsPerUnit", 1)
        self.w, self.h = h.get("sceneWidth", 0), h.get("sceneHeight", 0)
        self.pw, self.ph = int(self.w * self.ppu), int(self.h * self.ppu)
        nodes, sprites = h.get("nodes", []), h.get("sprites", [])
        if not nodes or nodes[0].get("parent") != -1:
            report.bad(self.file, "nodes[0]", "the root node must come first with parent -1")
            return
        for i, n in enumerate(nodes):
            if i and not (0 <= n.get("parent", -2) < i):
                report.bad(self.file, "nodes[%d].parent" % i, "must name an earlier node")
                return
            si = n.get("sprite", -1)
            if si != -1 and not (0 <= si < len(sprites)):
                report.bad(self.file, "nodes[%d].sprite" % i, "index %d out of range" % si)
                return
            poly = n.get("polygon")
            if poly is not None and not (3 <= len(poly) <= 64):
                report.bad(self.file, "nodes[%d].polygon" % i, "%d points (3..64 allowed)" % len(poly))
        for i, s in enumerate(sprites):
            if not (0 <= s.get("blob", -1) < len(self.blobs)):
                report.bad(self.file, "sprites[%d].blob" % i, "index out of range")
                return
        mgr = [c for c in nodes[0].get("components", []) if c.get("type") == "HOGameSceneManager"]
        if len(mgr) != 1:
            report.bad(self.file, "nodes[0].components", "the root must carry one HOGameSceneManager")
            return
        self.mgr = mgr[0]
        for field in ("hiddenItems", "passiveItems", "patchItems"):
            for idx in self.mgr.get(field, []):
                if not (0 <= idx < len(nodes)):
                    report.bad(self.file, "HOGameSceneManager.%s" % field, "node index %d out of range" % idx)
                    return
        self.nodes, self.sprites = nodes, sprites
        self._images = {}
        self.items = []
        for idx in self.mgr.get("hiddenItems", []):
            n = nodes[idx]
            comp = [c for c in n.get("components", []) if c.get("type") == "HOGameHiddenItem"]
            if not comp:
                report.bad(self.file, "nodes[%d]" % idx, "listed as hidden item but has no HOGameHiddenItem")
                continue
            self.items.append({"index": idx, "node": n, "comp": comp[0]})
        self.ok = True

    def image(self, si):
        if si not in self._images:
            self._images[si] = Image.open(io.BytesIO(self.blobs[self.sprites[si]["blob"]])).convert("RGBA")
        return self._images[si]

    def world(self, idx):
        """World position of a node (the scenes are flat: translations only)."""
        x = y = 0.0
        while idx != -1:
            n = self.nodes[idx]
            x += n["pos"][0]
            y += n["pos"][1]
            idx = n.get("parent", -1)
        return x, y

    def placement(self, idx):
        """(image, top-left x, top-left y) in picture pixels of a node with a sprite."""
        n = self.nodes[idx]
        img = self.image(n["sprite"])
        sp = self.sprites[n["sprite"]]
        cx, cy = self.world(idx)
        piv = sp.get("pivot", [0.5, 0.5])
        x = cx * self.ppu - img.size[0] * piv[0]
        y = (self.h - cy) * self.ppu - img.size[1] * (1 - piv[1])
        return img, int(round(x)), int(round(y))

    def draw_order(self):
        idx = [i for i, n in enumerate(self.nodes) if n.get("sprite", -1) != -1 and n.get("active", True)]
        return sorted(idx, key=lambda i: (self.nodes[i].get("sortOrder", 0), i))

    def compose(self):
        pic = Image.new("RGBA", (self.pw, self.ph), (0, 0, 0, 255))
        for i in self.draw_order():
            img, x, y = self.placement(i)
            pic.alpha_composite(img, (x, y)) if x >= 0 and y >= 0 else pic.paste(img, (x, y), img)
        return pic

    def poly_pixels(self, idx):
        """Hit polygon of a node in picture pixels."""
        cx, cy = self.world(idx)
        return [((cx + px) * self.ppu, (self.h - (cy + py)) * self.ppu) for px, py in self.nodes[idx]["polygon"]]


def check_scene(sc, rep):
    f = sc.file
    name = os.path.basename(sc.path)
    if sc.header.get("name") != name:
        rep.bad(f, "name", "is %r, the file is %r" % (sc.header.get("name"), name))
    seen = {}
    for it in sc.items:
        n, c = it["node"], it["comp"]
        parsed = name_patterns(n["name"])
        fld = "nodes[%d]" % it["index"]
        if not parsed:
            rep.bad(f, fld + ".name", "%r does not carry a level pattern" % n["name"])
            continue
        item, pats = parsed
        if len(set(pats)) != len(pats):
            rep.bad(f, fld + ".name", "%r carries one level pattern twice" % n["name"])
        it["patterns"] = pats
        # the silhouette rules hold for an item that any silhouette level searches for
        it["pattern"] = next((p for p in pats if p[0] == "silhouette"), pats[0])
        if c.get("itemName") != item:
            rep.bad(f, fld + ".itemName", "%r differs from the object name's item %r" % (c.get("itemName"), item))
        if c.get("itemName", "") != c.get("itemName", "").lower():
            rep.bad(f, fld + ".itemName", "must be lower case")
        if c.get("itemName") in seen:
            rep.bad(f, fld + ".itemName", "%r also names nodes[%d]; a player could not tell them apart" % (
                c.get("itemName"), seen[c.get("itemName")]))
        seen[c.get("itemName")] = it["index"]
        if "polygon" not in n or "sprite" not in n:
            rep.bad(f, fld, "a hidden item needs a sprite and a hit polygon")
            it["pattern"] = None
    present_std = sorted({(d, l) for it in sc.items if it.get("pattern")
                          for k, d, l in it["patterns"] if k == "standart"})
    present_sil = sorted({(d, l) for it in sc.items if it.get("pattern")
                          for k, d, l in it["patterns"] if k == "silhouette"})
    contents = sc.header.get("contents", {})
    listed_std = sorted(tuple(p) for p in contents.get("pairs", []))
    listed_sil = sorted(tuple(p) for p in contents.get("silhouettePairs", []))
    if listed_std != present_std:
        rep.bad(f, "contents.pairs", "lists %s but the items carry %s" % (listed_std, present_std))
    if listed_sil != present_sil:
        rep.bad(f, "contents.silhouettePairs", "lists %s but the items carry %s" % (listed_sil, present_sil))
    levels = [(std_pattern(d, l), (d, l)) for d, l in present_std] + [(sil_pattern(d, l), (d, l)) for d, l in present_sil]
    for pattern, pair in levels:
        got = matching([it for it in sc.items], pattern)
        if not (MIN_ITEMS <= len(got) <= PANEL_SLOTS):
            rep.bad(f, "pattern %s" % pattern, "matches %d items (%d..%d allowed)" % (len(got), MIN_ITEMS, PANEL_SLOTS))
    check_fairness(sc, rep, levels)
    return {"pairs": [list(p) for p in present_std], "silhouettePairs": [list(p) for p in present_sil],
            "items": {pattern: [it["comp"]["itemName"] for it in matching(sc.items, pattern)] for pattern, _ in levels}}


def check_fairness(sc, rep, levels):
    f = sc.file
    order = sc.draw_order()
    rank = {i: k for k, i in enumerate(order)}
    placed = {i: sc.placement(i) for i in order}
    masks = {i: np.asarray(img.getchannel("A")) >= 128 for i, (img, _, _) in placed.items()}
    polymasks = {}
    for it in sc.items:
        idx = it["index"]
        if it.get("pattern") is None or idx not in placed:
            continue
        fld = "%s (nodes[%d])" % (it["node"]["name"], idx)
        img, x, y = placed[idx]
        w, h = img.size
        if x < 0 or y < 0 or x + w > sc.pw or y + h > sc.ph:
            rep.bad(f, fld, "not fully inside the picture")
        m = masks[idx]
        area = int(m.sum())
        if area == 0:
            rep.bad(f, fld, "has no visible pixels")
            continue
        covered = np.zeros_like(m)
        for j in order[rank[idx] + 1:]:
            img2, x2, y2 = placed[j]
            x0, y0, x1, y1 = max(x, x2), max(y, y2), min(x + w, x2 + img2.size[0]), min(y + h, y2 + img2.size[1])
            if x1 > x0 and y1 > y0:
                covered[y0 - y:y1 - y, x0 - x:x1 - x] |= masks[j][y0 - y2:y1 - y2, x0 - x2:x1 - x2]
        cov = float((covered & m).sum()) / area
        if cov > MAX_COVER:
            rep.bad(f, fld, "%.0f%% covered by pieces drawn above it (at most %.0f%%)" % (cov * 100, MAX_COVER * 100))
        poly = sc.poly_pixels(idx)
        pm_img = Image.new("L", (sc.pw, sc.ph), 0)
        ImageDraw.Draw(pm_img).polygon(poly, fill=255)
        pm_full = np.asarray(pm_img) > 0
        polymasks[idx] = pm_full
        k = sc.pw / LAYOUT_WIDTH
        under = 0
        for bx0, by0, bx1, by1 in BUTTON_CORNERS:
            under += int(pm_full[int(by0 * k):int(by1 * k), int(bx0 * k):int(bx1 * k)].sum())
        if under > MAX_UNDER_BUTTON * max(1, int(pm_full.sum())):
            rep.bad(f, fld, "%.0f%% of its hit area lies under the level screen's buttons (corner)" % (
                100.0 * under / max(1, int(pm_full.sum()))))
        x0, y0 = max(0, x), max(0, y)
        pm = np.zeros_like(m)
        sub = pm_full[y0:y + h, x0:x + w]
        pm[y0 - y:y0 - y + sub.shape[0], x0 - x:x0 - x + sub.shape[1]] = sub
        inter = float((pm & m).sum())
        recall = inter / area
        # The inside of a closed outline belongs to the object even where the drawing leaves
        # it transparent (a line-art hat), so precision is measured against the filled shape.
        filled = rules.fill_holes(m)
        precision = float((pm & filled).sum()) / max(1.0, float(pm_full.sum()))
        if recall < POLY_RECALL or precision < POLY_PRECISION:
            rep.bad(f, fld + ".polygon", "does not match the pixels (covers %.0f%% of them, %.0f%% of it is the item)" % (
                recall * 100, precision * 100))
        unit = sc.w / LAYOUT_WIDTH  # world units per layout unit
        hit_area = poly_area(it["node"]["polygon"]) / (unit * unit)
        core_px = int(round(MIN_CORE_UNITS * unit * sc.ppu))
        core = mask_ops.shrink(filled, (core_px | 1) // 2)
        if hit_area < MIN_HIT_AREA or not core.any():
            rep.bad(f, fld, "too small to tap at the default zoom (hit area %.0f units^2, needs %.0f and a %d-unit core)" % (
                hit_area, MIN_HIT_AREA, MIN_CORE_UNITS))
    for pattern, _ in levels:
        group = [it["index"] for it in matching(sc.items, pattern) if it["index"] in polymasks]
        for a in range(len(group)):
            for b in range(a + 1, len(group)):
                n = int((polymasks[group[a]] & polymasks[group[b]]).sum())
                if n:
                    rep.bad(f, "pattern %s" % pattern, "hit areas of %s and %s overlap (%d px)" % (
                        sc.nodes[group[a]]["name"], sc.nodes[group[b]]["name"], n))


def _piece_nodes(sc):
    """(node index, catalogue name, kind) of every hidden item and decor piece of a bundle."""
    out = [(it["index"], it["comp"].get("itemName", ""), "item") for it in sc.items]
    for idx in sc.mgr.get("passiveItems", []):
        n = sc.nodes[idx]
        if n.get("name", "").endswith("_clutter") and n.get("sprite", -1) != -1:
            out.append((idx, n["name"][:-len("_clutter")], "clutter"))
    return out


def _filled_mask(img):
    return rules.fill_holes(np.asarray(img.getchannel("A")) >= 128)


def check_coherence(sc, recipe, catalogue, layout, rep, supports=None, frames=None):
    """The rules that keep a scene a coherent, fair room (see the module's description)."""
    f = sc.file
    themes = recipe.get("themes", [])
    scale = float(recipe.get("scale", 1.6))
    unit = sc.pw / LAYOUT_WIDTH                      # picture pixels per layout unit
    if supports is None:
        import build_scenes
        supports, frames = build_scenes.supports_of(recipe)
    by_surface = {s["name"]: s for s in supports}
    drawn = {p["name"]: p for p in (layout or {}).get("pieces", [])}
    pieces = _piece_nodes(sc)
    outlines = {}
    for idx, name, kind in pieces:
        fld = "%s (nodes[%d])" % (sc.nodes[idx]["name"], idx)
        entry = catalogue.get(name)
        if entry is None:
            rep.bad(f, fld, "%r is not in the item catalogue" % name)
            continue
        img, x, y = sc.placement(idx)
        mask = np.asarray(img.getchannel("A")) >= 128
        if not rules.on_theme(entry, themes):
            rep.bad(f, fld, "off theme: %r belongs in %s, the scene takes %s" % (name, entry.get("themes"), ", ".join(themes)))
        shape = rules.shape_of(mask, x, y, unit)
        if shape is not None and rules.supported(shape, supports, frames, entry.get("place")) is None:
            rep.bad(f, fld, "floats: its base (%.0f, %.0f) rests on no surface, hook, wall nail or open floor" % (
                (shape["bx0"] + shape["bx1"]) / 2, shape["bottom"]))
        d = drawn.get(name)
        if layout is not None and d is None:
            rep.bad(f, fld, "missing from the layout record")
        elif d is not None:
            if d.get("flip") and not rules.may_mirror(entry):
                rep.bad(f, fld, "drawn mirrored, but its picture carries text, digits or a handedness")
            s_scale = (by_surface.get(d.get("surface")) or {}).get("scale") or scale
            area = float(mask.sum()) / (unit * unit)
            elong = rules.elongation(d["long"], area)
            # measured on the finished sprite (outlined, turned): a little slack over the builder's figure
            if not rules.size_ok(d["long"], float(entry["cm"]), s_scale, slack=0.08, elong=elong):
                lo, hi = rules.size_band(float(entry["cm"]), s_scale, elong)
                rep.bad(f, fld, "outside its size class: %.0f units long, a %g cm thing takes %.0f..%.0f here" % (
                    d["long"], float(entry["cm"]), lo, hi))
        if kind != "item":
            outlines[idx] = rules.panel_outline(mask)
            continue
        problem = rules.picture_problem(img)
        if problem:
            rep.bad(f, fld, problem)
        filled = rules.fill_holes(mask)
        poly = [(px - x, py - y) for px, py in sc.poly_pixels(idx)]
        pm_img = Image.new("L", img.size, 0)
        ImageDraw.Draw(pm_img).polygon(poly, fill=255)
        pm = np.asarray(pm_img) > 0
        for area, inside in rules.missed_thick_parts(filled, pm, unit):
            rep.bad(f, fld + ".polygon", "misses a thick part of the picture (%.0f units^2, %.0f%% inside)" % (
                area, inside * 100))
        # Reach: a core half a finger wide, outside the buttons at zoom 2, and a finger's square.
        core = rules.erode(filled & pm, max(1, int(rules.mm_units(rules.CORE_MM) / 2 * unit)))
        ys, xs = np.nonzero(core)
        free = np.ones(len(xs), dtype=bool)
        for zx0, zy0, zx1, zy1 in rules.button_zones(LAYOUT_WIDTH, sc.ph / unit):
            gx, gy = (xs + x) / unit, (ys + y) / unit
            free &= ~((gx >= zx0) & (gx < zx1) & (gy >= zy0) & (gy < zy1))
        side = rules.mm_units(rules.FINGER_MM)
        if not free.any() or float((filled & pm).sum()) / (unit * unit) < side * side:
            rep.bad(f, fld, "no finger can take it at any zoom (needs a %.0f-unit core clear of the buttons and "
                    "%.0f units^2 of hit area at zoom 2)" % (rules.mm_units(rules.CORE_MM), side * side))
        outlines[idx] = rules.panel_outline(mask)
    for it in sc.items:
        pat = it.get("pattern")
        if not pat or pat[0] != "silhouette" or it["index"] not in outlines:
            continue
        mine = outlines[it["index"]]
        for idx, name, kind in pieces:
            if idx == it["index"] or idx not in outlines:
                continue
            ov = rules.outline_overlap(mine, outlines[idx])
            if ov > rules.MAX_SILHOUETTE_OVERLAP:
                rep.bad(f, "%s (nodes[%d])" % (it["node"]["name"], it["index"]),
                        "ambiguous silhouette: its outline matches %s's (%.0f%% overlap at panel size)" % (
                            sc.nodes[idx]["name"], ov * 100))


COLOURS = [(230, 60, 60), (40, 170, 230), (250, 200, 40), (90, 200, 90), (200, 90, 220), (250, 140, 40),
           (240, 240, 240), (20, 220, 200), (255, 110, 180), (150, 150, 255)]


def _font(size):
    try:
        return ImageFont.truetype("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", size)
    except OSError:
        return ImageFont.load_default()


def _thumb(img, box, silhouette=False):
    """A piece's picture fitted into a box x box square: as the panel shows it (an outline filled
    dark for a silhouette level)."""
    im = img.copy()
    if silhouette:
        a = im.getchannel("A")
        im = Image.new("RGBA", im.size, (24, 22, 30, 255))
        im.putalpha(a)
    im.thumbnail((box, box), Image.LANCZOS)
    out = Image.new("RGBA", (box, box), (0, 0, 0, 0))
    out.alpha_composite(im, ((box - im.size[0]) // 2, (box - im.size[1]) // 2))
    return out


def contact_sheet(sc, info, path):
    """One page per scene, to judge at a glance: the picture with every hit polygon (one colour per
    level pattern) and, beside it, each pattern's items as the panel shows them (silhouette
    patterns as dark outlines). A clean copy of the picture goes beside it (<scene>_picture.png)."""
    full = sc.compose().convert("RGBA")
    over = Image.new("RGBA", full.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    font = _font(18)
    patterns = list(info["items"].keys())
    for it in sc.items:
        pat = [p for p in patterns if p in it["node"]["name"]]
        col = COLOURS[patterns.index(pat[0]) % len(COLOURS)] if pat else (255, 0, 0)
        poly = sc.poly_pixels(it["index"])
        d.polygon(poly, fill=col + (56,))
        d.line(poly + poly[:1], fill=col + (255,), width=5)
        x = min(p[0] for p in poly)
        y = min(p[1] for p in poly)
        d.text((x, y - 20), it["comp"]["itemName"], fill=col + (255,), font=font, stroke_width=2, stroke_fill=(0, 0, 0, 255))
    # The corners under the level screen's buttons, dashed, so a person sees why nothing sits there.
    k = sc.pw / LAYOUT_WIDTH
    for bx0, by0, bx1, by1 in BUTTON_CORNERS:
        d.rectangle([bx0 * k, by0 * k, bx1 * k - 1, by1 * k - 1], fill=(255, 255, 255, 36))
        for t in range(0, int((bx1 - bx0) * k), 24):
            d.line([(bx0 * k + t, by0 * k), (bx0 * k + t + 12, by0 * k)], fill=(255, 255, 255, 200), width=3)
            d.line([(bx0 * k + t, by1 * k - 2), (bx0 * k + t + 12, by1 * k - 2)], fill=(255, 255, 255, 200), width=3)
        for t in range(0, int((by1 - by0) * k), 24):
            d.line([(bx0 * k, by0 * k + t), (bx0 * k, by0 * k + t + 12)], fill=(255, 255, 255, 200), width=3)
            d.line([(bx1 * k - 2, by0 * k + t), (bx1 * k - 2, by0 * k + t + 12)], fill=(255, 255, 255, 200), width=3)
    marked = Image.alpha_composite(full, over).resize((1024, 768), Image.LANCZOS)
    box, gap, side_w = 62, 6, 700
    rows = max(1, len(patterns))
    row_h = max(box + 30, min(120, (768 - 30) // rows))
    page = Image.new("RGB", (1024 + side_w, max(768, 30 + rows * row_h)), (38, 36, 40))
    page.paste(marked.convert("RGB"), (0, 0))
    pd = ImageDraw.Draw(page)
    small = _font(15)
    pd.text((1024 + 12, 6), "%s: %d items, %d patterns" % (os.path.basename(sc.path), len(sc.items), len(patterns)),
            fill=(235, 235, 235), font=_font(18))
    by_name = {it["comp"]["itemName"]: it for it in sc.items}
    for r, p in enumerate(patterns):
        y = 32 + r * row_h
        col = COLOURS[r % len(COLOURS)]
        sil = "silhouette" in p
        pd.text((1024 + 12, y), p.strip("_") + (" (as the panel shows it)" if sil else ""), fill=col, font=small)
        for c, name in enumerate(info["items"][p]):
            it = by_name.get(name)
            if it is None:
                continue
            th = _thumb(sc.image(it["node"]["sprite"]), box, silhouette=sil)
            x = 1024 + 12 + c * (box + gap)
            bg = Image.new("RGBA", (box, box), (235, 230, 220, 255) if sil else (70, 66, 72, 255))
            bg.alpha_composite(th)
            page.paste(bg.convert("RGB"), (x, y + 18))
            pd.text((x, y + 18 + box), name[:9], fill=(200, 200, 200), font=_font(11))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    page.save(path, optimize=False)
    full.convert("RGB").resize((1024, 768), Image.LANCZOS).save(path.replace(".png", "_picture.png"))


# ---------------------------------------------------------------------------------------------
# Level tables

INT_FIELDS = ("diff", "layout", "time", "tutortimer", "tutorhint", "tutorbomb", "tutorsilhouette", "tutorswipe")
TEXT_FIELDS = ("scene", "mode", "tutorhintitem")
FLAGS = ("tutortimer", "tutorhint", "tutorbomb", "tutorsilhouette", "tutorswipe")
DEFAULTS = {"lvl": 0, "diff": 0, "layout": 0, "time": -1, "scene": "", "mode": "", "tutorhintitem": "", "bombindx": -1,
            "tutorItem": "", **{f: 0 for f in FLAGS}}


def effective(rec, cohort):
    """The record as a player of cohort 'A', 'B' or 'C' sees it with the level variants on."""
    out = {}
    for k, dflt in DEFAULTS.items():
        base = rec.get(k, dflt)
        if cohort != "A" and k in INT_FIELDS + TEXT_FIELDS:
            v = rec.get("%s_%s" % (k, cohort), "" if k in TEXT_FIELDS else -1)
            if v not in ("", -1):
                base = v
        out[k] = base
    return out


def _load_json(path, rep, field="file"):
    rel = os.path.relpath(path)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        rep.bad(rel, field, "cannot be read: %s" % e)
        return None
    try:
        return json.loads(re.sub(r"\n+", "", text))
    except json.JSONDecodeError as e:
        rep.bad(rel, field, "is not valid JSON: %s" % e)
        return None


def check_levels(data_dir, scenes, rep):
    """Every level 1..300 exists once in its block; each cohort's view of it names an existing
    scene, a known mode and a pair that scene holds; tutorial names exist in the level; bomb
    indexes are in range; no two levels within 50 of each other share more than half of their
    search list (check_repeats); the base table only draws what every scene holds."""
    diffs = os.path.join(data_dir, "diffs")
    types = {k: (str if k in TEXT_FIELDS + ("tutorItem",) else int) for k in DEFAULTS}
    all_records = []
    for start in range(1, 301, 50):
        path = os.path.join(diffs, "LevelSettings_%d_%d.json" % (start, start + 49))
        rel = os.path.relpath(path)
        doc = _load_json(path, rep)
        if doc is None:
            continue
        recs = doc.get("LevelsDiff")
        if not isinstance(recs, list):
            rep.bad(rel, "LevelsDiff", "missing or not a list")
            continue
        lvls = [r.get("lvl") for r in recs]
        for n in range(start, start + 50):
            if lvls.count(n) != 1:
                rep.bad(rel, "LevelsDiff", "level %d appears %d times" % (n, lvls.count(n)))
        for i, r in enumerate(recs):
            fld = "LevelsDiff[%d] (lvl %s)" % (i, r.get("lvl"))
            for k, v in r.items():
                base = k[:-2] if k.endswith(("_B", "_C")) else k
                if base in types and not isinstance(v, types[base]) or isinstance(v, bool):
                    rep.bad(rel, "%s.%s" % (fld, k), "has the wrong type (%r)" % (v,))
            for cohort in ("A", "B", "C"):
                check_record(effective(r, cohort), cohort, scenes, rep, rel, fld)
        all_records += [(rel, r) for r in recs if isinstance(r, dict)]
    check_repeats(all_records, scenes, rep)
    path = os.path.join(diffs, "LevelSettingsBase.json")
    rel = os.path.relpath(path)
    base = _load_json(path, rep)
    if base is None:
        return
    names = base.get("SceneNames") or []
    pairs = base.get("Diffs") or []
    modes = base.get("Modes") or []
    if not names or not pairs or not modes:
        rep.bad(rel, "SceneNames/Diffs/Modes", "all three lists must be non-empty")
    for s in names:
        sc = scenes.get(s.lower())
        if sc is None:
            rep.bad(rel, "SceneNames", "scene %r has no bundle" % s)
            continue
        for p in pairs:
            dl = (p.get("diff", 0), p.get("layout", 0))
            if list(dl) not in sc["pairs"]:
                rep.bad(rel, "Diffs", "scene %r has no items for diff %d layout %d" % (s, *dl))
            if p.get("silhouette", 0) == 1 and list(dl) not in sc["silhouettePairs"]:
                rep.bad(rel, "Diffs", "scene %r has no silhouette set for diff %d layout %d" % (s, *dl))
    if any(m.get("mode") == "silhouette" for m in modes) and not any(p.get("silhouette", 0) == 1 for p in pairs):
        rep.bad(rel, "Diffs", "the silhouette mode is drawn but no pair is flagged silhouette")
    for m in modes:
        if m.get("mode") not in MODES:
            rep.bad(rel, "Modes", "unknown mode %r" % m.get("mode"))
        if not (0 < m.get("timeMin", 0) <= m.get("timeMax", 0)):
            rep.bad(rel, "Modes", "mode %r needs 0 < timeMin <= timeMax" % m.get("mode"))


REPEAT_WINDOW = 50


def search_list(r, scenes):
    """The item names a level asks for as a player sees it, or None when it names nothing."""
    sc = scenes.get(str(r.get("scene", "")).lower())
    if sc is None or r.get("mode") not in MODES:
        return None
    pattern = (sil_pattern if r["mode"] == "silhouette" else std_pattern)(r.get("diff", 0), r.get("layout", 0))
    return sc["items"].get(pattern)


def shares_too_much(a, b):
    """Two search lists feel like the same level when they share more than half of the shorter."""
    return len(set(a) & set(b)) * 2 > min(len(a), len(b))


def check_shared_lists(scenes, rep):
    """Two search lists of one scene share at most half of the shorter: the generator past the
    tables tells a scene's lists apart by pattern, so two that were nearly the same would bring
    one search back under another name."""
    lists = [(s, pattern, names) for s in sorted(scenes) for pattern, names in sorted(scenes[s]["items"].items())]
    for i, (s, pattern, names) in enumerate(lists):
        for s2, pattern2, other in lists[:i]:
            if s2 == s and shares_too_much(names, other):
                rep.bad(s, "pattern %s" % pattern, "shares %s with %s's %s (at most half of the shorter list)" % (
                    ", ".join(sorted(set(names) & set(other))), s2, pattern2))


def check_repeats(records, scenes, rep, window=REPEAT_WINDOW):
    """No two levels within `window` of each other share more than half of their search list, in
    the view of every cohort (a cohort's variants change scene, difficulty and layout)."""
    by_lvl = {}
    for rel, r in records:
        if isinstance(r.get("lvl"), int):
            by_lvl.setdefault(r["lvl"], (rel, r))
    for cohort in ("A", "B", "C"):
        lists = []
        for n in sorted(by_lvl):
            rel, r = by_lvl[n]
            names = search_list(effective(r, cohort), scenes)
            if names:
                lists.append((n, rel, names))
        for i, (n, rel, names) in enumerate(lists):
            for m, _, other in lists[:i]:
                if n - m <= window and shares_too_much(names, other):
                    rep.bad(rel, "lvl %d [cohort %s]" % (n, cohort),
                            "shares %d of its %d items with level %d, %d levels before (at most half within %d levels)"
                            % (len(set(names) & set(other)), len(names), m, n - m, window))
                    break


def check_record(r, cohort, scenes, rep, rel, fld):
    fld = "%s [cohort %s]" % (fld, cohort)
    sc = scenes.get(r["scene"].lower())
    if sc is None:
        rep.bad(rel, fld + ".scene", "scene %r has no bundle" % r["scene"])
        return
    if r["mode"] not in MODES:
        rep.bad(rel, fld + ".mode", "unknown mode %r" % r["mode"])
        return
    if r["mode"] == "silhouette":
        pattern = sil_pattern(r["diff"], r["layout"])
    else:
        pattern = std_pattern(r["diff"], r["layout"])
    names = sc["items"].get(pattern)
    if names is None:
        rep.bad(rel, fld, "scene %r holds no %s items for diff %d layout %d" % (r["scene"], r["mode"], r["diff"], r["layout"]))
        return
    if r["time"] < 0 and r["lvl"] != 0:
        pass  # the mode's configured time applies
    if r["tutorItem"] and r["tutorItem"].lower() not in names:
        rep.bad(rel, fld + ".tutorItem", "%r is not an item of this level" % r["tutorItem"])
    if r["tutorhint"] == 1 and r["tutorhintitem"] not in names:
        rep.bad(rel, fld + ".tutorhintitem", "%r is not an item of this level" % r["tutorhintitem"])
    if r["tutorbomb"] == 1 and r["mode"] != "bomb":
        rep.bad(rel, fld + ".tutorbomb", "the bomb lesson needs a bomb level")
    if r["tutorsilhouette"] == 1 and r["mode"] != "silhouette":
        rep.bad(rel, fld + ".tutorsilhouette", "the silhouette lesson needs a silhouette level")
    if r["mode"] == "bomb":
        # The third panel slot never carries the bomb, so one item fewer can.
        candidates = len(names) - 1 if len(names) >= 3 else len(names)
        if not (-1 <= r["bombindx"] < candidates):
            rep.bad(rel, fld + ".bombindx", "%d is out of range (%d candidates)" % (r["bombindx"], candidates))
    if r["lvl"] == 1:
        if len(names) < 3 or "wateringcan" not in names:
            rep.bad(rel, fld, "level 1 needs at least three items, one of them the wateringcan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data", required=True, help="the built data folder")
    ap.add_argument("--sheets", help="folder for the contact sheets")
    ap.add_argument("--contents", help="the committed crimescenes_contents.json to compare")
    ap.add_argument("--min-scenes", type=int, default=8)
    ap.add_argument("--recipes", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "scenes"),
                    help="the scene recipes and item catalogue")
    ap.add_argument("--layout", help="the builder's layout records (one <scene>.layout.json each)")
    ap.add_argument("--cache", help="folder shared by the build folders: a run over exactly the inputs of an earlier "
                                    "passing run says so instead of checking them again")
    a = ap.parse_args()
    key = None
    if a.cache:
        key = _inputs_key(a)
        passed = os.path.join(a.cache, "validated", key)
        if os.path.exists(passed):
            with open(passed, encoding="utf-8") as fh:
                print("validate_content: these bundles, layouts, recipes and tables passed before (%s); "
                      "not checked again, no contact sheets written" % fh.read().strip())
            return 0
    import build_scenes
    catalogue = build_scenes.load_items(os.path.join(a.recipes, "items.tsv"))
    rep = Report()
    bdir = os.path.join(a.data, "bundles", "crimescenes")
    names = sorted(os.listdir(bdir)) if os.path.isdir(bdir) else []
    names = [n for n in names if not n.endswith(".tmp")]
    if len(names) < a.min_scenes:
        rep.bad(os.path.relpath(bdir), "scenes", "%d scene bundles, at least %d expected" % (len(names), a.min_scenes))
    scenes = {}
    for n in names:
        sc = Scene(os.path.join(bdir, n), rep)
        if not sc.ok:
            continue
        info = check_scene(sc, rep)
        scenes[n] = info
        recipe_path = os.path.join(a.recipes, n + ".json")
        if not os.path.exists(recipe_path):
            rep.bad(sc.file, "recipe", "no recipe %s" % os.path.relpath(recipe_path))
        else:
            with open(recipe_path, encoding="utf-8") as fh:
                recipe = json.load(fh)
            layout = None
            if a.layout:
                lp = os.path.join(a.layout, n + build_scenes.LAYOUT_SUFFIX)
                try:
                    with open(lp, encoding="utf-8") as fh:
                        layout = json.load(fh)
                except (OSError, ValueError) as e:
                    rep.bad(os.path.relpath(lp), "file", "cannot be read: %s" % e)
            check_coherence(sc, recipe, catalogue, layout, rep)
        if a.sheets:
            contact_sheet(sc, info, os.path.join(a.sheets, n + ".png"))
    if a.contents:
        doc = _load_json(a.contents, rep)
        if doc is not None:
            listed = doc.get("scenes", {})
            for n, info in scenes.items():
                want = {"pairs": info["pairs"], "silhouettePairs": info["silhouettePairs"]}
                got = listed.get(n)
                if got is None or sorted(map(tuple, got.get("pairs", []))) != sorted(map(tuple, want["pairs"])) or \
                        sorted(map(tuple, got.get("silhouettePairs", []))) != sorted(map(tuple, want["silhouettePairs"])):
                    rep.bad(os.path.relpath(a.contents), "scenes.%s" % n, "does not match the bundle's contents")
            for n in listed:
                if n not in scenes:
                    rep.bad(os.path.relpath(a.contents), "scenes.%s" % n, "names a scene without a bundle")
    check_shared_lists(scenes, rep)
    check_levels(a.data, scenes, rep)
    for p in rep.problems:
        print(p)
    total = sum(len(i["items"]) for i in scenes.values())
    print("validate_content: %d scenes, %d level patterns, %d problems" % (len(scenes), total, len(rep.problems)))
    if key and not rep.problems:
        passed = os.path.join(a.cache, "validated", key)
        os.makedirs(os.path.dirname(passed), exist_ok=True)
        with open(passed + ".tmp", "w", encoding="utf-8") as fh:
            fh.write("in %s\n" % os.path.abspath(a.data))
        os.replace(passed + ".tmp", passed)
    return 1 if rep.problems else 0


def _inputs_key(a):
    """Everything a run reads: the bundles and layout records, the recipes and catalogue, the
    level tables, the contents file, this checker and the rules it applies, and its options."""
    import hashlib
    h = hashlib.sha1()
    here = os.path.dirname(os.path.abspath(__file__))
    files = [os.path.abspath(__file__)] + sorted(
        os.path.join(here, "..", "scenes", n) for n in os.listdir(os.path.join(here, "..", "scenes")) if n.endswith(".py"))
    for folder, suffix in ((os.path.join(a.data, "bundles", "crimescenes"), ""), (a.layout, ".json"), (a.recipes, ""),
                           (os.path.join(a.data, "diffs"), ".json")):
        if folder and os.path.isdir(folder):
            files += sorted(os.path.join(folder, n) for n in os.listdir(folder)
                            if n.endswith(suffix) and not n.endswith(".tmp") and os.path.isfile(os.path.join(folder, n)))
    if a.contents:
        files.append(a.contents)
    h.update(repr((a.min_scenes,)).encode())
    for p in files:
        h.update(os.path.basename(p).encode())
        try:
            with open(p, "rb") as fh:
                h.update(fh.read())
        except OSError:
            h.update(b"missing")
    return h.hexdigest()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Small scenes that show each coherence check of the validator failing, beside one that passes;
and the mask operations the builder and the validator share, against the image library's own.

Run by ctest (content_validator_checks). Every case starts from the same fair little room, breaks
one thing in it and expects the validator to name that fault, and nothing when nothing is broken.
"""
import copy
import io
import os
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scenes"))
import validate_content as vc  # noqa: E402
import masks  # noqa: E402
import sprite  # noqa: E402
from bundlefile import write_bundle  # noqa: E402

W, H = 1024, 768   # one picture pixel per layout unit

CATALOGUE = {
    "cup": {"cm": 10.0, "place": "any", "themes": "kitchen", "mirror": "0"},
    "pan": {"cm": 30.0, "place": "any", "themes": "kitchen", "mirror": "0"},
    "box": {"cm": 30.0, "place": "any", "themes": "kitchen", "mirror": "1"},
    "ball": {"cm": 20.0, "place": "any", "themes": "kitchen", "mirror": "1"},
    "star": {"cm": 20.0, "place": "any", "themes": "kitchen", "mirror": "1"},
    "cross": {"cm": 20.0, "place": "any", "themes": "kitchen", "mirror": "1"},
    "plate": {"cm": 20.0, "place": "any", "themes": "kitchen", "mirror": "1"},
    "lamp": {"cm": 40.0, "place": "any", "themes": "kitchen", "mirror": "0"},
}
RECIPE = {"themes": ["kitchen"], "scale": 1.6}
SUPPORTS = [{"kind": "line", "name": "shelf", "x0": 100, "x1": 500, "y": 300, "scale": None},
            {"kind": "hook", "name": "hook", "x": 620, "y": 100, "scale": None},
            {"kind": "floor", "name": "floor", "x0": 20, "x1": 1000, "y0": 450, "y1": 740, "scale": None}]
FRAMES = [(700, 900, 420, 650)]   # a table standing on the floor: its feet at 676


def solid(w, h, colour=(200, 120, 60)):
    return Image.new("RGBA", (w, h), colour + (255,))


def disc(d, colour=(190, 70, 60)):
    im = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    ImageDraw.Draw(im).ellipse([0, 0, d - 1, d - 1], fill=colour + (255,))
    return im


def star(d):
    im = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    pts = []
    import math
    for k in range(10):
        r = d / 2 if k % 2 == 0 else d / 5
        a = math.pi / 2 + k * math.pi / 5
        pts.append((d / 2 + r * math.cos(a), d / 2 - r * math.sin(a)))
    ImageDraw.Draw(im).polygon(pts, fill=(230, 190, 60, 255))
    return im


def cross(d):
    im = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    dr = ImageDraw.Draw(im)
    dr.rectangle([d // 3, 0, 2 * d // 3, d - 1], fill=(60, 140, 200, 255))
    dr.rectangle([0, d // 3, d - 1, 2 * d // 3], fill=(60, 140, 200, 255))
    return im


def traced_polygon(img):
    """The picture's outline as a node polygon (centred, y up), traced the way the builder does."""
    w, h = img.size
    return [[x - w / 2, h / 2 - y] for x, y in sprite.trace_polygon(img)]


def fair_room():
    """The pieces of a fair room: name -> dict(img, x, y (top-left, picture pixels), poly, group)."""
    return {
        "cup": dict(img=solid(40, 44), x=200, y=256, group=("standart", 1, 1)),     # on the shelf
        "pan": dict(img=solid(44, 60, (120, 120, 130)), x=600, y=100, group=("standart", 1, 1)),  # on the hook
        "box": dict(img=solid(60, 50, (150, 110, 70)), x=300, y=550, group=("standart", 1, 1)),   # on the floor
        "ball": dict(img=disc(50), x=100, y=650, group=("silhouette", 1, 1)),
        "star": dict(img=star(60), x=450, y=640, group=("silhouette", 1, 1)),
        "cross": dict(img=cross(56), x=560, y=644, group=("silhouette", 1, 1)),
    }


def write_scene(path, pieces):
    sprites, blobs = [], []
    nodes = [{"name": "room", "parent": -1, "pos": [0, 0, 0], "components": []}]

    def add(img):
        buf = io.BytesIO()
        img.save(buf, format="PNG")
        sprites.append({"name": "s%d" % len(sprites), "blob": len(blobs), "width": img.size[0], "height": img.size[1],
                        "pivot": [0.5, 0.5]})
        blobs.append(buf.getvalue())
        return len(sprites) - 1

    nodes.append({"name": "background", "parent": 0, "pos": [W / 2, H / 2, 0], "sprite": add(solid(W, H, (210, 200, 180))),
                  "sortOrder": 0, "components": [{"type": "HOGameBackground"}]})
    hidden, passive, sort = [], [], 1
    pairs, sil = set(), set()
    for name, p in pieces.items():
        img = p["img"]
        pos = [p["x"] + img.size[0] / 2, H - (p["y"] + img.size[1] / 2), 0]
        node = {"name": name, "parent": 0, "pos": pos, "sprite": add(img), "sortOrder": sort}
        sort += 1
        if p.get("group") is None:
            node["name"] = name + "_clutter"
            node["components"] = [{"type": "HOGamePassiveItem"}]
            nodes.append(node)
            passive.append(len(nodes) - 1)
            continue
        # an item wanted by several levels carries each level's pattern in its name
        groups = p["group"] if isinstance(p["group"], list) else [p["group"]]
        node["name"] = name
        for gk, d, l in groups:
            node["name"] += ("_silhouette_%d_%d" if gk == "silhouette" else "_item01_diff%d_layout_%d") % (d, l)
            (sil if gk == "silhouette" else pairs).add((d, l))
        node["polygon"] = p.get("poly") or traced_polygon(img)
        node["components"] = [{"type": "HOGameHiddenItem", "itemName": name}]
        nodes.append(node)
        hidden.append(len(nodes) - 1)
    nodes[0]["components"] = [{"type": "HOGameSceneManager", "hiddenItems": hidden, "passiveItems": passive,
                               "patchItems": [], "backgroundItem": 1}]
    header = {"name": os.path.basename(path), "sceneWidth": W, "sceneHeight": H, "pixelsPerUnit": 1, "sprites": sprites,
              "nodes": nodes, "contents": {"pairs": sorted(map(list, pairs)), "silhouettePairs": sorted(map(list, sil))}}
    write_bundle(path, header, blobs)


def layout_of(pieces, **changes):
    out = []
    for name, p in pieces.items():
        d = {"name": name, "kind": "item" if p.get("group") else "clutter", "flip": False, "rot": 0,
             "long": float(max(p["img"].size)), "surface": None}
        d.update(changes.get(name, {}))
        out.append(d)
    return {"pieces": out}


def problems(pieces, layout=None, catalogue=CATALOGUE, recipe=RECIPE):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "room")
        write_scene(path, pieces)
        rep = vc.Report()
        sc = vc.Scene(path, rep)
        assert sc.ok, rep.problems
        vc.check_scene(sc, rep)
        vc.check_coherence(sc, recipe, catalogue, layout if layout is not None else layout_of(pieces), rep,
                           supports=SUPPORTS, frames=FRAMES)
        return rep.problems


def moved(pieces, name, **kw):
    p = copy.deepcopy(pieces)
    p[name].update(kw)
    return p


class CoherenceChecks(unittest.TestCase):
    def test_a_fair_room_passes(self):
        self.assertEqual(problems(fair_room()), [])

    def test_each_fault_is_named(self):
        room = fair_room()
        lamp_img = Image.new("RGBA", (90, 40), (0, 0, 0, 0))
        dr = ImageDraw.Draw(lamp_img)
        dr.rectangle([0, 0, 39, 39], fill=(200, 60, 50, 255))      # the shade
        dr.rectangle([40, 18, 49, 21], fill=(90, 90, 90, 255))      # a thin joint
        dr.rectangle([50, 4, 89, 35], fill=(200, 60, 50, 255))     # the thick arm
        shade_only = [[-45, -20], [-5, -20], [-5, 20], [-45, 20]]
        outline = Image.new("RGBA", (50, 50), (0, 0, 0, 0))
        ImageDraw.Draw(outline).rectangle([0, 0, 49, 49], outline=(200, 60, 50, 255), width=3)
        off_theme = dict(CATALOGUE, cup=dict(CATALOGUE["cup"], themes="party"))
        cases = [
            ("mirrored text picture", dict(layout=layout_of(room, cup={"flip": True})), "drawn mirrored"),
            ("floating above the shelf", dict(pieces=moved(room, "cup", y=220)), "floats"),
            ("hanging off the hook", dict(pieces=moved(room, "pan", x=700, y=160)), "floats"),
            ("floor hidden behind the table", dict(pieces=moved(room, "box", x=770, y=560)), "floats"),
            ("too big for its class", dict(layout=layout_of(room, cup={"long": 140.0})), "outside its size class"),
            ("too small for its class", dict(layout=layout_of(room, box={"long": 20.0})), "outside its size class"),
            ("off the scene's themes", dict(catalogue=off_theme), "off theme"),
            ("two discs in silhouette", dict(pieces=dict(room, plate=dict(img=disc(52, (240, 240, 240)), x=800, y=690))),
             "ambiguous silhouette"),
            ("hit area without the lamp's arm", dict(pieces=dict(room, lamp=dict(img=lamp_img, x=150, y=710, poly=shade_only,
                                                                                  group=("standart", 1, 1)))),
             "misses a thick part"),
            ("outline only", dict(pieces=moved(room, "box", img=outline)), "only as an outline"),
            ("pure black", dict(pieces=moved(room, "box", img=solid(60, 50, (12, 10, 10)))), "almost all black"),
            ("under the pause button", dict(pieces=dict(room, lamp=dict(img=solid(30, 30), x=2, y=2, group=("standart", 1, 1)))),
             "no finger can take it"),
        ]
        for label, kw, expected in cases:
            with self.subTest(label):
                got = problems(kw.get("pieces", room), kw.get("layout"), kw.get("catalogue", CATALOGUE))
                self.assertTrue(any(expected in p for p in got), "%s: expected %r in %s" % (label, expected, got))



class SharedItems(unittest.TestCase):
    """An item wanted by two levels is drawn once; its name carries both levels' patterns."""

    def scene(self, pieces):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "room")
            write_scene(path, pieces)
            rep = vc.Report()
            sc = vc.Scene(path, rep)
            self.assertTrue(sc.ok, rep.problems)
            return vc.check_scene(sc, rep), rep.problems

    def test_counted_in_each_of_its_levels(self):
        room = fair_room()
        for n in ("cup", "pan", "box"):
            room[n]["group"] = [("standart", 1, 1), ("standart", 1, 2)]
        for n in ("ball", "star", "cross"):
            room[n]["group"] = [("silhouette", 1, 1), ("standart", 2, 1)]
        found, probs = self.scene(room)
        self.assertEqual(probs, [])
        self.assertEqual(found["pairs"], [[1, 1], [1, 2], [2, 1]])
        self.assertEqual(sorted(found["items"]["_item01_diff1_layout_2"]), ["box", "cup", "pan"])
        self.assertEqual(sorted(found["items"]["_item01_diff2_layout_1"]), ["ball", "cross", "star"])
        self.assertEqual(sorted(found["items"]["_silhouette_1_1"]), ["ball", "cross", "star"])

    def test_layout_one_is_not_layout_twelve(self):
        self.assertTrue(vc.name_matches("cup_item01_diff1_layout_1_silhouette_2_1", "_item01_diff1_layout_1"))
        self.assertFalse(vc.name_matches("cup_item01_diff1_layout_12", "_item01_diff1_layout_1"))

    def test_a_level_named_twice_is_refused(self):
        room = fair_room()
        room["cup"]["group"] = [("standart", 1, 1), ("standart", 1, 1)]
        _, probs = self.scene(room)
        self.assertTrue(any("one level pattern twice" in p for p in probs), probs)


class RepeatedSearchLists(unittest.TestCase):
    """Levels close to each other must not ask for (nearly) the same items, in any cohort's view."""
    SCENES = {
        "den": {"items": {vc.std_pattern(1, 1): ["a", "b", "c", "d", "e"],
                          vc.std_pattern(1, 2): ["a", "b", "c", "x", "y"],     # 3 of 5 shared with 1_1
                          vc.std_pattern(1, 3): ["a", "b", "f", "g", "h"],     # 2 of 5: at most half
                          vc.sil_pattern(1, 1): ["p", "q", "r", "s", "t"]}},
        "hut": {"items": {vc.std_pattern(1, 1): ["c", "d", "e", "k", "m"]}},  # 3 of den 1_1's names
    }

    def run_table(self, *recs):
        rep = vc.Report()
        vc.check_repeats([("t.json", dict(r)) for r in recs], self.SCENES, rep)
        return rep.problems

    def test_cases(self):
        den = lambda n, l=1, **kw: dict(lvl=n, scene="den", mode="standart", diff=1, layout=l, **kw)  # noqa: E731
        cases = [
            ("different lists", [den(1), den(2, 3)], None),
            ("the same list two levels apart", [den(1), den(3)], "lvl 3 [cohort A]"),
            ("more than half shared", [den(1), den(2, 2)], "shares 3 of its 5 items with level 1"),
            ("the same names in another scene", [den(1), dict(den(2), scene="hut")], "shares 3"),
            ("the same list 50 levels apart", [den(1), den(51)], "lvl 51"),
            ("the same list 51 levels apart", [den(1), den(52)], None),
            ("a silhouette level of the same pair", [den(1), dict(den(2), mode="silhouette")], None),
            ("only cohort C's scene repeats", [dict(den(1), scene="hut"), dict(den(2), scene="hut", scene_C="den"),
                                               den(3)], "lvl 3 [cohort C]"),
            ("only cohort B's layout repeats", [den(1), den(2, 3, layout_B=1)], "lvl 2 [cohort B]"),
        ]
        for label, recs, expected in cases:
            with self.subTest(label):
                got = self.run_table(*recs)
                if expected is None:
                    self.assertEqual(got, [])
                else:
                    self.assertTrue(any(expected in p for p in got), "expected %r in %s" % (expected, got))


    def test_lists_that_share_more_than_half(self):
        rep = vc.Report()
        vc.check_shared_lists(self.SCENES, rep)
        got = sorted(p.split(": ")[0] + " " + p.split(": ")[1] for p in rep.problems)
        # den 1_2 shares three of five with den 1_1; den 1_3 only two; hut is another scene.
        self.assertEqual(got, ["den pattern _item01_diff1_layout_2"], rep.problems)


class MaskOperations(unittest.TestCase):
    """The run-based mask operations must give exactly what the image library's paint-bucket fill
    and rank filters give (the builder's output is byte-for-byte reproducible), and number parts
    in the order of their first pixel."""

    def test_same_as_the_image_library(self):
        from PIL import ImageFilter
        rng = np.random.default_rng(7)
        for case in range(50):
            h, w = (int(v) for v in rng.integers(1, 40, 2))
            m = rng.random((h, w)) < rng.uniform(0.1, 0.9)
            k = int(rng.integers(0, 12))
            im = Image.fromarray(m.astype(np.uint8) * 255)
            bucket = Image.new("L", (w + 2, h + 2), 0)
            bucket.paste(im, (1, 1))
            ImageDraw.floodfill(bucket, (0, 0), 128)
            with self.subTest(case=case, h=h, w=w, k=k):
                np.testing.assert_array_equal(masks.fill_holes(m), np.asarray(bucket)[1:-1, 1:-1] != 128)
                np.testing.assert_array_equal(masks.grow(m, k), np.asarray(im.filter(ImageFilter.MaxFilter(2 * k + 1))) > 0)
                np.testing.assert_array_equal(masks.shrink(m, k), np.asarray(im.filter(ImageFilter.MinFilter(2 * k + 1))) > 0)

    def test_parts_numbered_by_first_pixel(self):
        m = np.array([[0, 0, 0, 1, 0],
                      [1, 0, 0, 0, 1],     # the right pair touches at a corner: one part
                      [1, 0, 1, 1, 0],
                      [0, 0, 0, 0, 0],
                      [1, 1, 0, 0, 1]], dtype=bool)
        labels, sizes = masks.label(m)
        self.assertEqual(sizes, [0, 4, 2, 2, 1])
        self.assertEqual(labels[0, 3], 1)
        self.assertEqual(labels[2, 2], 1)
        self.assertEqual(labels[1, 0], 2)
        self.assertEqual(labels[4, 0], 3)
        four, four_sizes = masks.label(m, diagonal=False)
        self.assertEqual(len(four_sizes), 7)     # without corners: 0,3 / 1,4 / 2,2-3 apart
        ring = np.ones((5, 5), dtype=bool)
        ring[2, 2] = False
        self.assertTrue(masks.fill_holes(ring).all())
        ring[2, 0] = False                       # a notch from the border is not a hole
        ring[2, 1] = False
        self.assertFalse(masks.fill_holes(ring)[2, 1])

class SharedPassingRun(unittest.TestCase):
    def test_a_changed_input_is_checked_again(self):
        import argparse
        with tempfile.TemporaryDirectory() as tmp:
            bundles = os.path.join(tmp, "data", "bundles", "crimescenes")
            os.makedirs(bundles)
            os.makedirs(os.path.join(tmp, "data", "diffs"))
            write_scene(os.path.join(bundles, "room"), fair_room())
            a = argparse.Namespace(data=os.path.join(tmp, "data"), layout=None, recipes=tmp, contents=None, min_scenes=1)
            before = vc._inputs_key(a)
            self.assertEqual(before, vc._inputs_key(a), "the same inputs give the same key")
            write_scene(os.path.join(bundles, "room"), moved(fair_room(), "cup", y=200))
            self.assertNotEqual(before, vc._inputs_key(a), "a moved item is a new input")


if __name__ == "__main__":
    unittest.main()

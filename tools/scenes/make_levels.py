#!/usr/bin/python3
"""Writes the authored level tables (levels 1..300) and the base table for generated levels.

    make_levels.py [--out content/data/diffs]

The tables are generated once and committed; they read from the scene recipes which items each
scene holds, so tutorial names always exist in their level. The plan:
  - level 1: kitchen, the first-level guidance on the watering can, no time limit;
  - level 2: the hint lesson (no time limit); level 3: the timer lesson; level 4: the swipe pan;
    level 5: the first silhouette level with its lesson; level 8: the first bomb level with its
    lesson;
  - from there the scenes take turns, the number of items rises (5 -> 7 -> 9), the time per item
    falls, and silhouette and bomb levels become more frequent;
  - some records carry cohort variants: B gets a little more time, C sometimes another scene or
    an easier difficulty;
  - no two levels within 50 of each other share more than half of their search list, in any
    cohort's view: each level takes a layout of its drawn difficulty that none of the last 50
    levels used, in its turn's scene or another one, else the nearest difficulty (the validator
    checks it).
"""
import argparse
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_scenes import ROOT, load_recipe, parse_key, scene_names  # noqa: E402

# The scenes in the order the level tables take them; only those whose recipe exists are used.
ORDER = ["kitchen", "office", "garden", "bedroom", "garage", "library", "street", "cabin", "hotel", "shop", "museum", "train"]


def level_plan(n, rnd, scenes):
    """Chooses scene, mode, difficulty and layout for level n (n >= 9)."""
    scene = scenes[(n - 1) % len(scenes)]
    progress = (n - 9) / 291.0                      # 0 at level 9, 1 at level 300
    p_sil = 0.10 + 0.08 * progress
    p_bomb = 0.10 + 0.12 * progress
    r = rnd.random()
    mode = "silhouette" if r < p_sil else ("bomb" if r < p_sil + p_bomb else "standart")
    # Difficulty: mostly 1 early, 2 in the middle, 3 late, with some easier breathers.
    if n <= 30:
        weights = [0.65, 0.35, 0.0]
    elif n <= 80:
        weights = [0.25, 0.55, 0.20]
    elif n <= 160:
        weights = [0.10, 0.45, 0.45]
    else:
        weights = [0.05, 0.30, 0.65]
    diff = rnd.choices([1, 2, 3], weights)[0]
    if mode == "silhouette":
        diff = min(diff, 2)
        layout = 1
    else:
        layout = rnd.choice([1, 2])
    return scene, mode, diff, layout


def level_time(n, mode, items):
    """Seconds for a level: generous at first, tighter later; bomb levels a little shorter."""
    progress = min(1.0, max(0.0, (n - 3) / 297.0))
    per_item = 34 - 15 * progress
    if mode == "silhouette":
        per_item += 4
    t = items * per_item
    if mode == "bomb":
        t *= 0.9
    return int(round(t / 5.0) * 5)


REPEAT_WINDOW = 50
COHORTS = ("A", "B", "C")


def shares_too_much(a, b):
    """Two search lists feel like the same level when they share more than half of the shorter."""
    return len(set(a) & set(b)) * 2 > min(len(a), len(b))


def cohort_view(rec, cohort):
    """The (scene, mode, diff, layout) a player of the cohort meets in this record."""
    def pick(k):
        return rec.get("%s_%s" % (k, cohort), rec[k]) if cohort != "A" else rec[k]
    return pick("scene"), pick("mode"), pick("diff"), pick("layout")


def build(out_dir):
    scenes = [s for s in ORDER if s in scene_names()]
    recipes = {s: load_recipe(s) for s in scenes}

    def names(scene, mode, d, l):
        table = recipes[scene]["silhouette" if mode == "silhouette" else "pairs"]
        return table["%d_%d" % (d, l)]

    def layouts(scene, mode, d):
        table = recipes[scene]["silhouette" if mode == "silhouette" else "pairs"]
        return sorted(l for dd, l in (parse_key(k) for k in table) if dd == d)

    # What each cohort asked for lately: a level's list must not share more than half with any of
    # the REPEAT_WINDOW levels before it, or a player meets the same search again and again.
    history = {c: [] for c in COHORTS}

    def fresh(n, cohort, lst):
        return not any(n - m <= REPEAT_WINDOW and shares_too_much(lst, old) for m, old in history[cohort])

    def fresh_for_all(n, scene, mode, d, l):
        lst = names(scene, mode, d, l)
        return all(fresh(n, c, lst) for c in COHORTS)

    def choose(n, scene, mode, d, prev_scene):
        """The drawn scene, mode and difficulty with a layout nobody met lately; else another scene
        at that difficulty (the curve matters more than the scenes' turns), then the nearest
        difficulty, then a plain search instead of a silhouette one."""
        order = [scene] + [s for s in scenes if s not in (scene, prev_scene)]
        for m in ([mode, "standart"] if mode == "silhouette" else [mode]):
            for dd in sorted((1, 2, 3), key=lambda x: (abs(x - d), -x)):
                if m == "silhouette" and dd > 2:
                    continue
                for s in order:
                    ls = layouts(s, m, dd)
                    rnd.shuffle(ls)
                    for l in ls:
                        if fresh_for_all(n, s, m, dd, l):
                            return s, m, dd, l
        return scene, mode, d, layouts(scene, mode, d)[0]   # nothing fresh: the tables check says so

    rnd = random.Random(20240601)
    records = []
    fixed = {
        1: dict(scene="kitchen", mode="standart", diff=1, layout=1, time=0, tutorItem="wateringcan"),
        2: dict(scene="office", mode="standart", diff=1, layout=1, time=0, tutorhint=1),
        3: dict(scene="garden", mode="standart", diff=1, layout=1, tutortimer=1),
        4: dict(scene="bedroom", mode="standart", diff=1, layout=1, tutorswipe=1),
        5: dict(scene="garage", mode="silhouette", diff=1, layout=1, tutorsilhouette=1),
        6: dict(scene="library", mode="standart", diff=1, layout=2),
        7: dict(scene="street", mode="standart", diff=1, layout=1),
        8: dict(scene="cabin", mode="bomb", diff=1, layout=1, tutorbomb=1, bombindx=0),
    }
    for n in range(1, 301):
        if n in fixed and fixed[n]["scene"] in scenes:
            rec = dict(fixed[n])
        else:
            scene, mode, d, l = level_plan(n, rnd, scenes)
            if n <= 8:
                # Nothing before its lesson: the first levels are plain searches.
                mode, d, l = "standart", 1, 1 + n % 2
            else:
                scene, mode, d, l = choose(n, scene, mode, d, records[-1]["scene"] if records else None)
            rec = dict(scene=scene, mode=mode, diff=d, layout=l)
        items = names(rec["scene"], rec["mode"], rec["diff"], rec["layout"])
        if rec.get("tutorhint"):
            rec["tutorhintitem"] = items[1]
        if "time" not in rec:
            rec["time"] = level_time(n, rec["mode"], len(items))
        if rec["mode"] == "bomb" and "bombindx" not in rec:
            # Mostly a random bomb; now and then a fixed one (the third slot never carries it).
            rec["bombindx"] = -1 if rnd.random() < 0.7 else rnd.randrange(0, len(items) - 1)
        if n > 8:
            if n % 10 == 0:
                rec["time_B"] = int(rec["time"] * 1.2 / 5) * 5
            if n % 15 == 0:
                other = [s for s in scenes if s != rec["scene"] and rec["layout"] in layouts(s, rec["mode"], rec["diff"])
                         and fresh(n, "C", names(s, rec["mode"], rec["diff"], rec["layout"]))]
                if other:
                    rec["scene_C"] = rnd.choice(other)
            if n % 25 == 0 and rec["mode"] != "silhouette" and rec["diff"] > 1 and fresh(
                    n, "C", names(rec.get("scene_C", rec["scene"]), rec["mode"], rec["diff"] - 1, rec["layout"])):
                rec["diff_C"] = rec["diff"] - 1
                rec["time_C"] = level_time(n, rec["mode"], len(names(rec.get("scene_C", rec["scene"]), rec["mode"],
                                                                       rec["diff_C"], rec["layout"])))
            if n % 40 == 0 and rec["mode"] == "standart":
                rec["mode_B"] = "bomb"
        for c in COHORTS:
            history[c].append((n, names(*cohort_view(rec, c))))
        out = {"lvl": n, "scene": rec["scene"], "mode": rec["mode"], "diff": rec["diff"], "layout": rec["layout"],
               "time": rec["time"]}
        for k in ("scene_B", "scene_C", "mode_B", "mode_C", "diff_B", "diff_C", "layout_B", "layout_C", "time_B", "time_C",
                  "tutortimer", "tutorhint", "tutorhintitem", "tutorbomb", "tutorsilhouette", "tutorswipe", "bombindx", "tutorItem"):
            if k in rec:
                out[k] = rec[k]
        records.append(out)

    os.makedirs(out_dir, exist_ok=True)
    for start in range(1, 301, 50):
        block = records[start - 1:start + 49]
        lines = ",\n".join("  " + json.dumps(r, ensure_ascii=False, separators=(", ", ": ")) for r in block)
        with open(os.path.join(out_dir, "LevelSettings_%d_%d.json" % (start, start + 49)), "w", encoding="utf-8") as f:
            f.write('{"LevelsDiff": [\n' + lines + "\n]}\n")
    # The base table draws only what every scene holds.
    common = None
    common_sil = None
    for s in scenes:
        p = {parse_key(k) for k in recipes[s]["pairs"]}
        q = {parse_key(k) for k in recipes[s].get("silhouette", {})}
        common = p if common is None else common & p
        common_sil = q if common_sil is None else common_sil & q
    diffs = [{"diff": d, "layout": l, "silhouette": 1 if (d, l) in common_sil else 0} for d, l in sorted(common)]
    base = {"SceneNames": scenes, "Diffs": diffs,
            "Modes": [{"mode": "standart", "timeMin": 140, "timeMax": 200},
                      {"mode": "bomb", "timeMin": 130, "timeMax": 180},
                      {"mode": "silhouette", "timeMin": 150, "timeMax": 210}]}
    with open(os.path.join(out_dir, "LevelSettingsBase.json"), "w", encoding="utf-8") as f:
        f.write('{"SceneNames": %s,\n "Diffs": [\n%s\n ],\n "Modes": [\n%s\n ]}\n' % (
            json.dumps(base["SceneNames"]),
            ",\n".join("  " + json.dumps(d, separators=(", ", ": ")) for d in base["Diffs"]),
            ",\n".join("  " + json.dumps(m, separators=(", ", ": ")) for m in base["Modes"])))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "content", "data", "diffs"))
    a = ap.parse_args()
    build(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Soak: the autoplay bot plays the game from level 1 until it has won a given level, once in each
desktop advert mode, and the difficulty curve it met.

    tools/soak/soak.py [--game build/release/seekwell] [--until 320] [--out build/soak]
                       [--modes normal,never-ready,fail] [--seed 1]
    tools/soak/soak.py --report build/soak [--plot docs/difficulty.png] [--table]

Each run is a real game process (headless, the real main loop, screens and taps) on a new
player's store (in memory), with the three starting hints and the lives clock; the bot's JSON lines go to OUT/MODE.jsonl.
One summary line per mode, then one for the whole soak, e.g.

    soak normal: won level 320 after 412 attempts (306 levels won first try), 2.1 min
    soak: 3 of 3 modes reached level 320

--report reads the lines back and prints (or draws) the curve per band of 25 levels: the share
of levels won at the first attempt, the share of attempts won when the bot played to win (its
other plans lose on purpose: time-outs, bombs, restarts), the game seconds a level took over
all its attempts, and the hints used per level. Exit status 1 when a mode did not reach the level.
"""
import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BAND = 25


def run_mode(game, mode, until, out, seed):
    path = os.path.join(out, mode + ".jsonl")
    # A player who keeps losing replays: allow several attempts per level on average. The bot
    # plays on a store of its own (in memory), never on a player's save.
    attempts = until * 4
    cmd = [game, "--headless", "--autoplay", str(attempts), "--until-level", str(until),
           "--ads", mode, "--seed", str(seed)]
    log = open(os.path.join(out, mode + ".log"), "wb")
    return subprocess.Popen(cmd, stdout=open(path, "wb"), stderr=log), path


def read_lines(path):
    rows = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("{"):
                    try:
                        rows.append(json.loads(line))
                    except ValueError:
                        pass  # a line cut short by a killed run
    except OSError:
        pass
    return rows


def levels(rows):
    """Per level: attempts, won at the first attempt, game seconds over all attempts, hints."""
    per = {}
    for r in rows:
        lv = per.setdefault(r["level"], {"attempts": 0, "first": None, "seconds": 0.0, "hints": 0, "won": False,
                                         "tries": 0, "wins": 0})
        lv["attempts"] += 1
        if r.get("plan") == "win":      # attempts the bot played to win, whatever it drew
            lv["tries"] += 1
            lv["wins"] += r["result"] == "Success"
        if lv["first"] is None:
            lv["first"] = r["result"] == "Success"
        lv["won"] = lv["won"] or r["result"] == "Success"
        lv["seconds"] += float(r.get("seconds", 0.0))
        lv["hints"] += int(r.get("hintsUsed", 0))
    return per


def bands(per):
    out = []
    won = sorted(k for k, v in per.items() if v["won"])
    if not won:
        return out
    for lo in range(1, won[-1] + 1, BAND):
        ls = [per[k] for k in range(lo, lo + BAND) if k in per and per[k]["won"]]
        if not ls:
            continue
        out.append({"from": lo, "to": lo + BAND - 1, "levels": len(ls),
                    "first": sum(1 for v in ls if v["first"]) / len(ls),
                    "seconds": sum(v["seconds"] for v in ls) / len(ls),
                    "attempts": sum(v["attempts"] for v in ls) / len(ls),
                    "to_win": sum(v["wins"] for v in ls) / max(1, sum(v["tries"] for v in ls)),
                    "hints": sum(v["hints"] for v in ls) / len(ls)})
    return out


def summary(mode, rows, until, minutes=None):
    per = levels(rows)
    reached = any(r["level"] >= until and r["result"] == "Success" for r in rows)
    top = max((k for k, v in per.items() if v["won"]), default=0)
    first = sum(1 for v in per.values() if v["first"])
    tail = "" if minutes is None else ", %.1f min" % minutes
    if reached:
        return True, "soak %s: won level %d after %d attempts (%d levels won first try)%s" % (
            mode, until, len(rows), first, tail)
    return False, "soak %s: stopped at level %d after %d attempts, level %d not reached%s" % (
        mode, top, len(rows), until, tail)


def table(mode_bands):
    modes = list(mode_bands)
    head = "| levels | " + " | ".join(
        "%s: won first try / won playing to win / s per level / hints per level" % m for m in modes) + " |"
    lines = [head, "|---|" + "---|" * len(modes)]
    rows = max(len(b) for b in mode_bands.values())
    for i in range(rows):
        cells = []
        label = None
        for m in modes:
            b = mode_bands[m]
            if i < len(b):
                label = "%d-%d" % (b[i]["from"], b[i]["to"])
                cells.append("%.0f%% / %.0f%% / %.0f / %.2f" % (
                    100 * b[i]["first"], 100 * b[i]["to_win"], b[i]["seconds"], b[i]["hints"]))
            else:
                cells.append("")
        lines.append("| %s | %s |" % (label, " | ".join(cells)))
    return "\n".join(lines)


def plot(mode_bands, path):
    from PIL import Image, ImageDraw, ImageFont
    W, H, L, R, T, B = 900, 420, 70, 150, 30, 50
    img = Image.new("RGB", (W, H), (252, 250, 245))
    d = ImageDraw.Draw(img)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13)
    except OSError:
        font = ImageFont.load_default()
    colours = {"normal": (40, 110, 200), "never-ready": (200, 90, 40), "fail": (60, 150, 70)}
    top = max(b["to"] for bs in mode_bands.values() for b in bs)
    smax = max(b["seconds"] for bs in mode_bands.values() for b in bs) * 1.1
    pw, ph = W - L - R, H - T - B

    def x(level):
        return L + pw * (level - 1) / max(1, top - 1)

    d.rectangle([L, T, L + pw, T + ph], outline=(120, 120, 120))
    for i in range(0, 101, 25):
        y = T + ph * (1 - i / 100)
        d.line([L, y, L + pw, y], fill=(225, 225, 225))
        d.text((L - 40, y - 7), "%d%%" % i, fill=(60, 60, 60), font=font)
    for lv in range(0, top + 1, 50):
        d.text((x(max(lv, 1)) - 8, T + ph + 8), str(lv), fill=(60, 60, 60), font=font)
    d.text((L + pw / 2 - 20, H - 22), "level", fill=(30, 30, 30), font=font)
    d.text((L, 8), "thick: won at the first try   thin: won playing to win (left axis)   dashed: game s per level (0-%d s)"
           % smax, fill=(30, 30, 30), font=font)
    for n, (mode, bs) in enumerate(mode_bands.items()):
        c = colours.get(mode, (100, 100, 100))
        first = [(x((b["from"] + b["to"]) / 2), T + ph * (1 - b["first"])) for b in bs]
        secs = [(x((b["from"] + b["to"]) / 2), T + ph * (1 - b["seconds"] / smax)) for b in bs]
        to_win = [(x((b["from"] + b["to"]) / 2), T + ph * (1 - b["to_win"])) for b in bs]
        if len(first) > 1:
            d.line(first, fill=c, width=3)
            d.line(to_win, fill=c, width=1)
        for (x0, y0), (x1, y1) in zip(secs, secs[1:]):
            for k in range(0, 10, 2):       # dashes
                d.line([x0 + (x1 - x0) * k / 10, y0 + (y1 - y0) * k / 10,
                        x0 + (x1 - x0) * (k + 1) / 10, y0 + (y1 - y0) * (k + 1) / 10], fill=c, width=2)
        d.line([W - R + 15, T + 20 + 22 * n, W - R + 40, T + 20 + 22 * n], fill=c, width=3)
        d.text((W - R + 46, T + 13 + 22 * n), mode, fill=(30, 30, 30), font=font)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    img.save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "seekwell"))
    ap.add_argument("--until", type=int, default=320)
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "soak"))
    ap.add_argument("--modes", default="normal,never-ready,fail")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--report", metavar="DIR", help="read a finished soak instead of running one")
    ap.add_argument("--plot", metavar="PNG")
    ap.add_argument("--table", action="store_true")
    a = ap.parse_args()
    modes = [m for m in a.modes.split(",") if m]

    out = a.report or a.out
    timings = {}
    if not a.report:
        if not os.access(a.game, os.X_OK):
            print("soak: no game at %s (build it first, e.g. ./play.sh --version)" % a.game)
            return 2
        os.makedirs(out, exist_ok=True)
        started = time.time()
        procs = {m: run_mode(a.game, m, a.until, out, a.seed) for m in modes}
        for m, (p, _) in procs.items():
            p.wait()
            timings[m] = (time.time() - started) / 60

    ok_all = 0
    mode_bands = {}
    for m in modes:
        rows = read_lines(os.path.join(out, m + ".jsonl"))
        ok, line = summary(m, rows, a.until, timings.get(m))
        ok_all += ok
        print(line)
        if rows:
            mode_bands[m] = bands(levels(rows))
    print("soak: %d of %d modes reached level %d" % (ok_all, len(modes), a.until))
    if a.table and mode_bands:
        print(table(mode_bands))
    if a.plot and mode_bands:
        plot(mode_bands, a.plot)
        print("soak: curve drawn into %s" % a.plot)
    return 0 if ok_all == len(modes) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Damages each shipped data file in a copy of the data folder and runs the game on each copy.

For every file of the data folder and every kind of damage (truncated, emptied, bit-flipped,
junk), the game runs twice on a copy of the folder holding that one damaged file: headless
(the bot plays a level that uses the file) and in an offscreen window (the start screen, or the
crime scene itself for a scene bundle). Each run must end by itself (no crash, no sanitizer
report, no hang), and a warning or error line of one of the two runs must name the damaged
file (the headless game reads no font, pictures or sounds). A bit flip can leave a file that
still reads as valid (a digit changed in a table), and so can an OGG cut short: such runs are
counted as "read as valid" and listed, not failed; every other damage must be noticed.

    scripts/corrupt-content.py --exe build/test/seekwell --data build/test/data [--sample N]

--sample N checks N (file, damage) pairs drawn with --seed (the suite's fast sample); without
it, the whole corpus. Prints one summary line; exits 1 when any run crashed, hung or kept quiet
about a damage it must notice.
"""
import argparse
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

DAMAGES = ("truncated", "emptied", "bit-flipped", "junk")

# Files these two runs never read, and why: for them only "no crash, no hang" is checked.
def not_read(rel: str) -> str:
    if rel.startswith("pages/"):
        return "the options screen's pages open in the player's browser, never in the game"
    if rel in ("ui/button_purple.png", "ui/button_red.png"):
        return "UI art loads when first drawn; these only on screens neither run opens"
    if rel.startswith("sounds/") and rel.endswith(".ogg") and rel != "sounds/bgm_theme.ogg":
        return "sound effects load when first played, on events neither run causes"
    return ""
LEVEL_LINE = re.compile(r"^\S+ (warning|error) ")


def damage(data: bytes, kind: str, rng: random.Random) -> bytes:
    if kind == "truncated":
        return data[: len(data) // 2] if len(data) > 1 else b""
    if kind == "emptied":
        return b""
    if kind == "junk":
        return bytes(rng.randrange(256) for _ in range(max(64, min(len(data), 4096))))
    # bit-flipped: one bit in each of a few places, the file's start among them (its header).
    out = bytearray(data)
    if not out:
        return bytes(out)
    for pos in [0, len(out) // 3] + [rng.randrange(len(out)) for _ in range(6)]:
        out[pos] ^= 1 << rng.randrange(8)
    return bytes(out)


def scene_levels(data_dir: str) -> dict:
    """The first level of each scene, from the shipped level tables."""
    first = {}
    diffs = os.path.join(data_dir, "diffs")
    for name in sorted(os.listdir(diffs)):
        if not name.startswith("LevelSettings_"):
            continue
        with open(os.path.join(diffs, name), encoding="utf-8") as f:
            for row in json.load(f).get("LevelsDiff", []):
                scene = str(row.get("scene", "")).lower()
                lvl = int(row.get("lvl", 0))
                if scene and lvl > 0 and (scene not in first or lvl < first[scene]):
                    first[scene] = lvl
    return first


def names_of(rel: str) -> list:
    """Texts that name the file in a log line."""
    base = os.path.basename(rel)
    if rel.startswith("bundles/"):
        return [rel[len("bundles/"):]]  # "crimescenes/kitchen"
    # Tables are named by their resource name, without the extension ("loca/zh_s").
    return [rel, base, os.path.splitext(rel)[0]]


def level_for(rel: str, levels: dict) -> int:
    """A level whose play reads the file: its scene's, its level table's, or a generated one."""
    if rel.startswith("bundles/crimescenes/"):
        return levels.get(os.path.basename(rel), 1)
    m = re.match(r"diffs/LevelSettings_(\d+)_\d+\.json$", rel)
    if m:
        return int(m.group(1))
    if rel in ("diffs/LevelSettingsBase.json", "crimescenes_contents.json"):
        return 301  # past the authored levels: drawn from the base table and the scenes' contents
    return 1


def may_read_as_valid(rel: str, kind: str) -> bool:
    """Damage that can leave a valid file: a flipped bit (a digit in a table), or an OGG cut
    short (its pages stand alone: the music plays up to the cut)."""
    return kind == "bit-flipped" or (kind == "truncated" and rel.endswith(".ogg"))


def sound_on(save_dir):
    """A save with music and sounds switched on (they start off)."""
    os.makedirs(save_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(save_dir, "prefs.db"))
    db.execute("create table if not exists prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)")
    for key in ("korvix_music_on", "korvix_sounds_on"):
        db.execute("insert or replace into prefs values(?, 'int', 1)", (key,))
    db.commit()
    db.close()


def run(cmd, env, timeout):
    try:
        p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace"), False
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode("utf-8", "replace")
        return None, out, True


def check(exe, data_dir, rel, kind, levels, rng, timeout, keep):
    """Runs both modes on one damaged copy; returns (problems, unnoticed) lists of texts."""
    problems, unnoticed = [], []
    work = tempfile.mkdtemp(prefix="seekwell-corrupt-")
    try:
        copy = os.path.join(work, "data")
        shutil.copytree(data_dir, copy, symlinks=False)
        target = os.path.join(copy, rel)
        with open(target, "rb") as f:
            original = f.read()
        with open(target, "wb") as f:
            f.write(damage(original, kind, rng))
        scene = os.path.basename(rel) if rel.startswith("bundles/crimescenes/") else None
        level = level_for(rel, levels)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SEEKWELL_RENDERER="software")
        modes = [
            ("headless", [exe, "--headless", "--autoplay", "1", "--level", str(level)], env),
            ("window", [exe, "--frames", "90", "--window", "640x480"] + (["--demo-scene", scene] if scene else []),
             dict(env, SDL_VIDEODRIVER="offscreen")),
        ]
        named = False
        for mode, cmd, e in modes:
            save = os.path.join(work, "save-" + mode)
            if mode == "window":
                sound_on(save)  # so that the sounds are read too
            rc, out, hung = run(cmd + ["--data", copy, "--save-dir", save, "--seed", "1"], e, timeout)
            where = f"{rel} {kind} {mode}"
            if hung:
                problems.append(f"{where}: hung (no end within {timeout} s)")
            elif rc is None or rc < 0 or rc >= 128 or "Sanitizer" in out or "runtime error:" in out:
                problems.append(f"{where}: crashed (exit {rc})")
            named = named or any(
                LEVEL_LINE.match(line) and any(n in line for n in names_of(rel)) for line in out.splitlines()
            )
            if keep:
                with open(os.path.join(keep, where.replace("/", "_").replace(" ", "_") + ".log"), "w") as f:
                    f.write(out)
        # Each file is read in at least one of the two modes (the headless game draws no text or
        # pictures and plays no sound): that one must say what is wrong with it.
        if not named and not not_read(rel):
            (unnoticed if may_read_as_valid(rel, kind) else problems).append(f"{rel} {kind}: no warning names the file")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems, unnoticed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--sample", type=int, default=0, help="check only this many (file, damage) pairs")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--keep-logs", default="", help="folder for the output of runs that found something")
    args = ap.parse_args()

    data_dir = os.path.abspath(args.data)
    files = sorted(
        os.path.relpath(os.path.join(d, n), data_dir)
        for d, _, names in os.walk(data_dir)
        for n in names
        if not n.startswith(".")
    )
    pairs = [(f, k) for f in files for k in DAMAGES]
    rng = random.Random(args.seed)
    if args.sample:
        pairs = rng.sample(pairs, min(args.sample, len(pairs)))
    levels = scene_levels(data_dir)
    if args.keep_logs:
        os.makedirs(args.keep_logs, exist_ok=True)

    problems, unnoticed = [], []
    for rel, kind in pairs:
        p, u = check(os.path.abspath(args.exe), data_dir, rel, kind, levels, rng, args.timeout, args.keep_logs)
        print(f"{'ok' if not p else 'FAILED':6} {rel} {kind}", flush=True)
        for line in p:
            print("PROBLEM " + line, flush=True)
        for line in u:
            print("unnoticed " + line, flush=True)
        problems += p
        unnoticed += u
    runs = 2 * len(pairs)
    unread = len(set(f for f, _ in pairs if not_read(f)))
    print(
        f"corrupt content: {len(pairs)} damaged copies of {len(set(f for f, _ in pairs))} files, {runs} runs: "
        f"{len(problems)} problems (crash, hang or silent), {len(unnoticed)} damaged copies read as valid, "
        f"{unread} files not read by these runs (crash and hang checked only)"
    )
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

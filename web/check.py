#!/usr/bin/env python3
"""Plays the browser build in headless Chromium, driven through the DevTools protocol.

Serves the page on 127.0.0.1, opens it in a fresh browser profile and checks what a player
does: the start screen appears (screenshot), Play is tapped, an item is found, the page is
reloaded and the saved level, coins and hints are read back from the browser's storage; the
game's bot then wins level 1 on that save and a reload finds level 2 and the reward kept; a
browser without IndexedDB plays on and tells the player once that progress is not kept. Prints
the page's figures: load to first frame, and the frame work in the busiest scene.

    web/check.py --page build/web/page --out build/web/check
"""
import argparse
import base64
import http.server
import json
import math
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def serve(folder):
    port = free_port()
    handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, port


class Page:
    """One browser tab over the DevTools protocol."""

    def __init__(self, ws_url, log):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.log = log
        for domain in ("Runtime", "Page"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self.event(msg)

    def event(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            self.console.append(text)
            self.log.write(text + "\n")
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            text = "exception: " + d.get("text", "") + " " + str(d.get("exception", {}).get("description", ""))
            self.console.append(text)
            self.log.write(text + "\n")

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            self.ws.settimeout(max(0.01, end - time.time()))
            try:
                self.event(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                break
        self.ws.settimeout(60)

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expr}: {r['exceptionDetails']}")
        return r.get("result", {}).get("value")

    def wait_for(self, what, test, timeout):
        end = time.time() + timeout
        while time.time() < end:
            found = test()
            if found:
                return found
            self.pump(0.25)
        raise TimeoutError(f"{what}: not seen within {timeout} s")

    def wait_console(self, needle, timeout, since=0):
        return self.wait_for(f"log line '{needle}'",
                             lambda: next((l for l in self.console[since:] if needle in l), None), timeout)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def tap(self, x, y):
        """One finger down and up at (x, y) in CSS pixels."""
        point = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.pump(0.12)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, keycode):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode,
                      nativeVirtualKeyCode=keycode)
            self.pump(0.05)


def saved_prefs(page, out_dir):
    """The preferences as the browser's storage holds them: the database file, read with sqlite3."""
    b64 = page.eval("""(() => { try { const b = FS.readFile('/save/prefs.db');
        let s = ''; for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));
        return btoa(s); } catch (e) { return ''; } })()""")
    if not b64:
        return {}
    path = os.path.join(out_dir, "prefs.db")
    with open(path, "wb") as f:
        f.write(base64.b64decode(b64))
    with sqlite3.connect(path) as db:
        return {k: v for k, v in db.execute("select key, value from prefs")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    width, height = (int(v) for v in args.size.split("x"))
    log = open(os.path.join(args.out, "console.log"), "w")
    server, http_port = serve(os.path.abspath(args.page))
    profile = tempfile.mkdtemp(prefix="seekwell-chromium-")
    dev_port = free_port()
    browser = subprocess.Popen(
        [args.chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         f"--window-size={width},{height}", f"--remote-debugging-port={dev_port}", f"--user-data-dir={profile}",
         "--no-first-run", "--autoplay-policy=user-gesture-required", "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        targets = None
        for _ in range(100):
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{dev_port}/json") as r:
                    targets = [t for t in json.load(r) if t.get("type") == "page"]
                if targets:
                    break
            except OSError:
                pass
            time.sleep(0.1)
        if not targets:
            raise RuntimeError("headless Chromium gave no page to drive")
        page = Page(targets[0]["webSocketDebuggerUrl"], log)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        url = f"http://127.0.0.1:{http_port}/index.html"
        return run_checks(page, url, os.path.abspath(args.page), args.out, width, height)
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        log.close()


# Where things are in a 1280x720 page, as shares of its width and height: the start screen's
# Play button, the level's hint button, and the watering can of level 1 (the kitchen) while the
# first level's guide points at it (the scene, its items and its camera are the same on every
# first visit).
PLAY = (0.5, 345 / 720)
HINT = (1205 / 1280, 520 / 720)
CAN = (200 / 1280, 190 / 720)

LEVEL_KEY, COINS_KEY, HINTS_KEY = "knorvix_seekwell_level", "savedata_coins_counter", "korvix_seekwell_booster_hint"
SESSIONS_KEY, INSTALL_KEY = "korvix_sessions_counter", "savedata_install_date"


def busiest_scene(page_dir):
    """The shipped scene bundle with the most objects (the header's "nodes"), and their count."""
    import struct
    best, most = None, -1
    folder = os.path.join(page_dir, "data", "bundles", "crimescenes")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            head = f.read(20)
            if head[:8] != b"SWBUNDLE":
                continue
            header_len, blobs = struct.unpack("<II", head[12:20])
            f.seek(20 + 16 * blobs)
            nodes = len(json.loads(f.read(header_len)).get("nodes", []))
        if nodes > most:
            best, most = name, nodes
    return best, most


def held(prefs, key, default):
    return int(prefs.get(key, default))


def run_checks(page, url, page_dir, out, width, height):
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    def at(share):
        return width * share[0], height * share[1]

    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
    # First visit, fresh profile: the start screen, Play, the guided first find, a hint.
    page.call("Page.navigate", url=url)
    page.wait_console("StartPauseScreen", 90)
    page.pump(2)
    first_load = page.eval("typeof Module !== 'undefined' && Module.seekwellFigures && Module.seekwellFigures.firstFrameMs")
    page.screenshot(os.path.join(out, "start.png"))
    check(first_load is not None, "the start screen is drawn (start.png)")
    audio = "(typeof Module !== 'undefined' && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"
    audio_before = page.eval(audio)
    # The start screen takes touches once its splash and fade are over: a player taps again.
    n = len(page.console)
    for _ in range(8):
        page.tap(*at(PLAY))
        page.pump(2)
        if any("开始游戏：1" in l for l in page.console[n:]):
            break
    check(any("开始游戏：1" in l for l in page.console[n:]), "a tap on Play starts level 1")
    audio_after = page.eval(audio)
    # Headless Chromium may let audio run before any touch; a browser on a phone keeps it
    # suspended until then. Either way it must run once the player has touched the page.
    check(audio_after == "running", f"sound can play after the first touch (audio {audio_before} before it, "
          f"{audio_after} after)")
    # The guide's zoom and pan panels hold every touch, a touch closes its look panel, then it
    # brings the watering can into view and a hand points at it.
    end = time.time() + 90
    while not any("ShowAnim:TutorHand" in l for l in page.console[n:]):
        if time.time() > end:
            raise TimeoutError("the first level's guide never pointed at its item")
        page.tap(width * 0.5, height * 0.3)
        page.pump(1.5)
    page.pump(1.5)
    page.screenshot(os.path.join(out, "guide.png"))
    n = len(page.console)
    page.tap(*at(CAN))
    page.pump(2)
    check(any("选中" in l for l in page.console[n:]), "a tap on the watering can finds it (found.png)")
    page.screenshot(os.path.join(out, "found.png"))
    before = saved_prefs(page, out)
    page.tap(*at(HINT))
    page.pump(3)
    page.wait_for("the save written to IndexedDB",
                  lambda: page.eval("Module.seekwellSync ? Module.seekwellSync.done : 0") > 0 and
                  not page.eval("Module.seekwellSync.busy"), 20)
    played = saved_prefs(page, out)
    hints_played = held(played, HINTS_KEY, -1)
    check(hints_played == held(before, HINTS_KEY, 3) - 1, f"the hint button spends a hint ({hints_played} left)")

    # Reload: everything comes back from the browser's storage.
    page.call("Page.navigate", url=url)
    page.wait_console("StartPauseScreen", 90, len(page.console))
    page.pump(2)
    reload_load = page.eval("typeof Module !== 'undefined' && Module.seekwellFigures && Module.seekwellFigures.firstFrameMs")
    page.screenshot(os.path.join(out, "reloaded.png"))
    back = saved_prefs(page, out)
    level, coins, hints = held(back, LEVEL_KEY, 1), held(back, COINS_KEY, 200), held(back, HINTS_KEY, 3)
    check(level == held(played, LEVEL_KEY, 1) and coins == held(played, COINS_KEY, 200),
          f"the level ({level}) and coins ({coins}) read back after the reload are those played with")
    check(hints == hints_played, f"the spent hint is still spent after the reload ({hints} left)")
    check(back.get(INSTALL_KEY) == played.get(INSTALL_KEY) and
          held(back, SESSIONS_KEY, 0) == held(played, SESSIONS_KEY, 0) + 1,
          "the reload is the same player's next session (install date kept, sessions counted on)")

    # Level 1 won on this save: the game's bot plays it to the finish screen through the main
    # flow on the same preferences, the reward is paid, and a reload starts at level 2 with
    # more coins than a new player's.
    n = len(page.console)
    page.call("Page.navigate", url=url + "?arg=--autoplay&arg=1&arg=--bot-save")
    report = page.wait_for("the bot's report of level 1", lambda: next(
        (l for l in page.console[n:] if l.startswith("{") and '"level":1' in l), None), 300)
    won = json.loads(report)
    page.wait_console("the game ended", 60, n)
    page.wait_for("the win written to IndexedDB",
                  lambda: page.eval("Module.seekwellSync ? Module.seekwellSync.done : 0") > 0 and
                  not page.eval("Module.seekwellSync.busy"), 20)
    check(won.get("result") in ("Success", "Next") and any("IncreaseAnim" in l for l in page.console[n:]),
          f"the bot wins level 1 to the finish screen ({won.get('result')}, {won.get('coins')} coins)")
    n = len(page.console)
    page.call("Page.navigate", url=url)
    page.wait_console("StartPauseScreen", 90, n)
    page.pump(3)
    page.screenshot(os.path.join(out, "after-win.png"))
    back = saved_prefs(page, out)
    coins_before = coins
    level, coins = held(back, LEVEL_KEY, 1), held(back, COINS_KEY, 200)
    check(level == 2 and coins > 200 and coins == coins_before + won.get("coins", 0),
          f"after the win and a reload the save holds level {level} and {coins} coins, the {coins_before} "
          f"before it and the {won.get('coins')} won (after-win.png)")

    # A browser without IndexedDB (private browsing): the game plays on and says once, over the
    # start screen, that progress is not kept.
    script = page.call("Page.addScriptToEvaluateOnNewDocument",
                       source="Object.defineProperty(window, 'indexedDB', {value: undefined});")
    n = len(page.console)
    page.call("Page.navigate", url=url)
    page.wait_console("StartPauseScreen", 90, n)
    told = page.wait_for("the note that progress is not kept", lambda: next(
        (l for l in page.console[n:] if "这个浏览器无法保存进度" in l), None), 30)
    page.pump(1)
    page.screenshot(os.path.join(out, "no-storage.png"))
    check(bool(told) and sum("keeps no saves" in l for l in page.console[n:]) == 1,
          "without IndexedDB the player is told once that progress is not kept (no-storage.png)")
    page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])

    # The busiest scene while two fingers pinch and pan it, as the frame benchmark does.
    scene, nodes = busiest_scene(page_dir)
    page.call("Page.navigate", url=url + f"?arg=--demo-scene&arg={scene}")
    page.wait_for("the scene demo", lambda: page.eval("typeof Module !== 'undefined' && !!(Module.seekwellFigures && Module.seekwellFigures.firstFrameMs)"), 90)
    page.pump(3)
    reports = lambda: page.eval("Module.seekwellFigures.frames || 0")
    start_frames = reports()
    f = 0
    end = time.time() + 60
    while time.time() < end:
        a = f * 0.02
        mid = (width * (0.5 + 0.12 * math.cos(a)), height * (0.5 + 0.12 * math.sin(a)))
        half = height * (0.16 + 0.14 * math.sin(f * 2 * math.pi / 242 - 1.57))
        pts = [{"x": mid[0] - half, "y": mid[1], "id": 1}, {"x": mid[0] + half, "y": mid[1], "id": 2}]
        page.call("Input.dispatchTouchEvent", type="touchStart" if f == 0 else "touchMove", touchPoints=pts)
        f += 1
        page.pump(0.016)
        if reports() >= start_frames + 1200:  # two reports: the second is all gesture
            break
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    page.screenshot(os.path.join(out, "busiest.png"))
    figs = page.eval("Module.seekwellFigures") or {}
    check("frameMeanMs" in figs, f"the busiest scene ({scene}, {nodes} objects) runs its frames (busiest.png)")

    # The window follows the page's size and the device pixel ratio: a resize to a smaller,
    # denser screen redraws the scene at its new size in device pixels.
    page.call("Emulation.setDeviceMetricsOverride", width=960, height=540, deviceScaleFactor=2, mobile=False)
    page.pump(2)
    canvas = page.eval("[Module.canvas.width, Module.canvas.height]")
    page.screenshot(os.path.join(out, "resized.png"))
    check(canvas == [1920, 1080], f"a resize to 960x540 at 2 device pixels a pixel gives a {canvas[0]}x{canvas[1]} "
          "canvas (resized.png)")

    print(f"web figures at {width}x{height} in headless Chromium (SwiftShader GL): page load to first frame "
          f"{first_load or 0:.0f} ms (first visit), {reload_load or 0:.0f} ms (reload); frame time in the busiest "
          f"scene ({scene}) while pinching and panning: mean {figs.get('frameMeanMs', 0):.2f} ms, "
          f"p95 {figs.get('frameP95Ms', 0):.2f} ms (ratio {figs.get('frameMeanMs', 0) / 16.67:.2f} of the 16.7 ms "
          f"of a 60 Hz display), the game's own work in it mean {figs.get('workMeanMs', 0):.2f} ms, "
          f"p95 {figs.get('workP95Ms', 0):.2f} ms")
    print(f"web check: {'all passed' if not failures else str(len(failures)) + ' failed'}; screenshots in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

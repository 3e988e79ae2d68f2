#!/usr/bin/python3
"""Renders the game's sounds from the note recipes in content/sounds/recipes.json.

Every effect and the background theme is synthesised here from scratch (additive, FM and
filtered-noise instruments, a small convolution reverb), normalised to its recipe's peak level,
encoded to Ogg Vorbis with oggenc (or kept as WAV when oggenc is missing), decoded back and
measured. The measurements (duration, decoded peak, onset, tail level) go into manifest.json
beside the sounds, and the build fails when a sound clips, starts late, ends with a click or
falls outside its recipe's length.

Deterministic: noise comes from seeded generators, and the Ogg streams get fixed serial numbers,
so the same recipes always give the same bytes.

    make_sounds.py --recipes content/sounds/recipes.json --out build/dev/data/sounds [--wav]
"""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

try:
    import numpy as np
except ImportError:  # pragma: no cover - a clear word instead of a trace
    sys.exit("make_sounds: numpy is missing (Debian package python3-numpy); run ./deps/install.sh")

SR = 44100
NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class RecipeError(Exception):
    pass


def note_freq(name):
    """'A4' -> 440.0; sharps with '#', flats with 'b'. Numbers pass through as Hz."""
    if isinstance(name, (int, float)):
        return float(name)
    m = NOTE_RE.match(name)
    if not m:
        raise RecipeError(f"bad note name {name!r}")
    letter, acc, octave = m.groups()
    midi = 12 * (int(octave) + 1) + SEMITONES[letter.upper()] + (1 if acc == "#" else -1 if acc == "b" else 0)
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def db_to_amp(db):
    return 10.0 ** (db / 20.0)


def amp_to_db(a):
    return 20.0 * math.log10(max(a, 1e-9))


# ------------------------------------------------------------------------------------------
# Envelopes and filters


def times(n):
    return np.arange(n, dtype=np.float64) / SR


def attack_release(n, attack, hold, release):
    """Linear attack, flat until `hold` seconds, then a cosine release of `release` seconds."""
    t = times(n)
    env = np.ones(n)
    if attack > 0:
        env *= np.clip(t / attack, 0.0, 1.0)
    if release > 0:
        r = np.clip((t - hold) / release, 0.0, 1.0)
        env *= 0.5 * (1.0 + np.cos(np.pi * r))
    return env


def fft_filter(x, low_hz=None, high_hz=None, slope_hz=200.0):
    """Zero-phase band limiting with soft (raised-cosine) edges, done in the frequency domain."""
    n = len(x)
    if n == 0:
        return x
    size = 1 << (n - 1).bit_length()
    spectrum = np.fft.rfft(x, size)
    f = np.fft.rfftfreq(size, 1.0 / SR)
    gain = np.ones_like(f)
    if high_hz is not None:
        edge = np.clip((f - high_hz) / slope_hz, 0.0, 1.0)
        gain *= 0.5 * (1.0 + np.cos(np.pi * edge))
    if low_hz is not None:
        edge = np.clip((low_hz - f) / slope_hz, 0.0, 1.0)
        gain *= 0.5 * (1.0 + np.cos(np.pi * edge))
    return np.fft.irfft(spectrum * gain, size)[:n]


def convolve(x, ir):
    size = 1 << (len(x) + len(ir) - 2).bit_length()
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[: len(x) + len(ir) - 1]


def reverb_ir(seconds, rng, damp_hz=5000.0):
    """A small room: exponentially decaying noise (RT60 = seconds), darker as it decays."""
    n = int(seconds * SR)
    t = times(n)
    noise = rng.standard_normal(n)
    bright = noise * np.exp(-6.9 * t / seconds)
    dark = fft_filter(noise, high_hz=damp_hz * 0.35, slope_hz=800.0) * np.exp(-6.9 * t / seconds)
    mix = np.clip(t / seconds, 0.0, 1.0)
    ir = fft_filter(bright, high_hz=damp_hz, slope_hz=1500.0) * (1.0 - mix) + dark * mix
    ir[: int(0.008 * SR)] *= np.linspace(0.0, 1.0, int(0.008 * SR))  # pre-delay fade-in
    return ir / np.sqrt(np.sum(ir * ir))


# ------------------------------------------------------------------------------------------
# Instruments: each returns the samples of one note (it may ring past `dur`).


def inst_bell(f, dur, vel, rng, p):
    """FM bell: inharmonic partials that fade faster than the body of the tone."""
    decay = p.get("decay", 0.6)
    ratio = p.get("ratio", 3.5)
    index = p.get("index", 2.5)
    n = int((max(dur, 0.0) + decay * 5.0) * SR)
    t = times(n)
    mod = index * np.exp(-t / (decay * 0.35)) * np.sin(2 * np.pi * f * ratio * t)
    tone = np.sin(2 * np.pi * f * t + mod)
    tone += 0.25 * np.sin(2 * np.pi * f * 2.0 * t) * np.exp(-t / (decay * 0.5))
    env = np.exp(-t / decay) * np.clip(t / 0.0015, 0.0, 1.0)
    return vel * tone * env


def inst_mallet(f, dur, vel, rng, p):
    """Marimba-like: a fundamental with a quickly fading fourth and tenth partial."""
    decay = p.get("decay", 0.3)
    n = int((max(dur, 0.0) + decay * 5.0) * SR)
    t = times(n)
    tone = np.sin(2 * np.pi * f * t) * np.exp(-t / decay)
    tone += 0.35 * np.sin(2 * np.pi * f * 4.0 * t) * np.exp(-t / (decay * 0.25))
    tone += 0.12 * np.sin(2 * np.pi * f * 9.9 * t) * np.exp(-t / (decay * 0.08))
    tone *= np.clip(t / 0.001, 0.0, 1.0)
    return vel * tone


def inst_pluck(f, dur, vel, rng, p):
    """Plucked string: harmonics whose decay shortens with their order; damped at note end."""
    decay = p.get("decay", 0.9)
    bright = p.get("brightness", 1.0)
    release = p.get("release", 0.08)
    n = int((dur + release) * SR)
    t = times(n)
    tone = np.zeros(n)
    for k in range(1, 13):
        if f * k > SR * 0.45:
            break
        amp = (bright ** (k - 1)) / k ** 1.3
        tone += amp * np.sin(2 * np.pi * f * k * t + 0.3 * k) * np.exp(-t * (1.0 + 0.6 * k) / decay)
    env = attack_release(n, 0.002, dur, release)
    return vel * tone * env / 1.6


def inst_pad(f, dur, vel, rng, p):
    """Soft pad: three slightly detuned voices of a few gentle harmonics, slow swell."""
    attack = p.get("attack", 0.8)
    release = p.get("release", 1.2)
    n = int((dur + release) * SR)
    t = times(n)
    tone = np.zeros(n)
    for cents, phase in ((-5.0, 0.0), (0.0, 1.3), (5.0, 2.1)):
        fv = f * 2.0 ** (cents / 1200.0)
        for k, amp in ((1, 1.0), (2, 0.35), (3, 0.16), (4, 0.07)):
            tone += amp * np.sin(2 * np.pi * fv * k * t + phase * k)
    tone *= 1.0 + 0.08 * np.sin(2 * np.pi * 0.23 * t)  # a slow breath
    env = attack_release(n, attack, dur, release)
    return vel * tone * env / 4.5


def inst_bass(f, dur, vel, rng, p):
    release = p.get("release", 0.25)
    n = int((dur + release) * SR)
    t = times(n)
    tone = np.sin(2 * np.pi * f * t) + 0.25 * np.sin(4 * np.pi * f * t) + 0.08 * np.sin(6 * np.pi * f * t)
    env = attack_release(n, 0.012, dur, release) * (0.75 + 0.25 * np.exp(-t / 0.3))
    return vel * tone * env / 1.3


def inst_brass(f, dur, vel, rng, p):
    """Soft brass: harmonics that open up with the attack, light vibrato on held notes."""
    attack = p.get("attack", 0.04)
    release = p.get("release", 0.18)
    n = int((dur + release) * SR)
    t = times(n)
    vib = 1.0 + 0.004 * np.sin(2 * np.pi * 5.2 * t) * np.clip((t - 0.25) / 0.2, 0.0, 1.0)
    phase = 2 * np.pi * f * np.cumsum(vib) / SR
    opening = np.clip(t / (attack * 2.5), 0.0, 1.0)
    tone = np.zeros(n)
    for k in range(1, 11):
        if f * k > SR * 0.45:
            break
        tone += (1.0 / k) * opening ** (0.4 * k) * np.sin(k * phase)
    env = attack_release(n, attack, dur, release)
    return vel * tone * env / 1.8


def inst_square(f, dur, vel, rng, p):
    """Band-limited square (odd harmonics) with an exponential decay: the coin voice."""
    decay = p.get("decay", 0.15)
    n = int((dur + 0.01) * SR)
    t = times(n)
    tone = np.zeros(n)
    for k in range(1, 16, 2):
        if f * k > SR * 0.45:
            break
        tone += np.sin(2 * np.pi * f * k * t) / k
    env = np.exp(-t / decay) * attack_release(n, 0.001, dur, 0.01)
    return vel * tone * env * 0.8


def inst_thud(f, dur, vel, rng, p):
    """A soft knock: a sine that drops in pitch, plus a dull click of filtered noise."""
    decay = p.get("decay", 0.07)
    sweep = p.get("sweep", 2.2)
    n = int((dur + decay * 5.0) * SR)
    t = times(n)
    freq = f * (1.0 + (sweep - 1.0) * np.exp(-t / 0.025))
    body = np.sin(2 * np.pi * np.cumsum(freq) / SR) * np.exp(-t / decay)
    click = fft_filter(rng.standard_normal(n), high_hz=p.get("click_hz", 1200.0), slope_hz=600.0)
    click *= np.exp(-t / 0.006) * 0.35
    env = np.clip(t / 0.0015, 0.0, 1.0)
    return vel * (body + click) * env


def inst_noise(f, dur, vel, rng, p):
    """Filtered noise whose brightness falls from `from_hz` to `to_hz`; with a sub thump."""
    decay = p.get("decay", 0.4)
    n = int((dur + decay * 4.0) * SR)
    t = times(n)
    noise = rng.standard_normal(n)
    bright = fft_filter(noise, high_hz=p.get("from_hz", 4000.0), slope_hz=1500.0)
    dark = fft_filter(noise, high_hz=p.get("to_hz", 300.0), slope_hz=200.0)
    mix = np.clip(t / max(dur, 1e-3), 0.0, 1.0)
    tone = bright * (1.0 - mix) ** 2 + dark * (1.0 - (1.0 - mix) ** 2)
    tone *= np.exp(-t / decay) * np.clip(t / 0.002, 0.0, 1.0)
    sub = p.get("sub", 0.0)
    if sub > 0:
        fsub = f * (1.0 + 1.5 * np.exp(-t / 0.08))
        tone += sub * np.sin(2 * np.pi * np.cumsum(fsub) / SR) * np.exp(-t / (decay * 1.2))
    return vel * tone


def inst_tick(f, dur, vel, rng, p):
    """A clock tick: a few milliseconds of bright noise and a short pitched blip."""
    n = int(0.06 * SR)
    t = times(n)
    noise = fft_filter(rng.standard_normal(n), low_hz=p.get("low_hz", 2500.0), slope_hz=800.0)
    tone = noise * np.exp(-t / 0.003) * 0.6 + np.sin(2 * np.pi * f * t) * np.exp(-t / 0.012)
    tone *= np.clip(t / 0.0005, 0.0, 1.0)
    return vel * tone


def inst_shaker(f, dur, vel, rng, p):
    n = int(0.09 * SR)
    t = times(n)
    noise = fft_filter(rng.standard_normal(n), low_hz=5000.0, high_hz=11000.0, slope_hz=1500.0)
    env = np.clip(t / 0.012, 0.0, 1.0) * np.exp(-t / 0.025)
    return vel * noise * env * 0.5


INSTRUMENTS = {
    "bell": inst_bell,
    "mallet": inst_mallet,
    "pluck": inst_pluck,
    "pad": inst_pad,
    "bass": inst_bass,
    "brass": inst_brass,
    "square": inst_square,
    "thud": inst_thud,
    "noise": inst_noise,
    "tick": inst_tick,
    "shaker": inst_shaker,
}

# ------------------------------------------------------------------------------------------
# Recipes -> note events


def voice_events(voice, sound, beat):
    """Yields (start_s, dur_s, freq, vel) for one voice: explicit notes, or a pattern walked
    over the sound's chord progression (one chord per bar)."""
    if "notes" in voice:
        for n in voice["notes"]:
            if len(n) < 3:
                raise RecipeError(f"note {n!r} needs pitch, start and length")
            vel = n[3] if len(n) > 3 else 1.0
            pitches = n[0] if isinstance(n[0], list) else [n[0]]
            for pitch in pitches:
                yield n[1] * beat, n[2] * beat, note_freq(pitch), vel
    elif "pattern" in voice:
        pat = voice["pattern"]
        chords = sound.get("chords")
        if not chords:
            raise RecipeError("a pattern voice needs the sound's chords")
        bar = sound.get("beats_per_bar", 4)
        step = pat["step"]
        steps = pat["steps"]
        length = pat.get("length", step)
        vels = pat.get("velocities", [1.0])
        octave = pat.get("transpose", 0)
        for ci, chord in enumerate(chords):
            if ci in set(pat.get("skip_bars", [])):
                continue
            for si, idx in enumerate(steps):
                if idx is None:
                    continue
                notes = chord if idx == "all" else [chord[idx % len(chord)]]
                for name in notes:
                    start = (ci * bar + si * step) * beat
                    yield start, length * beat, note_freq(name) * 2.0 ** octave, vels[si % len(vels)]
    else:
        raise RecipeError("a voice needs notes or a pattern")


def render(sound, seed):
    rng = np.random.default_rng(seed)
    tempo = sound.get("tempo", 60.0)
    beat = 60.0 / tempo
    loop_len = None
    if sound.get("loop"):
        bars = len(sound["chords"])
        loop_len = int(round(bars * sound.get("beats_per_bar", 4) * beat * SR))
    length_hint = loop_len or int(sound.get("max_seconds", 4.0) * SR)
    tail = int(3.5 * SR)
    buf = np.zeros(length_hint + tail)
    for voice in sound["voices"]:
        fn = INSTRUMENTS.get(voice.get("instrument"))
        if fn is None:
            raise RecipeError(f"unknown instrument {voice.get('instrument')!r}")
        params = voice.get("params", {})
        gain = db_to_amp(voice.get("gain_db", 0.0))
        lane = np.zeros_like(buf)
        for start, dur, freq, vel in voice_events(voice, sound, beat):
            samples = fn(freq, dur, vel, rng, params)
            i = int(round(start * SR))
            if i >= len(lane):
                raise RecipeError(f"note at {start:.2f}s starts past the sound's end")
            j = min(len(lane), i + len(samples))
            lane[i:j] += samples[: j - i]
        if voice.get("reverb", 0.0) > 0:
            ir = reverb_ir(voice.get("reverb_seconds", 1.4), rng)
            wet = convolve(lane, ir)[: len(lane)]
            lane = lane + voice["reverb"] * wet
        buf += gain * lane
    if loop_len:
        # Seamless loop: whatever rings past the end is folded back over the start.
        folded = buf[:loop_len].copy()
        rest = buf[loop_len:]
        folded[: len(rest)] += rest
        return folded
    return buf


def finish_effect(x, sound):
    """Trims leading and trailing silence, fades the ends so there is no click."""
    thresh = db_to_amp(-60.0) * max(np.max(np.abs(x)), 1e-9)
    loud = np.nonzero(np.abs(x) > thresh)[0]
    if len(loud) == 0:
        raise RecipeError("the recipe renders silence")
    start, end = loud[0], loud[-1] + 1
    end = min(len(x), max(end, start + int(sound.get("min_seconds", 0.05) * SR)))
    end = min(end, start + int(sound.get("max_seconds", 4.0) * SR))
    y = x[start:end].copy()
    fade_in = min(len(y), int(0.001 * SR))
    y[:fade_in] *= np.linspace(0.0, 1.0, fade_in)
    fade_out = min(len(y), int(sound.get("fade_out", 0.03) * SR))
    y[len(y) - fade_out:] *= np.cos(np.linspace(0.0, np.pi / 2, fade_out)) ** 2
    return y


def normalise(x, peak_db):
    x = x - np.mean(x) if len(x) > SR else x
    return x * (db_to_amp(peak_db) / max(np.max(np.abs(x)), 1e-9))


# ------------------------------------------------------------------------------------------
# Files


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise RecipeError(f"{path}: expected 16-bit samples")
        ch = w.getnchannels()
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    if ch > 1:
        data = data.reshape(-1, ch).mean(axis=1)
    return data, rate


def encode_ogg(oggenc, wav_path, ogg_path, serial, quality):
    subprocess.run([oggenc, "-Q", "-q", str(quality), "--serial", str(serial), "-o", ogg_path, wav_path], check=True)


def decode_ogg(oggdec, ogg_path, wav_path):
    subprocess.run([oggdec, "-Q", "-o", wav_path, ogg_path], check=True)


def measure(x, rate):
    peak = float(np.max(np.abs(x))) if len(x) else 0.0
    thresh = db_to_amp(-40.0)
    loud = np.nonzero(np.abs(x) > thresh)[0]
    onset = float(loud[0] / rate) if len(loud) else float("inf")
    tail = x[-int(0.01 * rate):]
    tail_db = amp_to_db(float(np.sqrt(np.mean(tail * tail)))) if len(tail) else -120.0
    rms_db = amp_to_db(float(np.sqrt(np.mean(x * x)))) if len(x) else -120.0
    return {
        "duration": round(len(x) / rate, 3),
        "peak_dbfs": round(amp_to_db(peak), 2),
        "rms_dbfs": round(rms_db, 2),
        "onset": round(onset, 4),
        "tail_dbfs": round(tail_db, 1),
        "edge_jump": float(abs(x[0] - x[-1])) if len(x) else 0.0,
    }


def check(name, sound, m):
    """The listening check, by numbers. Returns a list of problems."""
    problems = []
    if m["peak_dbfs"] > -0.3:
        problems.append(f"clips: decoded peak {m['peak_dbfs']} dBFS")
    lo, hi = sound.get("min_seconds", 0.05), sound.get("max_seconds", 4.0)
    if sound.get("loop"):
        lo, hi = sound.get("min_seconds", 30.0), sound.get("max_seconds", 60.0)
        if m["edge_jump"] > 0.05:
            problems.append(f"loop seam jumps by {m['edge_jump']:.3f}")
    else:
        if m["onset"] > 0.02:
            problems.append(f"starts late: first sound at {m['onset']} s")
        if m["tail_dbfs"] > -45.0:
            problems.append(f"ends abruptly: last 10 ms at {m['tail_dbfs']} dBFS")
    if not (lo - 0.01 <= m["duration"] <= hi + 0.01):
        problems.append(f"duration {m['duration']} s outside {lo}..{hi} s")
    return [f"{name}: {p}" for p in problems]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--recipes", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--wav", action="store_true", help="keep WAV files instead of encoding Ogg Vorbis")
    ap.add_argument("--oggenc", default=shutil.which("oggenc"))
    ap.add_argument("--oggdec", default=shutil.which("oggdec"))
    ap.add_argument("--keep-wav", help="also write the rendered WAV files into this folder")
    args = ap.parse_args()

    with open(args.recipes, encoding="utf-8") as f:
        recipes = json.load(f)
    use_ogg = not args.wav and args.oggenc
    if not args.wav and not args.oggenc:
        print("make_sounds: oggenc not found, writing WAV files", file=sys.stderr)
    os.makedirs(args.out, exist_ok=True)

    entries, extras, problems = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        for serial, sound in enumerate(recipes["sounds"], start=1):
            name = sound["type"]
            try:
                x = render(sound, seed=serial * 7919)
                if not sound.get("loop"):
                    x = finish_effect(x, sound)
                x = normalise(x, sound.get("peak_db", -3.0))
            except RecipeError as e:
                problems.append(f"{name}: {e}")
                continue
            base = sound["file"]
            wav_path = os.path.join(tmp, base + ".wav")
            write_wav(wav_path, x)
            if args.keep_wav:
                os.makedirs(args.keep_wav, exist_ok=True)
                shutil.copy(wav_path, os.path.join(args.keep_wav, base + ".wav"))
            if use_ogg:
                out_name = base + ".ogg"
                encode_ogg(args.oggenc, wav_path, os.path.join(args.out, out_name), serial, sound.get("quality", 4))
                if args.oggdec:
                    back = os.path.join(tmp, base + ".decoded.wav")
                    decode_ogg(args.oggdec, os.path.join(args.out, out_name), back)
                    y, rate = read_wav(back)
                else:
                    y, rate = read_wav(wav_path)
            else:
                out_name = base + ".wav"
                shutil.copy(wav_path, os.path.join(args.out, out_name))
                y, rate = read_wav(wav_path)
            m = measure(y, rate)
            problems += check(name, sound, m)
            entry = {
                "type": name,
                "file": out_name,
                "loop": bool(sound.get("loop", False)),
                "duration": m["duration"],
                "peak_dbfs": m["peak_dbfs"],
                "rms_dbfs": m["rms_dbfs"],
                "description": sound.get("description", ""),
            }
            if "id" in sound:
                entry["id"] = sound["id"]
                entries.append(entry)
            else:
                extras.append(entry)
            print(f"  {name:<11} {out_name:<20} {m['duration']:6.2f} s  peak {m['peak_dbfs']:6.2f} dBFS  "
                  f"rms {m['rms_dbfs']:6.1f}  tail {m['tail_dbfs']:6.1f}")

    if problems:
        for p in problems:
            print("make_sounds: " + p, file=sys.stderr)
        return 1
    manifest = {
        "format": 1,
        "sample_rate": SR,
        "encoding": "ogg-vorbis" if use_ogg else "wav",
        "sounds": sorted(entries, key=lambda e: e["id"]),
        "extras": extras,
    }
    with open(os.path.join(args.out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Synthesises the demo room's sounds as 16-bit PCM mono WAV files at 22050 Hz.

Usage: make_sounds.py OUTPUT_FOLDER

Only the standard library is used. Noise comes from a fixed linear congruential
generator, so every run writes the same bytes.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 10 ** (-3 / 20)  # -3 dBFS
TAU = 2 * math.pi


class Noise:
    """Deterministic white noise in [-1, 1); independent of Python's random module."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def buffer(seconds):
    return [0.0] * int(round(seconds * RATE))


def env_ad(t, attack, decay):
    """Linear attack then exponential decay with time constant `decay`."""
    if t < 0:
        return 0.0
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def add_tone(buf, start, length, freq, amp, partials=((1, 1.0),), attack=0.005,
             decay=None, release=0.05, wrap=False, vibrato=0.0, glide_to=None):
    """Adds a tone of harmonics (ratio, weight); the envelope either decays
    exponentially (`decay`) or holds and releases. With `wrap`, samples past the
    end continue at the start, which keeps a loop seamless."""
    n0 = int(start * RATE)
    count = int((length + release) * RATE)
    total = len(buf)
    phase = 0.0
    for i in range(count):
        t = i / RATE
        if decay is not None:
            e = env_ad(t, attack, decay)
        else:
            e = min(1.0, t / attack) if attack > 0 else 1.0
            if t > length:
                e *= max(0.0, 1.0 - (t - length) / release)
        if t > length + release - 0.004:  # last few ms always reach silence
            e *= max(0.0, (length + release - t) / 0.004)
        f = freq
        if glide_to is not None:
            f = freq + (glide_to - freq) * min(1.0, t / length)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * 5.5 * t)
        phase += TAU * f / RATE
        s = 0.0
        for ratio, weight in partials:
            s += weight * math.sin(phase * ratio)
        k = n0 + i
        if wrap:
            k %= total
        elif k >= total:
            break
        buf[k] += amp * e * s


def add_noise(buf, start, length, amp, seed, cutoff_from, cutoff_to, shape):
    """Adds one-pole low-passed noise whose cutoff slides between two values;
    `shape(x)` for x in 0..1 gives the loudness curve."""
    rng = Noise(seed)
    n0 = int(start * RATE)
    count = int(length * RATE)
    low = 0.0
    low2 = 0.0
    for i in range(count):
        x = i / count
        cutoff = cutoff_from * (cutoff_to / cutoff_from) ** x
        a = 1.0 - math.exp(-TAU * cutoff / RATE)
        low += a * (rng.next() - low)
        low2 += a * (low - low2)
        k = n0 + i
        if k >= len(buf):
            break
        buf[k] += amp * shape(x) * low2 * 3.0


def fade_edges(buf, ms=5.0):
    n = min(len(buf) // 2, int(RATE * ms / 1000))
    for i in range(n):
        g = 0.5 - 0.5 * math.cos(math.pi * i / n)
        buf[i] *= g
        buf[-1 - i] *= g


def normalise(buf):
    peak = max(abs(s) for s in buf) or 1.0
    return [s * PEAK / peak for s in buf]


def write(folder, name, buf, loop=False):
    if not loop:
        fade_edges(buf)
    buf = normalise(buf)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in buf)
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def note(name):
    """Frequency of a note such as 'C4' or 'F#5' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


PAD = ((1, 1.0), (2, 0.25), (3, 0.08))
PLUCK = ((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05))
BELL = ((1, 1.0), (2.76, 0.35), (5.4, 0.12))
BRASS = ((1, 1.0), (2, 0.55), (3, 0.35), (4, 0.2), (5, 0.1))


def bg_snd():
    # Four chords of 2.4 s: a calm loop of soft pads, a bass and a slow arpeggio.
    chord_len = 2.4
    chords = [
        ("C3", ["E4", "G4", "B4"], ["C5", "E5", "G5", "B5", "G5", "E5", "C5", "G4"]),
        ("A2", ["C4", "E4", "G4"], ["A4", "C5", "E5", "G5", "E5", "C5", "A4", "E4"]),
        ("F2", ["A3", "C4", "E4"], ["F4", "A4", "C5", "E5", "C5", "A4", "F4", "C4"]),
        ("G2", ["B3", "D4", "E4"], ["G4", "B4", "D5", "E5", "D5", "B4", "G4", "D4"]),
    ]
    buf = buffer(chord_len * len(chords))
    for c, (bass, pad, arp) in enumerate(chords):
        t0 = c * chord_len
        add_tone(buf, t0, chord_len, note(bass), 0.22, PAD, attack=0.08, decay=1.6, release=0.6, wrap=True)
        for p in pad:
            add_tone(buf, t0, chord_len - 0.2, note(p), 0.07, PAD, attack=0.45, release=0.7, wrap=True)
        for i, p in enumerate(arp):
            add_tone(buf, t0 + i * 0.3, 0.28, note(p), 0.11, PLUCK, attack=0.006, decay=0.35,
                     release=0.6, wrap=True)
    # Tails wrap round, so the loop point is seamless; starting the cycle at an
    # upward zero crossing keeps the very first play from clicking too.
    start = next(i for i in range(1, len(buf)) if buf[i - 1] < 0 <= buf[i])
    return buf[start:] + buf[:start]


def clk_soft():
    buf = buffer(0.08)
    add_tone(buf, 0, 0.05, 1250, 0.6, ((1, 1.0), (2.1, 0.2)), attack=0.001, decay=0.012, release=0.02)
    add_tone(buf, 0, 0.05, 320, 0.5, ((1, 1.0),), attack=0.001, decay=0.018, release=0.02)
    return buf


def clk_light():
    buf = buffer(0.045)
    add_tone(buf, 0, 0.03, 3100, 0.7, ((1, 1.0), (1.5, 0.3)), attack=0.0005, decay=0.006, release=0.01)
    return buf


def move_btn():
    buf = buffer(0.36)
    add_noise(buf, 0, 0.36, 1.0, 11, 500, 3500, lambda x: math.sin(math.pi * x) ** 1.5)
    return buf


def wrong_clk():
    buf = buffer(0.42)
    buzz = ((1, 1.0), (2, 0.45), (3, 0.35), (5, 0.18), (7, 0.08))
    add_tone(buf, 0.0, 0.16, 110, 0.4, buzz, attack=0.008, decay=0.09, release=0.03)
    add_tone(buf, 0.2, 0.19, 98, 0.4, buzz, attack=0.008, decay=0.1, release=0.04)
    return buf


def bg_move():
    buf = buffer(0.55)
    add_noise(buf, 0, 0.55, 1.0, 23, 2400, 300, lambda x: (x / 0.25 if x < 0.25 else (1 - x) / 0.75) ** 1.2)
    add_tone(buf, 0.02, 0.08, 95, 0.5, ((1, 1.0),), attack=0.003, decay=0.05, release=0.05, glide_to=60)
    return buf


def objtake():
    buf = buffer(1.0)
    for i, n in enumerate(["C6", "E6", "G6", "C7"]):
        add_tone(buf, i * 0.07, 0.6, note(n), 0.3, BELL, attack=0.002, decay=0.22, release=0.25)
    return buf


def objhit():
    buf = buffer(0.28)
    add_tone(buf, 0, 0.2, 150, 0.8, ((1, 1.0), (2, 0.2)), attack=0.002, decay=0.06, release=0.06, glide_to=70)
    add_noise(buf, 0, 0.06, 0.5, 37, 1800, 400, lambda x: 1 - x)
    return buf


def iobj_remove():
    buf = buffer(0.16)
    add_tone(buf, 0, 0.07, 700, 0.8, ((1, 1.0),), attack=0.002, decay=0.04, release=0.06, glide_to=220)
    return buf


def dooropen():
    # A wobbling, slowly rising bowed tone for the hinge, then a soft bump.
    buf = buffer(1.3)
    rng = Noise(41)
    n = int(1.05 * RATE)
    phase = 0.0
    low = 0.0
    jitter = 0.0
    for i in range(n):
        x = i / n
        jitter += 0.02 * (rng.next() - jitter)
        f = 170 + 110 * x + 900 * jitter
        phase += TAU * f / RATE
        saw = sum(math.sin(phase * k) / k for k in range(1, 8))
        grain = 0.55 + 0.45 * math.sin(TAU * (18 + 10 * x) * i / RATE)  # the hinge's stick-slip
        e = math.sin(math.pi * min(1.0, x * 1.1)) if x < 0.91 else 0.0
        low += 0.25 * (saw - low)
        buf[i] += 0.5 * e * grain * low
    add_tone(buf, 1.05, 0.12, 80, 0.5, ((1, 1.0), (2, 0.15)), attack=0.003, decay=0.06, release=0.1, glide_to=55)
    add_noise(buf, 1.05, 0.08, 0.25, 43, 900, 200, lambda x: 1 - x)
    return buf


def gameover():
    buf = buffer(2.0)
    for i, n in enumerate(["C5", "E5", "G5"]):
        add_tone(buf, i * 0.15, 0.12, note(n), 0.28, BRASS, attack=0.012, release=0.05)
    for n in ["C5", "E5", "G5", "C6"]:
        add_tone(buf, 0.45, 1.05, note(n), 0.16, BRASS, attack=0.02, release=0.45, vibrato=0.004)
    add_tone(buf, 0.45, 1.05, note("C3"), 0.22, PAD, attack=0.02, release=0.45)
    return buf


SOUNDS = [
    ("Bg_snd", bg_snd, True),
    ("Clk_snd", clk_soft, False),
    ("clk_snd", clk_light, False),
    ("move_btn_snd", move_btn, False),
    ("wrong_clk_snd", wrong_clk, False),
    ("Bgmove_snd", bg_move, False),
    ("objtake_snd", objtake, False),
    ("Objhit_snd", objhit, False),
    ("iobj_remove_snd", iobj_remove, False),
    ("Dooropen_snd", dooropen, False),
    ("Gameover_snd", gameover, False),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sounds.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make, loop in SOUNDS:
        write(folder, name, make(), loop)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the game's small shipped sounds into content/Audio/ as 16-bit mono WAV files.

Everything is computed from fixed numbers (noise from a fixed-seed linear congruential generator), so
running it again writes the same bytes. Usage: scripts/make-sounds.py [OUTPUT_DIR]
"""

import math
import os
import struct
import sys
import wave

MAX_BYTES = 100 * 1024  # every shipped sound stays below this


class Noise:
    """White noise in [-1, 1] from a 32-bit LCG: the same sequence on every machine and version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def fade(i, n, rate, seconds=0.004):
    """Short linear fades at both ends so that no sound starts or ends with a click."""
    f = max(1, int(rate * seconds))
    return min(1.0, i / f, (n - 1 - i) / f)


def click(rate=22050):
    # A 40 ms tick: a falling 2.4 kHz to 1.2 kHz chirp with a fast decay.
    n = int(rate * 0.04)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        phase += 2 * math.pi * (2400.0 - 30000.0 * t) / rate
        out.append(0.6 * math.exp(-t * 90.0) * math.sin(phase) * fade(i, n, rate, 0.001))
    return rate, out


def music_loop(rate=11025):
    # Four bars of four beats at 240 beats a minute: 4.0 s that loop seamlessly, because every note
    # ends at its own beat boundary and the loop is whole bars. Bass on the beat, an arpeggio above.
    beat = rate // 4  # samples per beat (0.25 s)
    chords = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)]  # Am F C G as MIDI numbers
    n = beat * 16
    out = [0.0] * n

    def hz(note):
        return 440.0 * 2.0 ** ((note - 69) / 12.0)

    def add(note, start, length, level, bright):
        f = hz(note)
        for i in range(length):
            t = i / rate
            env = min(1.0, i / (0.005 * rate)) * math.exp(-t * 6.0) * min(1.0, (length - 1 - i) / (0.01 * rate))
            v = math.sin(2 * math.pi * f * t) + bright * math.sin(4 * math.pi * f * t)
            out[start + i] += level * env * v

    for bar, chord in enumerate(chords):
        for b in range(4):
            start = (bar * 4 + b) * beat
            add(chord[0] - 12, start, beat, 0.28, 0.3)
            half = beat // 2
            add(chord[(b * 2) % 3] + 12, start, half, 0.14, 0.15)
            add(chord[(b * 2 + 1) % 3] + 12, start + half, half, 0.14, 0.15)
    return rate, [max(-1.0, min(1.0, v)) for v in out]


def shot(rate, seconds, seed, crack_decay, thump_hz, thump_decay, smooth, crack=0.6, thump=0.4, tail=0.0):
    """A gunshot: a noise crack on a low thump, both decaying, the noise smoothed more as it fades
    (`smooth` is how much of the new noise each sample keeps once the first 20 ms are over); `tail`
    adds a late, dull echo as a long gun's report rolls away."""
    n = int(rate * seconds)
    noise = Noise(seed)
    out, low, dull = [], 0.0, 0.0
    for i in range(n):
        t = i / rate
        low += (noise.next() - low) * (0.9 if t < 0.02 else smooth)
        dull += (low - dull) * 0.08
        s = crack * low * math.exp(-t * crack_decay)
        s += thump * math.sin(2 * math.pi * (thump_hz - thump_hz * 0.66 * min(t, 0.5)) * t) * math.exp(-t * thump_decay)
        if tail and t > 0.06:
            s += tail * 3.0 * dull * math.exp(-(t - 0.06) * 5.0)
        out.append(max(-1.0, min(1.0, s)) * fade(i, n, rate, 0.001))
    return rate, out


def gunshot(rate=22050):
    # 350 ms, the soldiers' rifles: a noise crack on a low thump, both decaying fast, noise smoothed
    # as it fades.
    n = int(rate * 0.35)
    noise = Noise(0x5EED0001)
    out, low = [], 0.0
    for i in range(n):
        t = i / rate
        low += (noise.next() - low) * (0.9 if t < 0.02 else 0.25)
        crack = low * math.exp(-t * 18.0)
        thump = math.sin(2 * math.pi * (90.0 - 60.0 * t) * t) * math.exp(-t * 12.0)
        out.append(max(-1.0, min(1.0, 0.6 * crack + 0.4 * thump)) * fade(i, n, rate, 0.001))
    return rate, out


# Each of the player's weapons sounds its own: a snappy pistol, a short light SMG burst round, a
# deep shotgun boom, a full rifle crack, a sniper's heavy report rolling away.
def pistol_shot(rate=22050):
    return shot(rate, 0.26, 0x5EED0011, 28.0, 150.0, 20.0, 0.35, crack=0.7, thump=0.3)


def smg_shot(rate=22050):
    return shot(rate, 0.16, 0x5EED0012, 38.0, 130.0, 30.0, 0.45, crack=0.65, thump=0.3)


def shotgun_shot(rate=22050):
    return shot(rate, 0.55, 0x5EED0013, 10.0, 62.0, 7.0, 0.14, crack=0.55, thump=0.55)


def rifle_shot(rate=22050):
    return shot(rate, 0.36, 0x5EED0014, 20.0, 100.0, 13.0, 0.3, crack=0.62, thump=0.4)


def sniper_shot(rate=22050):
    return shot(rate, 0.8, 0x5EED0015, 14.0, 75.0, 9.0, 0.22, crack=0.6, thump=0.45, tail=0.25)


def footstep(rate=22050):
    # 120 ms: a dull, low-passed scuff.
    n = int(rate * 0.12)
    noise = Noise(0x5EED0002)
    out, low = [], 0.0
    for i in range(n):
        t = i / rate
        low += (noise.next() - low) * 0.12
        env = min(1.0, t / 0.004) * math.exp(-t * 35.0)
        out.append(max(-1.0, min(1.0, 1.6 * low * env)) * fade(i, n, rate))
    return rate, out


def hit_tick(rate=22050):
    # A 50 ms dry tick for a shot that landed: 1.8 kHz, decaying fast.
    n = int(rate * 0.05)
    return rate, [0.5 * math.sin(2 * math.pi * 1800.0 * i / rate) * math.exp(-i / (rate * 0.012)) * fade(i, n, rate)
                  for i in range(n)]


def headshot_ding(rate=22050):
    # A 250 ms bright ding: two bell partials, so it stands apart from the plain tick.
    n = int(rate * 0.25)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.4 * math.sin(2 * math.pi * 2637.0 * t) + 0.2 * math.sin(2 * math.pi * 3951.0 * t)
        out.append(v * math.exp(-t / 0.08) * fade(i, n, rate))
    return rate, out


def kill_thump(rate=22050):
    # A 180 ms low thump with a falling pitch under a short click: the kill confirmation.
    n = int(rate * 0.18)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        phase += 2 * math.pi * (180.0 - 400.0 * t) / rate
        v = 0.7 * math.sin(phase) * math.exp(-t / 0.06) + 0.3 * math.sin(2 * math.pi * 1200.0 * t) * math.exp(-t / 0.01)
        out.append(v * fade(i, n, rate))
    return rate, out


def heartbeat(rate=11025):
    # One beat of 400 ms: a low "lub" and a softer "dub" 150 ms after it.
    n = int(rate * 0.4)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for start, level in ((0.0, 0.8), (0.15, 0.5)):
            u = t - start
            if u >= 0:
                v += level * math.sin(2 * math.pi * 55.0 * u) * math.exp(-u / 0.05)
        out.append(v * fade(i, n, rate))
    return rate, out


def write(path, rate, samples):
    frames = b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    size = os.path.getsize(path)
    if size >= MAX_BYTES:
        sys.exit(f"{path}: {size} bytes, more than the {MAX_BYTES} allowed")
    print(f"{path}: {len(samples) / rate:.3f} s, {size} bytes")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "Audio")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (("Click", click), ("MusicLoop", music_loop), ("Gunshot", gunshot), ("Footstep", footstep),
                       ("HitTick", hit_tick), ("HeadshotDing", headshot_ding), ("KillThump", kill_thump),
                       ("Heartbeat", heartbeat), ("PistolShot", pistol_shot), ("SMGShot", smg_shot),
                       ("ShotgunShot", shotgun_shot), ("RifleShot", rifle_shot), ("SniperShot", sniper_shot)):
        rate, samples = make()
        write(os.path.join(out_dir, name + ".wav"), rate, samples)


if __name__ == "__main__":
    main()

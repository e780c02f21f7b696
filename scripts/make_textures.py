#!/usr/bin/env python3
"""Writes the game's tileable textures to assets/textures/*.png, from seeded noise (no image is
taken from anywhere else). Every texture tiles: its noise repeats over the image's width.

    python3 scripts/make_textures.py        # from anywhere; plain Python, no extra modules

Textures are mostly light and near-neutral: the material's colour tints them, so one asphalt
serves the day and the night look, and one snow the snowbanks and the ground. The renderer
builds the mipmaps when it uploads them.
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "textures")
N = 256


def write_png(path, w, h, rows):
    """rows: list of bytearrays of RGB."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Noise:
    """Value noise on a lattice that wraps every `period` cells: tiles seamlessly."""
    def __init__(self, seed, period):
        r = random.Random(seed)
        self.p = period
        self.v = [[r.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):
        p = self.p
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.v[y0 % p][x0 % p]
        b = self.v[y0 % p][(x0 + 1) % p]
        c = self.v[(y0 + 1) % p][x0 % p]
        d = self.v[(y0 + 1) % p][(x0 + 1) % p]
        return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fbm(seed, octaves, base):
    """Sum of octaves, each a noise with `base * 2^k` cells over the image."""
    layers = [Noise(seed * 31 + k, base << k) for k in range(octaves)]
    def f(u, v):  # u, v in 0..1
        s, amp, tot = 0.0, 1.0, 0.0
        for k, n in enumerate(layers):
            s += n.at(u * (base << k), v * (base << k)) * amp
            tot += amp
            amp *= 0.5
        return s / tot
    return f


def clamp(x):
    return 0 if x < 0 else 255 if x > 255 else int(x)


def image(name, pixel):
    rows = []
    for y in range(N):
        row = bytearray()
        for x in range(N):
            r, g, b = pixel(x / N, y / N, x, y)
            row += bytes((clamp(r), clamp(g), clamp(b)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), N, N, rows)
    print("wrote", name)


def asphalt():
    grain, patch, crack = fbm(1, 3, 32), fbm(2, 3, 4), fbm(3, 4, 8)
    rnd = random.Random(4)
    speck = [[rnd.random() for _ in range(N)] for _ in range(N)]
    def px(u, v, x, y):
        g = grain(u, v)
        base = 150 + (g - 0.5) * 70 + (patch(u, v) - 0.5) * 40
        if speck[y][x] > 0.985:
            base += 45  # light stones in the mix
        elif speck[y][x] < 0.02:
            base -= 35
        c = crack(u, v)
        if abs(c - 0.5) < 0.006:
            base *= 0.55  # thin cracks along the noise's mid line
        return base, base, base * 1.03
    image("asphalt", px)


def grass():
    blades, clumps, tone = fbm(5, 2, 64), fbm(6, 3, 8), fbm(7, 2, 4)
    def px(u, v, x, y):
        b = blades(u, v)
        c = clumps(u, v)
        t = tone(u, v)
        l = 0.72 + (b - 0.5) * 0.55 + (c - 0.5) * 0.35
        # Some clumps drier (more yellow) than others.
        return 200 * l * (0.85 + t * 0.3), 235 * l, 170 * l * (1.1 - t * 0.3)
    image("grass", px)


def sand():
    ripple, grain, tone = fbm(8, 2, 8), fbm(9, 2, 64), fbm(10, 3, 4)
    def px(u, v, x, y):
        # Wind ripples: bands across the image bent by noise.
        w = math.sin((v * 12 + ripple(u, v) * 3) * 2 * math.pi)
        l = 0.86 + w * 0.05 + (grain(u, v) - 0.5) * 0.16 + (tone(u, v) - 0.5) * 0.12
        return 245 * l, 232 * l, 205 * l
    image("sand", px)


def snow():
    drift, sparkle = fbm(11, 4, 4), fbm(12, 1, 128)
    def px(u, v, x, y):
        l = 0.9 + (drift(u, v) - 0.5) * 0.14
        s = sparkle(u, v)
        if s > 0.8:
            l += 0.06
        return 245 * l, 248 * l, 255 * min(l * 1.02, 1.05)
    image("snow", px)


def rock():
    big, mid, fine, vein = fbm(13, 3, 4), fbm(14, 3, 16), fbm(15, 2, 64), fbm(16, 3, 6)
    def px(u, v, x, y):
        l = 0.6 + (big(u, v) - 0.5) * 0.5 + (mid(u, v) - 0.5) * 0.35 + (fine(u, v) - 0.5) * 0.2
        if abs(vein(u, v) - 0.5) < 0.012:
            l *= 0.6  # cracks
        return 205 * l, 200 * l, 192 * l
    image("rock", px)


def brick():
    noise, fine = fbm(17, 3, 8), fbm(18, 2, 64)
    rnd = random.Random(19)
    rows, cols = 8, 4
    shade = [[0.8 + rnd.random() * 0.35 for _ in range(cols)] for _ in range(rows)]
    def px(u, v, x, y):
        r = int(v * rows)
        uu = u * cols + (0.5 if r % 2 else 0)
        c = int(uu) % cols
        fu, fv = uu - math.floor(uu), v * rows - r
        mortar = fu < 0.04 or fu > 0.96 or fv < 0.07 or fv > 0.93
        n = (noise(u, v) - 0.5) * 0.2 + (fine(u, v) - 0.5) * 0.15
        if mortar:
            l = 0.85 + n
            return 215 * l, 210 * l, 200 * l
        l = shade[r][c] + n
        return 190 * l, 105 * l, 80 * l
    image("brick", px)


def concrete():
    a, b, spots = fbm(20, 4, 8), fbm(21, 2, 64), fbm(22, 2, 32)
    def px(u, v, x, y):
        l = 0.82 + (a(u, v) - 0.5) * 0.2 + (b(u, v) - 0.5) * 0.1
        if spots(u, v) > 0.78:
            l -= 0.06
        # Expansion joints at the tile's edges.
        if x < 2 or y < 2:
            l *= 0.7
        return 225 * l, 222 * l, 215 * l
    image("concrete", px)


def glass():
    streak = fbm(23, 2, 4)
    def px(u, v, x, y):
        # A sky reflection: lighter at the top, with soft diagonal streaks.
        d = (u + v) % 1.0
        s = 0.5 + 0.5 * math.sin(d * 2 * math.pi * 3 + streak(u, v) * 4)
        l = 0.55 + (1 - v) * 0.3 + s * 0.15
        return 170 * l, 200 * l, 230 * l
    image("glass", px)


def dirt():
    a, b, pebbles = fbm(24, 4, 8), fbm(25, 2, 64), fbm(26, 1, 96)
    def px(u, v, x, y):
        l = 0.78 + (a(u, v) - 0.5) * 0.35 + (b(u, v) - 0.5) * 0.2
        if pebbles(u, v) > 0.82:
            l += 0.15
        return 230 * l, 205 * l, 175 * l
    image("dirt", px)


def glow(name, size, f):
    """A light shape for the additive Glow shader: brightness in RGB, black where none; it need
    not tile. f(u, v) in -1..1 gives 0..1."""
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            l = max(0.0, min(1.0, f(2 * (x + 0.5) / size - 1, 2 * (y + 0.5) / size - 1)))
            c = clamp(255 * l)
            row += bytes((c, c, c))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    print("wrote", name)


def pool(u, v):
    """A street lamp's pool of light on the road: bright in the middle, soft edge."""
    r2 = u * u + v * v
    return (1 - r2) ** 2 if r2 < 1 else 0


def beam(u, v):
    """A headlight beam on the road, seen from above: it starts narrow at the lamps (v = -1)
    and spreads and fades ahead (v = 1)."""
    t = (v + 1) / 2
    half = 0.18 + 0.8 * t
    across = abs(u) / half
    if across >= 1:
        return 0
    return (1 - across * across) * (1 - t) ** 1.2 * min(1, t * 8)


# The head lamps' light on the road ahead, seen from above: the decal's size in metres (free
# drive lays it out with the same figures, scripts/freemode_scene.py) and the lamps' spacing.
BEAMS_WIDE, BEAMS_LONG, LAMPS_APART = 28.0, 48.0, 1.8


def headbeams(u, v):
    """Two overlapping cones from lamps 1.8 m apart (v = -1 at the lamps, 48 m ahead at v = 1):
    each widens at about 20 degrees to a side, so that the road is lit from kerb to kerb some
    10 m ahead; bright just ahead of the bumper, fading slowly out to some 40 m (where the chase
    view sees it over the roof) and gone at the far end and at the sides."""
    x, d = u * BEAMS_WIDE / 2, (v + 1) / 2 * BEAMS_LONG
    along = min(1.0, 0.35 + d / 1.6) * (1 - (d / BEAMS_LONG) ** 3.5) / (1 + d / 60)
    light = 0.0
    for lamp in (-LAMPS_APART / 2, LAMPS_APART / 2):
        across = abs(x - lamp) / (0.45 + d * 0.35)
        if across < 1:
            light += (1 - across * across) ** 1.2
    return 0.55 * light * along * (1 - u ** 8)


def spark(u, v):
    r2 = u * u + v * v
    return (1 - r2) ** 3 if r2 < 1 else 0


os.makedirs(OUT, exist_ok=True)
for make in (asphalt, grass, sand, snow, rock, brick, concrete, glass, dirt):
    make()
glow("pool", 64, pool)
glow("beam", 64, beam)
glow("headbeams", 128, headbeams)
glow("spark", 32, spark)

#!/usr/bin/python3
"""Synthesises every sound of the game and writes them as Ogg Vorbis to assets/sounds/.

Nothing here is recorded or sampled: each clip is built from oscillators, noise and filters
with a fixed seed, so a rerun gives the same sounds. The .ogg files are committed and the game
never needs this script, numpy or oggenc (vorbis-tools) to build or run.

Loops are made circular: every event that runs past the end wraps round to the start and the
filters work on the whole loop at once (FFT), so a loop joins itself without a click. The
engine loops are a whole number of engine cycles long (two revolutions, six firings).

    /usr/bin/python3 scripts/make_sounds.py          # all clips
    /usr/bin/python3 scripts/make_sounds.py --wav D  # also keep the WAVs in folder D
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "sounds")


# ---- building blocks ------------------------------------------------------------------------

def seconds(n):
    return int(round(n * SR))


def shape(x, lo=None, hi=None, order=2):
    """Band-limits x (circularly) with smooth high-pass `lo` and low-pass `hi` edges in Hz."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / SR)
    g = np.ones_like(f)
    if lo:
        g *= 1 / np.sqrt(1 + (lo / np.maximum(f, 1e-3)) ** (2 * order))
    if hi:
        g *= 1 / np.sqrt(1 + (f / hi) ** (2 * order))
    return np.fft.irfft(spectrum * g, len(x))


def peak(x, freq, q, gain):
    """Adds a resonance at `freq` Hz (circular)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / SR)
    bw = freq / q
    g = 1 + gain / (1 + ((f - freq) / bw) ** 2)
    return np.fft.irfft(spectrum * g, len(x))


def add(buf, at, clip):
    """Mixes clip into buf from sample `at`, wrapping round the end (loops)."""
    n = len(buf)
    idx = (np.arange(len(clip)) + at) % n
    np.add.at(buf, idx, clip)


def add_once(buf, at, clip):
    """Mixes clip into buf from sample `at`, cutting what runs past the end (one-shots)."""
    end = min(len(buf), at + len(clip))
    if at < end:
        buf[at:end] += clip[: end - at]


def env_ad(n, attack, decay):
    t = np.arange(n) / SR
    return np.minimum(1, t / max(attack, 1e-4)) * np.exp(-t / decay)


def fade(x, fin=0.002, fout=0.01):
    x = x.copy()
    a, b = seconds(fin), seconds(fout)
    if a:
        x[:a] *= np.linspace(0, 1, a)
    if b:
        x[-b:] *= np.linspace(1, 0, b)
    return x


def level(x, rms=None, top=None):
    """Scales x to an RMS level or a peak level (both as fractions of full scale)."""
    if rms is not None:
        x = x * (rms / max(np.sqrt(np.mean(x ** 2)), 1e-9))
    if top is not None:
        x = x * (top / max(np.max(np.abs(x)), 1e-9))
    return x


def loop_freq(f, n):
    """The frequency nearest f that fits a whole number of cycles into n samples."""
    return max(1, round(f * n / SR)) * SR / n


def tone(f, n, phase=0.0):
    return np.sin(2 * np.pi * f * np.arange(n) / SR + phase)


# ---- the engine: a six-cylinder diesel ------------------------------------------------------

# name: (rpm, load). load 0 idles, 1 pulls, -1 overruns (throttle off, wheels drive the engine).
ENGINE_LOOPS = {
    "engine_idle": (600, 0),
    "engine_low_on": (1000, 1), "engine_mid_on": (1500, 1), "engine_high_on": (2100, 1),
    "engine_low_off": (1000, -1), "engine_mid_off": (1500, -1), "engine_high_off": (2100, -1),
}


def engine(rpm, load, rng):
    # Four strokes: each cylinder fires once in two revolutions, so six fire three times a turn.
    cycle = seconds(120 / rpm)            # two revolutions, in samples (whole for our rpms)
    cycles = max(6, int(round(1.2 * SR / cycle)))
    n = cycle * cycles
    buf = np.zeros(n)
    fire = rpm / 20                       # firing frequency, Hz
    pull = 1.0 if load > 0 else (0.55 if load == 0 else 0.3)
    # Each cylinder a little different: the uneven beat that tells a six from a tone.
    cyl_gain = 1 + 0.12 * rng.standard_normal(6)
    cyl_late = 0.02 * rng.standard_normal(6) / fire
    order = [0, 4, 2, 5, 1, 3]            # firing order 1-5-3-6-2-4
    pulse_n = seconds(min(0.09, 3.5 / fire))
    t = np.arange(pulse_n) / SR
    for c in range(cycles):
        for k in range(6):
            cyl = order[k]
            at = int(round((c * 6 + k) * cycle / 6 + cyl_late[cyl] * SR))
            g = cyl_gain[cyl] * (1 + 0.05 * rng.standard_normal())
            # Exhaust pulse: a fast push and a damped ring of the pipe.
            thump = np.exp(-t * fire * 2.2) * np.sin(2 * np.pi * fire * 1.0 * t) * 1.0
            ring = np.exp(-t * 55) * np.sin(2 * np.pi * (95 + 15 * rng.random()) * t) * 0.5
            # Diesel knock: a sharp broadband tick at each combustion.
            knock = rng.standard_normal(pulse_n) * np.exp(-t * 900) * (0.5 + 0.9 * pull)
            buf = buf
            add(buf, at, g * (thump * (0.6 + 0.5 * pull) + ring * pull + knock * 0.35))
    buf = shape(buf, lo=22, hi=5200, order=2)
    # The firing fundamental and its second harmonic carry the pitch a listener follows.
    f1 = loop_freq(fire, n)
    buf += 0.55 * pull * tone(f1, n) * np.sqrt(np.mean(buf ** 2)) * 2.2
    buf += 0.25 * tone(2 * f1, n, 0.7) * np.sqrt(np.mean(buf ** 2)) * 1.2
    # Mechanical clatter of the injectors, strongest at idle.
    clat = shape(rng.standard_normal(n), lo=1800, hi=6000) * (0.03 if load == 0 else 0.015)
    buf += clat * np.abs(tone(loop_freq(fire / 2, n), n)) * 2
    # Intake roar and a turbo whistle under load; gear whine on overrun.
    if load > 0:
        roar = shape(rng.standard_normal(n), lo=150, hi=1200)
        buf += roar * 0.05 * (rpm / 1500)
        buf += 0.006 * tone(loop_freq(2.6 * rpm, n), n)
    elif load < 0:
        buf += 0.012 * tone(loop_freq(1.1 * rpm / 2, n), n)
        buf += 0.008 * tone(loop_freq(2.2 * rpm / 2, n), n, 1.3)
    rms = {0: 0.16, 1: 0.22, -1: 0.11}[load]
    return level(buf, rms=rms * (0.85 + 0.15 * rpm / 2100))


# ---- vehicle sounds -------------------------------------------------------------------------

def hiss(n, rng, lo=1800, hi=9000):
    return shape(rng.standard_normal(n), lo=lo, hi=hi, order=3)


def airbrake_release(rng):
    n = seconds(0.9)
    t = np.arange(n) / SR
    body = hiss(n, rng, 2000, 9000) * np.minimum(1, t / 0.004) * np.exp(-t / 0.22)
    chirp = np.sin(2 * np.pi * np.cumsum(3400 - 1200 * t) / SR) * np.exp(-t / 0.05) * 0.2
    valve = np.sin(2 * np.pi * 140 * t) * np.exp(-t / 0.02) * 0.5
    return fade(level(body + chirp + valve, top=0.7))


def parkbrake_on(rng):
    n = seconds(1.6)
    t = np.arange(n) / SR
    x = np.zeros(n)
    # The lever's valve clicks in, then the spring brakes take the air out: a long hiss.
    for at in (0.0, 0.05):
        k = seconds(at)
        m = seconds(0.04)
        tk = np.arange(m) / SR
        add_once(x, k, (rng.standard_normal(m) * np.exp(-tk * 400) +
                        np.sin(2 * np.pi * 1900 * tk) * np.exp(-tk * 250)) * 0.5)
    start = seconds(0.12)
    h = hiss(n - start, rng, 1400, 8000)
    th = t[: n - start]
    h *= np.minimum(1, th / 0.01) * (0.5 * np.exp(-th / 0.12) + 0.5 * np.exp(-th / 0.55))
    x[start:] += h
    return fade(level(x, top=0.65))


def parkbrake_off(rng):
    n = seconds(0.6)
    t = np.arange(n) / SR
    clunk = np.sin(2 * np.pi * 85 * t) * np.exp(-t / 0.04)
    click = rng.standard_normal(n) * np.exp(-t * 350) * 0.6
    h = hiss(n, rng, 2500, 9000) * np.minimum(1, t / 0.02) * np.exp(-t / 0.09) * 0.5
    return fade(level(clunk + click + h, top=0.6))


def gear(rng):
    n = seconds(0.45)
    t = np.arange(n) / SR
    clunk = np.sin(2 * np.pi * 70 * t) * np.exp(-t / 0.05)
    clack = shape(rng.standard_normal(n), lo=600, hi=4000) * np.exp(-t * 120) * 0.8
    metal = np.sin(2 * np.pi * 1350 * t) * np.exp(-t / 0.03) * 0.15
    puff = hiss(n, rng, 3000, 9000) * np.exp(-((t - 0.12) / 0.05) ** 2) * 0.25
    return fade(level(clunk + clack + metal + puff, top=0.6))


def beeper(rng):
    # A reversing alarm: half a second on, half off, one cycle per loop.
    n = seconds(1.0)
    t = np.arange(n) / SR
    f = loop_freq(1150, n)
    sq = np.sign(np.sin(2 * np.pi * f * t))
    sq = shape(sq, hi=5000, order=2)
    gate = (t < 0.5).astype(float)
    edge = np.minimum(1, np.minimum(t / 0.004, np.maximum(0, (0.5 - t) / 0.004)))
    return level(sq * gate * edge, top=0.5)


def indicator(rng):
    # The flasher relay: "tick" as the lamp comes on, "tock" as it goes off, 90 flashes a minute.
    n = seconds(60 / 90)
    x = np.zeros(n)
    for at, f, g in ((0.0, 2600, 1.0), (n / 2 / SR, 1900, 0.75)):
        m = seconds(0.03)
        tk = np.arange(m) / SR
        c = (np.sin(2 * np.pi * f * tk) * 0.7 + rng.standard_normal(m) * 0.5) * np.exp(-tk * 300)
        add(x, seconds(at), c * g)
    return level(x, top=0.45)


def horn(rng):
    # A two-tone air horn, a major third apart, through a bell-shaped resonance.
    n = seconds(1.0)
    x = np.zeros(n)
    for f, g in ((loop_freq(311, n), 1.0), (loop_freq(392, n), 0.8)):
        ph = 2 * np.pi * f * np.arange(n) / SR
        saw = sum(np.sin(k * ph) / k for k in range(1, 14))
        x += g * saw
    x = peak(x, 900, 2.0, 3.0)
    x = shape(x, lo=180, hi=4500)
    return level(x, rms=0.2)


def tyre_scrub(rng):
    # Tyres dragged sideways at low speed: a rough, grainy rubbing.
    n = seconds(2.0)
    grain = shape(rng.standard_normal(n), lo=200, hi=1600, order=2)
    rough = shape(np.abs(rng.standard_normal(n)), hi=30)  # slow random roughness
    rough = 0.5 + (rough - rough.min()) / (np.ptp(rough) + 1e-9)
    return level(grain * rough, rms=0.16)


def tyre_squeal(rng):
    n = seconds(2.0)
    t = np.arange(n) / SR
    f0 = loop_freq(980, n)
    wob = 40 * np.sin(2 * np.pi * loop_freq(3, n) * t) + 15 * np.sin(2 * np.pi * loop_freq(7, n) * t)
    ph = 2 * np.pi * np.cumsum(f0 + wob) / SR
    x = np.sin(ph) + 0.35 * np.sin(2 * ph) + 0.15 * np.sin(3 * ph)
    x += shape(rng.standard_normal(n), lo=700, hi=3500) * 0.5
    return level(x, rms=0.17)


def impact_knock(rng):
    # A hollow plastic cone knocked over.
    n = seconds(0.35)
    t = np.arange(n) / SR
    x = rng.standard_normal(n) * np.exp(-t * 250) * 0.6
    for f, d, g in ((310, 0.05, 1.0), (760, 0.035, 0.6), (1420, 0.02, 0.35)):
        x += g * np.sin(2 * np.pi * f * t) * np.exp(-t / d)
    return fade(level(x, top=0.8))


def impact_thud(rng):
    # The bus against a barrier or a wall: a heavy thud with a crunch and a steel ring.
    n = seconds(0.8)
    t = np.arange(n) / SR
    thud = np.sin(2 * np.pi * (55 + 30 * np.exp(-t * 30)) * t) * np.exp(-t / 0.09)
    crunch = shape(rng.standard_normal(n), lo=300, hi=5000) * np.exp(-t / 0.04) * 0.6
    ring = (np.sin(2 * np.pi * 530 * t) + 0.6 * np.sin(2 * np.pi * 1270 * t)) * np.exp(-t / 0.18) * 0.08
    return fade(level(thud + crunch + ring, top=0.85))


def splash(rng):
    n = seconds(1.3)
    t = np.arange(n) / SR
    body = shape(rng.standard_normal(n), lo=250, hi=3500) * np.minimum(1, t / 0.01) * np.exp(-t / 0.25)
    x = body
    # Droplets falling back: little upward chirps.
    for _ in range(40):
        at = rng.uniform(0.1, 1.1)
        m = seconds(0.03)
        tk = np.arange(m) / SR
        f = rng.uniform(900, 2600)
        drop = np.sin(2 * np.pi * (f + 9000 * tk) * tk) * np.exp(-tk * 140) * rng.uniform(0.05, 0.2)
        add_once(x, seconds(at), drop * np.exp(-at / 0.6))
    return fade(level(x, top=0.7))


# ---- the finish, the UI ---------------------------------------------------------------------

def fireworks(rng):
    n = seconds(3.5)
    x = np.zeros(n)
    for b in range(6):
        start = seconds(0.15 + 0.5 * b + 0.2 * rng.random())
        wl = seconds(0.45)
        tw = np.arange(wl) / SR
        f = rng.uniform(900, 1500)
        whistle = np.sin(2 * np.pi * np.cumsum(f * (0.8 + 0.8 * tw / tw[-1])) / SR) * 0.1 * (tw / tw[-1])
        add_once(x, start, whistle)
        bang = start + wl
        m = seconds(1.4)
        tb = np.arange(m) / SR
        boom = shape(rng.standard_normal(m), hi=400, order=2) * np.exp(-tb / 0.12) * 5
        boom += shape(rng.standard_normal(m), lo=400, hi=6000) * np.exp(-tb / 0.03) * 0.8
        crackle = (rng.random(m) > 0.996) * rng.standard_normal(m) * np.exp(-tb / 0.5) * 1.5
        crackle = shape(crackle, lo=1500) * 2
        add_once(x, bang, boom + crackle)
    return fade(level(x, top=0.8), fout=0.2)


def applause(rng):
    n = seconds(3.5)
    x = np.zeros(n)
    m = seconds(0.03)
    tk = np.arange(m) / SR
    for _ in range(650):
        at = rng.uniform(0, 3.4)
        swell = min(1, at * 2.5) * min(1, (3.5 - at) / 1.2)
        clap = shape(rng.standard_normal(m), lo=rng.uniform(700, 1300), hi=rng.uniform(2500, 5000))
        add_once(x, seconds(at), clap * np.exp(-tk * 180) * swell * rng.uniform(0.5, 1))
    return fade(level(x, top=0.7), fout=0.3)


def click(rng):
    n = seconds(0.05)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * 1800 * t) * 0.6 + rng.standard_normal(n) * 0.3
    return fade(level(x * np.exp(-t * 110), top=0.6), fout=0.005)


def coin(rng):
    n = seconds(0.5)
    t = np.arange(n) / SR
    x = np.zeros(n)
    for at, f in ((0.0, 988), (0.08, 1319)):
        m = n - seconds(at)
        tk = np.arange(m) / SR
        note = (np.sin(2 * np.pi * f * tk) + 0.3 * np.sin(2 * np.pi * 2 * f * tk)) * np.exp(-tk / 0.15)
        add_once(x, seconds(at), note)
    return fade(level(x, top=0.55))


# ---- ambience: stereo loops -----------------------------------------------------------------

AMB_SECONDS = 12.0


def bird(rng, kind):
    """One call: a few chirps sweeping in frequency."""
    if kind == "tweet":
        notes, f0 = rng.integers(2, 6), rng.uniform(2800, 4800)
    elif kind == "tropical":
        notes, f0 = rng.integers(3, 8), rng.uniform(1500, 3200)
    else:  # far: a single soft whistle
        notes, f0 = 1, rng.uniform(1800, 2800)
    out = []
    for _ in range(notes):
        d = rng.uniform(0.04, 0.14)
        m = seconds(d)
        tk = np.arange(m) / SR
        sweep = rng.uniform(-0.4, 0.5) * f0
        f = f0 + sweep * tk / d + 120 * np.sin(2 * np.pi * rng.uniform(20, 45) * tk)
        ph = 2 * np.pi * np.cumsum(f) / SR
        e = np.sin(np.pi * tk / d) ** 2
        out.append(np.sin(ph) * e + 0.15 * np.sin(2 * ph) * e)
        out.append(np.zeros(seconds(rng.uniform(0.02, 0.09))))
    return np.concatenate(out)


def wind(n, rng, lo, hi, gust):
    w = shape(rng.standard_normal(n), lo=lo, hi=hi, order=2)
    g = shape(rng.standard_normal(n), hi=0.4, order=2)
    g = (g - g.min()) / (np.ptp(g) + 1e-9)
    return w * (1 - gust + gust * 2 * g)


def traffic(n, rng):
    """Distant traffic: a low rumble with cars swelling past now and then."""
    x = shape(rng.standard_normal(n), lo=60, hi=500) * 0.4
    for _ in range(6):
        at = rng.uniform(0, n / SR)
        d = rng.uniform(3, 6)
        m = seconds(d)
        tk = np.arange(m) / SR
        car = shape(rng.standard_normal(m), lo=150, hi=1800) * np.sin(np.pi * tk / d) ** 2
        add(x, seconds(at), car * rng.uniform(0.5, 1.0))
    return x


def crickets(n, rng):
    x = np.zeros(n)
    t = np.arange(n) / SR
    for _ in range(5):
        f = rng.uniform(4200, 5200)
        rate = rng.uniform(1.1, 2.2)        # chirps a second
        pulses = int(rng.integers(3, 5))
        g = rng.uniform(0.3, 1.0)
        start = rng.uniform(0, 1)
        carrier = np.sin(2 * np.pi * loop_freq(f, n) * t)
        gate = np.zeros(n)
        k = start
        while k < n / SR:
            for p in range(pulses):
                a = seconds(k + p * 0.045)
                m = seconds(0.028)
                tk = np.arange(m) / SR
                add(gate, a, np.sin(np.pi * tk / 0.028) ** 2)
            k += 1 / rate * rng.uniform(0.9, 1.1)
        x += carrier * gate * g
    return x


def stereo_scene(rng, layers):
    """layers: list of (mono loop, spread) where spread 0 is centred and 1 fully decorrelated."""
    n = seconds(AMB_SECONDS)
    left, right = np.zeros(n), np.zeros(n)
    for layer, pan in layers:
        left += layer * (1 - pan)
        right += layer * (1 + pan)
    return left, right


def events(n, rng, count, make, gain):
    """Bird calls and the like scattered over the loop, each panned somewhere."""
    left, right = np.zeros(n), np.zeros(n)
    for _ in range(count):
        call = make() * gain * rng.uniform(0.4, 1.0)
        at = seconds(rng.uniform(0, n / SR))
        pan = rng.uniform(-0.8, 0.8)
        add(left, at, call * (1 - pan) / 2 ** 0.5)
        add(right, at, call * (1 + pan) / 2 ** 0.5)
    return left, right


def ambience(setting, rng):
    n = seconds(AMB_SECONDS)
    L, R = np.zeros(n), np.zeros(n)

    def bed(x, width=0.3):
        # The same bed in both ears, with a short delay on one side for width.
        nonlocal L, R
        L += x
        R += np.roll(x, seconds(0.011 * width))

    def calls(count, kind, gain):
        nonlocal L, R
        l, r = events(n, rng, count, lambda: bird(rng, kind), gain)
        L += l
        R += r

    if setting == "jungle":
        bed(wind(n, rng, 200, 2000, 0.3) * 0.05)
        insects = shape(rng.standard_normal(n), lo=5500, hi=8000) * (0.6 + 0.4 * tone(loop_freq(6, n), n))
        bed(insects * 0.04, 0.8)
        calls(28, "tropical", 0.22)
        calls(18, "tweet", 0.15)
    elif setting == "snow":
        bed(wind(n, rng, 120, 900, 0.7) * 0.3)
        bed(wind(n, rng, 1500, 4000, 0.6) * 0.05, 0.6)
        calls(3, "far", 0.06)
    elif setting == "desert":
        bed(wind(n, rng, 300, 3000, 0.5) * 0.16)
        bed(traffic(n, rng) * 0.08)
        calls(2, "far", 0.08)
    elif setting == "mountain":
        bed(wind(n, rng, 100, 1400, 0.6) * 0.2)
        bed(shape(rng.standard_normal(n), lo=400, hi=5000) * 0.03, 1.0)  # a stream far below
        calls(9, "tweet", 0.09)
        calls(4, "far", 0.1)
    elif setting == "day":
        bed(traffic(n, rng) * 0.2)
        bed(wind(n, rng, 200, 2000, 0.4) * 0.04)
        calls(20, "tweet", 0.16)
    elif setting == "night":
        bed(traffic(n, rng) * 0.06)
        bed(wind(n, rng, 100, 800, 0.5) * 0.04)
        c1, c2 = crickets(n, rng), crickets(n, rng)
        L += c1 * 0.07 + c2 * 0.03
        R += c2 * 0.07 + c1 * 0.03
    peak_ = max(np.max(np.abs(L)), np.max(np.abs(R)))
    target = 0.5
    return L * target / peak_, R * target / peak_


# ---- output ---------------------------------------------------------------------------------

def clips():
    c = {}
    for name, (rpm, load) in ENGINE_LOOPS.items():
        c[name] = lambda rng, rpm=rpm, load=load: engine(rpm, load, rng)
    c.update({
        "gear": gear, "airbrake_release": airbrake_release, "parkbrake_on": parkbrake_on,
        "parkbrake_off": parkbrake_off, "beeper": beeper, "indicator": indicator, "horn": horn,
        "tyre_scrub": tyre_scrub, "tyre_squeal": tyre_squeal,
        "impact_knock": impact_knock, "impact_thud": impact_thud, "splash": splash,
        "fireworks": fireworks, "applause": applause, "click": click, "coin": coin,
    })
    for setting in ("jungle", "snow", "desert", "mountain", "day", "night"):
        c["ambience_" + setting] = lambda rng, s=setting: ambience(s, rng)
    return c


def write_wav(path, data):
    chans = data if isinstance(data, tuple) else (data,)
    frames = np.stack([np.clip(ch, -1, 1) for ch in chans], axis=1)
    pcm = (frames * 32767).round().astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--wav", help="also keep the WAV files in this folder")
    ap.add_argument("names", nargs="*", help="only these clips")
    args = ap.parse_args()
    if not shutil.which("oggenc"):
        sys.exit("make_sounds: needs oggenc (apt-get install vorbis-tools)")
    os.makedirs(OUT, exist_ok=True)
    tmp = tempfile.mkdtemp()
    try:
        for i, (name, make) in enumerate(sorted(clips().items())):
            if args.names and name not in args.names:
                continue
            rng = np.random.default_rng(1000 + sum(map(ord, name)))
            data = make(rng)
            wav = os.path.join(args.wav or tmp, name + ".wav")
            if args.wav:
                os.makedirs(args.wav, exist_ok=True)
            write_wav(wav, data)
            ogg = os.path.join(OUT, name + ".ogg")
            # -q 4 keeps the engine's low end and the hiss's top; --serial keeps reruns byte-equal.
            subprocess.run(["oggenc", "-Q", "-q", "4", "--serial", str(1 + i), "-o", ogg, wav], check=True)
            n = len(data[0]) if isinstance(data, tuple) else len(data)
            print(f"{name}: {n / SR:.2f} s")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()

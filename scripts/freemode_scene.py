#!/usr/bin/env python3
"""Writes assets/scenes/freemode.json: the free-drive map.

A square town of 500 m: a main avenue (north-south) and a cross street meeting at the
centre, a ring road, a bus station east of the centre, an open dirt ground with ramps in
the north-west, rocks and a falling stone in the south-west. Gates tagged "Checkpoint" stand
along the roads. Day and night looks share the track, rock and ring materials, which
ChangeMaterials rewrites when the scene starts.

Run it from the repository root after changing the layout: python3 scripts/freemode_scene.py
"""
import json
import math
import os

VEHICLES = [v["name"] for v in json.load(open("assets/scenes/vehicles.json"))["vehicles"]]

ROAD_W = 12.0
HALF = 250.0
RING = 200.0
# The station's yard (centre x, z; size) and the open ground's dirt (centre; side).
STATION, YARD = (60.0, 40.0), (70.0, 44.0)
OPEN_GROUND, DIRT = (-95, 0, 95), 110.0


def rnd(x):
    return round(x, 3)


def box(name, pos, scale, material=None, color=None, collider=False, rot=None, **extra):
    comps = []
    r = {"type": "Renderer", "mesh": "Box"}
    if material:
        r["material"] = material
    if color:
        r["color"] = color
    comps.append(r)
    if collider:
        comps.append({"type": "Collider", "shape": "Box"})
    o = {"name": name, "position": [rnd(p) for p in pos], "scale": [rnd(s) for s in scale], "components": comps}
    if rot:
        o["rotation"] = rot
    o.update(extra)
    return o


def materials():
    m = {}

    def mat(name, shader, color):
        m[name] = {"shader": shader, "color": color}

    mat("DaySky", "Skybox", [0.5, 0.72, 0.98, 1])
    mat("NightSky", "Skybox", [0.04, 0.07, 0.17, 1])  # dark blue; the renderer adds stars
    mat("GrassDay", "Standard", [0.32, 0.56, 0.24, 1])
    mat("GrassNight", "Standard", [0.08, 0.16, 0.1, 1])
    mat("Grass", "Standard", [0.32, 0.56, 0.24, 1])  # the ground's pieces: the dressing's look
    # Track: the materials in use, and their day and night looks.
    for name, day, night in [
        ("Asphalt", ("Standard", [0.24, 0.25, 0.27, 1]), ("Standard", [0.12, 0.12, 0.15, 1])),
        ("RoadLine", ("Standard", [0.95, 0.92, 0.8, 1]), ("Unlit", [0.75, 0.72, 0.5, 1])),
        ("Kerb", ("Standard", [0.66, 0.66, 0.64, 1]), ("Standard", [0.28, 0.28, 0.3, 1])),
        ("Dirt", ("Standard", [0.55, 0.43, 0.3, 1]), ("Standard", [0.14, 0.11, 0.09, 1])),
    ]:
        mat(name, day[0], day[1])
        mat(name + "Day", *day)
        mat(name + "Night", *night)
    for name, day, night in [
        ("Rock", ("Standard", [0.52, 0.48, 0.44, 1]), ("Standard", [0.13, 0.12, 0.12, 1])),
        ("RockDark", ("Standard", [0.38, 0.35, 0.33, 1]), ("Standard", [0.09, 0.09, 0.1, 1])),
    ]:
        mat(name, day[0], day[1])
        mat(name + "Day", *day)
        mat(name + "Night", *night)
    # The gates' ring material glows by night (unlit) and is lit by day.
    mat("Ring", "Standard", [1.0, 0.78, 0.1, 1])
    mat("RingDay", "Standard", [1.0, 0.78, 0.1, 1])
    mat("RingNight", "Unlit", [1.0, 0.78, 0.1, 1])
    mat("Building", "Standard", [0.75, 0.7, 0.62, 1])
    mat("BuildingBlue", "Standard", [0.45, 0.55, 0.7, 1])
    mat("BuildingRed", "Standard", [0.7, 0.4, 0.35, 1])
    mat("Glass", "Standard", [0.2, 0.3, 0.4, 1])
    mat("Trunk", "Standard", [0.4, 0.28, 0.18, 1])
    mat("Leaves", "Standard", [0.2, 0.45, 0.18, 1])
    mat("Metal", "Standard", [0.5, 0.52, 0.55, 1])
    mat("Bulb", "Unlit", [1.0, 0.9, 0.6, 1])
    mat("Shelter", "Transparent", [0.6, 0.8, 0.9, 0.5])
    # Light on the road at night, added onto it: lamp pools and the vehicles' beams.
    m["LampPool"] = {"shader": "Glow", "color": [0.55, 0.42, 0.22, 1], "texture": "textures/pool.png", "tiling": 0}
    m["Beam"] = {"shader": "Glow", "color": [0.8, 0.77, 0.68, 1], "texture": "textures/headbeams.png", "tiling": 0}
    m["ReverseBeam"] = {"shader": "Glow", "color": [0.36, 0.36, 0.34, 1], "texture": "textures/beam.png", "tiling": 0}
    m["BrakeGlow"] = {"shader": "Glow", "color": [0.3, 0.025, 0.015, 1], "texture": "textures/pool.png", "tiling": 0}
    # Textures (scripts/make_textures.py) under the colours: every look of a surface that
    # the dressing swaps keeps its texture, lifted by the texture's mean.
    for names, texture, tiling, lift in (
            (("GrassDay", "GrassNight", "Grass"), "grass", 0.2, 1.45),
            (("Asphalt", "AsphaltDay", "AsphaltNight"), "asphalt", 0.2, 1.6),
            (("Kerb", "KerbDay", "KerbNight"), "concrete", 0.5, 1.2),
            (("Dirt", "DirtDay", "DirtNight"), "dirt", 0.25, 1.25),
            (("Rock", "RockDay", "RockNight", "RockDark", "RockDarkDay", "RockDarkNight"), "rock", 0.3, 1.6),
            (("Building", "BuildingBlue"), "concrete", 0.25, 1.2),
            (("BuildingRed",), "brick", 0.33, 1.5)):
        for name in names:
            mm = m[name]
            mm["color"] = [min(1.0, round(c * lift, 3)) for c in mm["color"][:3]] + [mm["color"][3]]
            mm["texture"] = f"textures/{texture}.png"
            mm["tiling"] = tiling
    return m


def roads():
    """Road surfaces (no colliders: the ground carries the vehicle), lines and kerbs. Lines
    and kerbs stop at the junctions."""
    out = []
    # Straight roads: (name, centre, length, along_x)
    segs = [
        ("Avenue", (0, 0), 2 * HALF, False),
        ("CrossStreet", (0, 0), 2 * HALF, True),
        ("RingNorth", (0, RING), 2 * RING + ROAD_W, True),
        ("RingSouth", (0, -RING), 2 * RING + ROAD_W, True),
        ("RingEast", (RING, 0), 2 * RING + ROAD_W, False),
        ("RingWest", (-RING, 0), 2 * RING + ROAD_W, False),
    ]
    gap = ROAD_W / 2 + 0.5
    for name, (cx, cz), length, along_x in segs:
        # Where the roads running the other way cross this one, along its own axis.
        crossings = [c - (cx if along_x else cz) for c in (0.0, RING, -RING)]
        crossings = sorted(c for c in crossings if abs(c) <= length / 2)

        def place(d, off, size_along, size_across, height, y):
            if along_x:
                return (d, y, off), (size_along, height, size_across)
            return (off, y, d), (size_across, height, size_along)

        sx, sz = (length, ROAD_W) if along_x else (ROAD_W, length)
        children = [box("Surface", (0, 0.01, 0), (sx, 0.02, sz), "Asphalt")]
        # Dashed centre line, one dash every 10 m.
        for i in range(int(length // 10)):
            d = -length / 2 + 5 + i * 10
            if any(abs(d - c) < gap + 2 for c in crossings):
                continue
            pos, scale = place(d, 0, 4, 0.25, 0.01, 0.025)
            children.append(box(f"Dash{i}", pos, scale, "RoadLine"))
        # Kerbs on both sides, low enough to drive over, in pieces between the junctions.
        cuts = [-length / 2] + [x for c in crossings for x in (c - gap, c + gap)] + [length / 2]
        pieces = [(cuts[k], cuts[k + 1]) for k in range(0, len(cuts) - 1, 2) if cuts[k + 1] - cuts[k] > 0.5]
        for side, sgn in (("KerbL", -1), ("KerbR", 1)):
            for k, (lo, hi) in enumerate(pieces):
                pos, scale = place((lo + hi) / 2, sgn * (ROAD_W / 2 + 0.25), hi - lo, 0.5, 0.12, 0.06)
                children.append(box(f"{side}{k}", pos, scale, "Kerb"))
        for c in children:
            for comp in c["components"]:
                if comp["type"] == "Renderer":
                    comp["castShadows"] = False
        out.append({"name": name, "position": [cx, 0, cz], "children": children})
    return {"name": "Roads", "children": out}


def ground():
    """The grass, in pieces that leave out what lies on it (the road surfaces, the station's
    yard, the open ground's dirt): a software rasteriser pays for every hidden fragment under
    them, at a quarter of the cost of a drawn one. The pieces are thin boxes whose tops are the
    terrain's top; the texture is mapped in world space, so they meet without a seam. The
    terrain's collider stays one box under it all."""
    edge = HALF + 20
    holes = [(-ROAD_W / 2, ROAD_W / 2, -HALF, HALF), (-HALF, HALF, -ROAD_W / 2, ROAD_W / 2)]
    for c in (RING, -RING):
        span = RING + ROAD_W / 2
        holes += [(-span, span, c - ROAD_W / 2, c + ROAD_W / 2), (c - ROAD_W / 2, c + ROAD_W / 2, -span, span)]
    (yx, yz), (yw, yd) = STATION, YARD
    holes.append((yx - yw / 2, yx + yw / 2, yz - yd / 2, yz + yd / 2))
    (dx, _, dz), dw = OPEN_GROUND, DIRT
    holes.append((dx - dw / 2, dx + dw / 2, dz - dw / 2, dz + dw / 2))
    xs = sorted({-edge, edge} | {x for h in holes for x in h[:2]})
    zs = sorted({-edge, edge} | {z for h in holes for z in h[2:]})

    def grass(i, j):
        x, z = (xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2
        return not any(h[0] < x < h[1] and h[2] < z < h[3] for h in holes)

    # Runs of grass cells along x in each row, then runs that match the row below grown into it.
    pieces, open_runs = [], {}
    for j in range(len(zs) - 1):
        runs, i = [], 0
        while i < len(xs) - 1:
            if grass(i, j):
                k = i
                while k + 1 < len(xs) - 1 and grass(k + 1, j):
                    k += 1
                runs.append((xs[i], xs[k + 1]))
                i = k + 1
            else:
                i += 1
        grown = {}
        for run in runs:
            grown[run] = open_runs.pop(run, zs[j])
        for (x0, x1), z0 in open_runs.items():
            pieces.append((x0, x1, z0, zs[j]))
        open_runs = grown
    for (x0, x1), z0 in open_runs.items():
        pieces.append((x0, x1, z0, zs[-1]))
    pieces.sort(key=lambda p: (p[2], p[0]))
    out = [box(f"Grass{k}", ((x0 + x1) / 2, -0.05, (z0 + z1) / 2), (x1 - x0, 0.1, z1 - z0), "Grass")
           for k, (x0, x1, z0, z1) in enumerate(pieces)]
    for o in out:
        o["components"][0]["castShadows"] = False
    return {"name": "Ground", "children": out}


def boundary():
    """A low wall round the map, so nothing drives off the edge of the world."""
    e = HALF + 12
    walls = []
    for name, pos, scale in (("North", (0, 0.75, e), (2 * e + 1, 1.5, 1)), ("South", (0, 0.75, -e), (2 * e + 1, 1.5, 1)),
                             ("East", (e, 0.75, 0), (1, 1.5, 2 * e + 1)), ("West", (-e, 0.75, 0), (1, 1.5, 2 * e + 1))):
        walls.append(box(name, pos, scale, "Kerb", collider=True))
    return {"name": "Boundary", "children": walls}


def station():
    """The bus station east of the centre: a concrete yard with marked bays and a shelter."""
    x0, z0 = STATION
    ch = [box("Yard", (0, 0.015, 0), (YARD[0], 0.03, YARD[1]), "Kerb")]
    for i in range(6):
        x = -25 + i * 10
        ch.append(box(f"BayLine{i}", (x, 0.035, 8), (0.3, 0.01, 16), "RoadLine"))
    ch.append(box("BayEnd", (0, 0.035, 16), (52, 0.01, 0.3), "RoadLine"))
    # Shelter: roof on four posts, with a glass back wall.
    sh = [box("Roof", (0, 3.6, 0), (30, 0.25, 5), "Metal"),
          box("Back", (0, 1.8, 2.3), (30, 3.2, 0.15), "Shelter", collider=True)]
    for i, px in enumerate((-14.5, -5, 5, 14.5)):
        sh.append(box(f"Post{i}", (px, 1.8, -2.2), (0.25, 3.6, 0.25), "Metal", collider=True))
    ch.append({"name": "Shelter", "position": [0, 0, 19], "children": sh})
    ch.append(box("Office", (-28, 3, 16), (12, 6, 8), "BuildingBlue", collider=True))
    ch.append(box("Sign", (30, 4, -20), (0.3, 8, 0.3), "Metal", collider=True))
    ch.append(box("SignBoard", (30, 7.5, -20), (0.4, 1.6, 5), "BuildingBlue"))
    return {"name": "BusStation", "position": [x0, 0, z0], "children": ch}


def buildings():
    out = []
    mats = ["Building", "BuildingBlue", "BuildingRed"]
    k = 0
    # Blocks between the avenue, the cross street and the ring, away from the station and the
    # open ground.
    spots = []
    for qx in (-1, 1):
        for qz in (-1, 1):
            for i in range(3):
                for j in range(2):
                    x = qx * (30 + i * 45)
                    z = qz * (30 + j * 90)
                    spots.append((x, z))
    for (x, z) in spots:
        if x > 20 and 10 < z < 80:   # the bus station
            continue
        if x < -20 and z > 60:       # the open ground
            continue
        if x < -20 and z < -60:      # the rocks
            continue
        h = 8 + (k * 7) % 18
        w = 16 + (k * 5) % 10
        d = 14 + (k * 3) % 10
        out.append(box(f"Building{k}", (x, h / 2, z), (w, h, d), mats[k % 3], collider=True))
        k += 1
    # Buildings outside the ring, so the edge of the map is not empty.
    for i in range(10):
        a = i / 10 * 2 * math.pi
        x, z = math.cos(a) * 232, math.sin(a) * 232
        if abs(x) < 12 or abs(z) < 12:
            continue
        out.append(box(f"Outer{i}", (x, 7, z), (20, 14, 20), mats[i % 3], collider=True))
    return {"name": "Buildings", "children": out}


def trees():
    out = []
    k = 0
    for z in range(-180, 181, 30):
        for x in (-10.5, 10.5):
            if abs(z) < 12:
                continue
            out.append({"name": f"Tree{k}", "position": [x, 0, z], "children": [
                {"name": "Trunk", "position": [0, 1.5, 0], "scale": [0.5, 3, 0.5],
                 "components": [{"type": "Collider", "shape": "Cylinder"}]},
                {"name": "Crown", "scale": [0.8, 0.8, 0.8],
                 "components": [{"type": "Renderer", "model": "models/tree.glb"}]}]})
            k += 1
    return {"name": "Trees", "children": out}


def open_ground():
    """North-west: a dirt ground with two ramps and a hump to play on."""
    ch = [box("Dirt", (0, 0.012, 0), (DIRT, 0.02, DIRT), "Dirt")]
    # A ramp rising towards +z, and a landing ramp down again further on.
    # 18 m at 11 degrees rises 3.4 m: the deck's top meets the ramps' high ends.
    for name, z, pitch in (("RampUp", -20, -11), ("RampDown", 18.03, 11)):
        ch.append(box(name, (0, 1.23, z), (10, 1, 18), "Kerb", collider=True, rot=[pitch, 0, 0]))
    ch.append(box("Deck", (0, 2.93, -1), (10, 1, 20.4), "Kerb", collider=True))
    ch.append(box("SideRamp", (-32, 0.6, 10), (9, 1, 14), "Dirt", collider=True, rot=[-8, 90, 0]))
    ch.append(box("Hump", (30, 0.25, -10), (12, 1, 6), "Dirt", collider=True, rot=[0, 0, 0]))
    for i, (x, z) in enumerate(((-45, -45), (45, 45), (-45, 45), (45, -45))):
        ch.append(box(f"Cone{i}", (x, 0.5, z), (0.6, 1, 0.6), color=[1, 0.45, 0.1, 1]))
    return {"name": "OpenGround", "position": list(OPEN_GROUND), "children": ch}


def rocks():
    """South-west: rocks of two shades (shared rock materials) beside the ring road."""
    ch = []
    k = 0
    for i in range(14):
        a = i * 2.39996
        r = 18 + (i * 37) % 60
        x = -110 + math.cos(a) * r
        z = -110 + math.sin(a) * r
        s = 2 + (i * 13) % 5
        ch.append({"name": f"Rock{k}", "position": [rnd(x), s * 0.35, rnd(z)], "rotation": [i * 7 % 30, i * 41 % 360, i * 13 % 25],
                   "scale": [s * 1.3, s * 0.8, s],
                   "components": [{"type": "Renderer", "mesh": "Sphere" if i % 3 else "Box",
                                   "material": "Rock" if i % 2 else "RockDark"},
                                  {"type": "Collider", "shape": "Box", "size": [0.8, 0.8, 0.8]}]})
        k += 1
    # Cliffs along the western ring road, where the stone comes down.
    for i in range(4):
        ch.append(box(f"Cliff{i}", (-RING - 16, 6, -150 + i * 22), (10, 12, 20), "RockDark", collider=True))
    return {"name": "Rocks", "children": ch}


def gate(name, x, z, yaw, active=True):
    """A pick-up: an arch over the road made of the ring material, tagged "Checkpoint"."""
    half = ROAD_W / 2 - 0.5
    return {"name": name, "tag": "Checkpoint", "active": active, "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": [{"type": "Collider", "shape": "Box", "size": [ROAD_W - 1, 6, 2], "center": [0, 3, 0],
                            "trigger": True}],
            "children": [box("PostL", (-half, 3, 0), (0.5, 6, 0.5), "Ring"),
                         box("PostR", (half, 3, 0), (0.5, 6, 0.5), "Ring"),
                         box("Top", (0, 6, 0), (ROAD_W - 0.5, 0.5, 0.5), "Ring")]}


def pickups():
    g = []
    # (x, z, yaw): yaw 0 spans a road running north-south.
    spots = [
        (0, 60, 0), (0, 130, 0), (0, -60, 0), (0, -140, 0),
        (70, 0, 90), (140, 0, 90), (-70, 0, 90), (-150, 0, 90),
        (RING, 100, 0), (RING, -90, 0), (-RING, 110, 0), (-RING, -60, 0),
        (90, RING, 90), (-100, RING, 90), (110, -RING, 90), (-60, -RING, 90),
    ]
    # The first gate starts hidden: it is the free-drive vehicle's first "old" pick-up and
    # comes out at the first pick-up.
    g.append(gate("Gate00", 0, 25, 0, active=False))
    for i, (x, z, yaw) in enumerate(spots, start=1):
        g.append(gate(f"Gate{i:02d}", x, z, yaw))
    return {"name": "Pickups", "children": g}


def street_lamps():
    """Poles by day and night; their lights hang under NightAssets."""
    poles, lights = [], []
    k = 0
    spots = [(7.5, z) for z in range(-225, 226, 45) if abs(z) > 10]
    spots += [(x, 7.5) for x in range(-225, 226, 45) if abs(x) > 10]
    spots += [(60 + dx, 62) for dx in (-30, 0, 30)]
    for (x, z) in spots:
        # The post stands back from the road; its arm holds the lamp over the light.
        arm = (-1.1, 0) if x == 7.5 else (0, -1.1)
        yaw = -90 if arm[0] else 180
        poles.append({"name": f"Pole{k}", "position": [rnd(x - arm[0]), 0, rnd(z - arm[1])],
                      "rotation": [0, yaw, 0], "children": [
                          {"name": "Post", "position": [0, 3, 0], "scale": [0.2, 6, 0.2],
                           "components": [{"type": "Collider", "shape": "Box"}]},
                          {"name": "Model", "components": [{"type": "Renderer", "model": "models/lamp_post.glb"}]}]})
        light = {"name": f"Lamp{k}", "position": [x, 5.8, z],
                 "components": [{"type": "Light", "kind": "Point", "color": [1, 0.85, 0.6, 1],
                                 "intensity": 1.6, "range": 18}],
                 "children": [{"name": "Bulb", "scale": 0.5,
                               "components": [{"type": "Renderer", "mesh": "Sphere", "material": "Bulb",
                                               "castShadows": False}]},
                              # The pool the lamp throws on the road, drawn as added light.
                              {"name": "Pool", "position": [0, -5.77, 0], "scale": [22, 1, 22],
                               "components": [{"type": "Renderer", "mesh": "Plane", "material": "LampPool",
                                               "castShadows": False}]}]}
        # A few old lamps flicker.
        if k % 9 == 4:
            light["components"].append({"type": "FlickeringLight", "waveform": "noise", "baseStart": 0.7,
                                        "amplitude": 0.3, "frequency": 4})
        if k % 9 == 7:
            light["components"].append({"type": "FlickeringLight", "waveform": "sin", "baseStart": 0.75,
                                        "amplitude": 0.25, "frequency": 1.5})
        lights.append(light)
        k += 1
    return {"name": "StreetLamps", "children": poles}, lights


def jeep(i, x, z, yaw):
    """A parked jeep; its lights are an object of their own, shown only by night."""
    return ({"name": f"Jeep{i}", "position": [x, 0, z], "rotation": [0, yaw, 0], "children": [
                box("Body", (0, 1.0, 0), (1.9, 1.2, 4.2), color=[0.25, 0.35, 0.2, 1], collider=True),
                box("Top", (0, 1.95, -0.4), (1.8, 0.7, 2.4), color=[0.2, 0.28, 0.16, 1]),
                {"name": f"Jeep{i}Light", "active": False, "position": [0, 1.1, 2.15],
                 "components": [{"type": "Light", "kind": "Spot", "color": [1, 0.95, 0.8, 1], "intensity": 2,
                                 "range": 25, "spotAngle": 60}],
                 "children": [box("LampL", (-0.6, 0, 0), (0.35, 0.2, 0.05), "Bulb"),
                              box("LampR", (0.6, 0, 0), (0.35, 0.2, 0.05), "Bulb")]}]})


def model_nodes(name):
    """The nodes of the vehicle's model file (scripts/make_models.py builds it to the vehicle's
    own axes), by name."""
    import struct
    data = open(f"assets/models/{name.lower()}.glb", "rb").read()
    doc = json.loads(data[20:20 + struct.unpack("<I", data[12:16])[0]])
    return doc, {n["name"]: n for n in doc["nodes"] if "name" in n}


def lens_back(name, node):
    """How far behind its object a lens node of the vehicle's model reaches (metres, the least z
    of its mesh)."""
    doc, nodes = model_nodes(name)
    mesh = nodes[node]["mesh"]
    return min(doc["accessors"][p["attributes"]["POSITION"]]["min"][2] for p in doc["meshes"][mesh]["primitives"])


def head_lamps(name):
    """Where the beams start: the model's empties "HeadlightL"/"HeadlightR" (x, y, z)."""
    _, nodes = model_nodes(name)
    return [nodes[n]["translation"] for n in ("HeadlightL", "HeadlightR")]


# The head lamps' light on the road, as scripts/make_textures.py draws it into headbeams.png:
# 28 m across, 48 m from the lamps.
BEAMS_WIDE, BEAMS_LONG = 28.0, 48.0
# Light on the road floats just over the kerbs (12 cm), lying flat on the road (RoadGlow).
GLOW_HEIGHT = 0.14


def road_glow(name, z, scale, material, rotation=(0, 0, 0), active=False):
    return {"name": name, "active": active, "position": [0, GLOW_HEIGHT, rnd(z)], "rotation": list(rotation),
            "scale": scale, "components": [{"type": "Renderer", "mesh": "Plane", "material": material,
                                            "castShadows": False}, {"type": "RoadGlow"}]}


def rear_glows(name):
    """By night the rear lamps throw a little light on the road behind: white from the reversing
    lamps in reverse, a faint red from the brake lamps while braking. Each is a glow beside the
    prefab's lenses (on the rear section of an articulated bus), which VehicleLamps shows. Glow
    shows only in the dark, so it needs no switch of its own by day."""
    prefab = json.load(open(f"assets/scenes/prefabs/vehicles/{name.lower()}.json"))
    lamps = next((c for c in prefab["components"] if c["type"] == "VehicleLamps"), {})
    override, fields = {}, {}
    if "reverseLamps" in lamps:
        lenses = lamps["reverseLamps"]
        glow = road_glow("ReverseGlow", lens_back(name, "ReverseLights") - 3.9, [6, 1, 8], "ReverseBeam", (0, 180, 0))
        override[lenses[2:]] = {"children": [glow]}
        fields["reverseLight"] = lenses + "/ReverseGlow"
    if "tailLamps" in lamps:
        lenses = lamps["tailLamps"]
        glow = road_glow("BrakeGlow", lens_back(name, "Taillights") - 0.6, [5.5, 1, 5], "BrakeGlow")
        override[lenses[2:]] = {"children": [glow]}
        fields["brakeLight"] = lenses + "/BrakeGlow"
    return override, fields


def headlights(name):
    """The head lamps: one spot light for the pair (two lights where the GPU shades many), dipped
    so that the cones meet the road ahead; and their light on the road, which VehicleLamps shows
    while they are switched on (key P) and which shows only in the dark."""
    (xl, y, z), (xr, _, _) = head_lamps(name)
    lamps = {"name": "Headlights", "position": [0, rnd(y), rnd(z)], "rotation": [9, 0, 0],
             "components": [{"type": "Light", "kind": "Spot", "color": [1, 0.96, 0.85, 1],
                             "intensity": 2.6, "range": 45, "spotAngle": 64, "twin": rnd(abs(xl - xr))},
                            {"type": "EnableLights"}]}
    beam = road_glow("Beam", z + BEAMS_LONG / 2, [BEAMS_WIDE, 1, BEAMS_LONG], "Beam", active=True)
    return [lamps, beam], {"headlights": "./Headlights", "headlightBeam": "./Beam"}


def vehicles():
    ch = []
    for name in VEHICLES:
        override, fields = rear_glows(name)
        children, head = headlights(name)
        ch.append({"prefab": "vehicles/" + name.lower(), "name": name, "active": False,
                   "position": [3, 0.05, -30], "rotation": [0, 0, 0], **({"override": override} if override else {}),
                   "components": [{"type": "FreeModePlayer", "game": "FreeMode", "old": "Pickups/Gate00"},
                                  dict({"type": "VehicleLamps"}, **fields, **head)],
                   "children": children})
    return {"name": "Vehicles", "children": ch}


def button(name, rect, label, handler, color, size=28):
    return {"name": name, "rect": rect,
            "components": [{"type": "Button", "color": color, "onClick": {"target": "FreeMode", "handler": handler}}],
            "children": [{"name": "Text", "rect": {"stretch": True},
                          "components": [{"type": "Text", "text": label, "size": size, "color": [1, 1, 1, 1]}]}]}


def centred(y, w=320, h=72):
    return {"anchor": [0.5, 0.5], "offset": [0, y], "size": [w, h]}


def panel(name, title, buttons, extra=(), title_y=-200):
    ch = [{"name": "Title", "rect": {"anchor": [0.5, 0.5], "offset": [0, title_y], "size": [700, 80]},
           "components": [{"type": "Text", "text": title, "size": 56, "color": [1, 0.8, 0.2, 1]}]}]
    ch += list(extra)
    ch += buttons
    return {"name": name, "active": False, "rect": {"stretch": True},
            "components": [{"type": "Panel", "color": [0.02, 0.03, 0.06, 0.8]}], "children": ch}


def canvas():
    blue, grey, green, red = [0.2, 0.45, 0.8, 1], [0.35, 0.38, 0.42, 1], [0.2, 0.65, 0.3, 1], [0.75, 0.25, 0.2, 1]
    hud = [
        {"name": "Controls", "components": [{"type": "DrivingControls", "scheme": 2}]},
        {"name": "TimerBack", "rect": {"anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 60], "size": [200, 64]},
         "components": [{"type": "Panel", "color": [0, 0, 0, 0.45]}]},
        {"name": "Timer", "rect": {"anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 60], "size": [200, 64]},
         "components": [{"type": "Text", "text": "1:30", "size": 44, "color": [1, 1, 1, 1]}]},
        button("PauseButton", {"anchor": [0, 0], "pivot": [0, 0], "offset": [24, 70], "size": [110, 72]},
               "PAUSE", "Pause", [0.16, 0.18, 0.24, 0.85], 22),
        button("SettingsButton", {"anchor": [0, 0], "pivot": [0, 0], "offset": [146, 70], "size": [130, 72]},
               "SETTINGS", "Setting", [0.16, 0.18, 0.24, 0.85], 22),
    ]
    pause = panel("PausePanel", "PAUSED", [
        button("Resume", centred(-80), "RESUME", "Resume", green),
        button("Restart", centred(10), "RESTART", "Reply", blue),
        button("Home", centred(100), "MAIN MENU", "Home", grey),
        button("More", centred(190, 260, 56), "MORE GAMES", "More", [0.5, 0.3, 0.75, 1], 22),
    ])
    fail = panel("FailPanel", "TIME UP!", [
        button("Restart", centred(-40), "TRY AGAIN", "Reply", blue),
        button("Home", centred(50), "MAIN MENU", "Home", grey),
        button("More", centred(140, 260, 56), "MORE GAMES", "More", [0.5, 0.3, 0.75, 1], 22),
    ], [{"name": "Hint", "rect": {"anchor": [0.5, 0.5], "offset": [0, -130], "size": [700, 40]},
         "components": [{"type": "Text", "text": "Drive through the gold gates for 10 more seconds",
                         "size": 24, "color": [1, 1, 1, 1]}]}])
    # The player's mix under the game's volume, one labelled slider a row, set by VolumePanel.
    mix = [("Master", "MASTER", "master"), ("Engine", "ENGINE", "engine"), ("Effects", "EFFECTS", "effects"),
           ("Ambience", "AMBIENCE", "ambience"), ("Ui", "BUTTONS", "ui")]
    mix_rows = []
    for i, (name, caption, _) in enumerate(mix):
        y = -170 + 40 * i
        mix_rows += [{"name": name + "Label", "rect": {"anchor": [0.5, 0.5], "offset": [-260, y], "size": [160, 34]},
                      "components": [{"type": "Text", "text": caption, "size": 22, "color": [1, 1, 1, 0.9]}]},
                     {"name": name, "rect": {"anchor": [0.5, 0.5], "offset": [60, y], "size": [420, 28]},
                      "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]}]
    # The steering sensitivity under the mix, with its value beside the slider (the track from 0,
    # so the keys' steps land on round values; the script keeps the knob at 0.2 or more).
    steering_rows = [
        {"name": "SteeringLabel", "rect": {"anchor": [0.5, 0.5], "offset": [-260, 36], "size": [160, 34]},
         "components": [{"type": "Text", "text": "SENSITIVITY", "size": 22, "color": [1, 1, 1, 0.9]}]},
        {"name": "Sensitivity", "rect": {"anchor": [0.5, 0.5], "offset": [60, 36], "size": [420, 28]},
         "components": [{"type": "Slider", "value": 1, "min": 0, "max": 3}]},
        {"name": "SensitivityValue", "rect": {"anchor": [0.5, 0.5], "offset": [330, 36], "size": [90, 34]},
         "components": [{"type": "Text", "text": "1.0\u00d7", "size": 22, "color": [1, 0.8, 0.2, 1], "align": 0}]}]
    settings = panel("SettingsPanel", "SETTINGS", [
        button("Steering", {"anchor": [0.5, 0.5], "offset": [-130, 115], "size": [220, 80]}, "STEERING", "steering", blue, 24),
        button("LeftRight", {"anchor": [0.5, 0.5], "offset": [130, 115], "size": [220, 80]}, "LEFT / RIGHT", "leftright", blue, 24),
        button("Back", centred(230, 260, 64), "BACK", "BckFromSettings", grey),
    ], [
        {"name": "VolumeLabel", "rect": {"anchor": [0.5, 0.5], "offset": [-260, -220], "size": [160, 40]},
         "components": [{"type": "Text", "text": "VOLUME", "size": 26, "color": [1, 1, 1, 1]}]},
        {"name": "Volume", "rect": {"anchor": [0.5, 0.5], "offset": [60, -220], "size": [420, 40]},
         "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]},
    ] + mix_rows + steering_rows + [
        {"name": "SteeringActive", "active": True, "rect": {"anchor": [0.5, 0.5], "offset": [-130, 162], "size": [220, 10]},
         "components": [{"type": "Image", "color": [1, 0.8, 0.2, 1]}]},
        {"name": "TouchActive", "active": False, "rect": {"anchor": [0.5, 0.5], "offset": [130, 162], "size": [220, 10]},
         "components": [{"type": "Image", "color": [1, 0.8, 0.2, 1]}]},
    ], title_y=-290)
    settings["components"].append(dict({"type": "VolumePanel"},
                                       **{field: f"Canvas/SettingsPanel/{name}" for name, _, field in mix}))
    settings["components"].append({"type": "SteeringSensitivity", "slider": "Canvas/SettingsPanel/Sensitivity",
                                   "valueLabel": "Canvas/SettingsPanel/SensitivityValue"})
    loading = {"name": "AdLoading", "active": False, "rect": {"stretch": True},
               "components": [{"type": "Panel", "color": [0.02, 0.03, 0.06, 0.7]}],
               "children": [{"name": "Text", "rect": {"anchor": [0.5, 0.5], "size": [600, 60]},
                             "components": [{"type": "Text", "text": "Loading ad...", "size": 36, "color": [1, 1, 1, 1]}]}]}
    loading_panel = {"name": "LoadingPanel", "active": False, "rect": {"stretch": True},
                     "components": [{"type": "Panel", "color": [0.02, 0.03, 0.06, 0.95]}],
                     "children": [{"name": "Text", "rect": {"anchor": [0.5, 0.5], "size": [600, 60]},
                                   "components": [{"type": "Text", "text": "Loading...", "size": 40, "color": [1, 1, 1, 1]}]}]}
    # The goal, on a card for the first seconds (the coach's map hides it again).
    card = {"name": "StartCard", "active": False, "rect": {"anchor": [0.5, 0.3], "size": [760, 90]},
            "components": [{"type": "Panel", "color": [0, 0, 0, 0.6]}],
            "children": [{"name": "Text", "rect": {"stretch": True},
                          "components": [{"type": "Text", "text": "Drive through the gold gates for 10 more seconds",
                                          "size": 30, "color": [1, 0.85, 0.1, 1]}]}]}
    return {"name": "Canvas", "rect": {"stretch": True},
            "children": hud + [card, pause, fail, settings, loading, loading_panel]}


def scene():
    lamps_poles, lamp_lights = street_lamps()
    jeeps = [jeep(1, 45, 30, 90), jeep(2, 45, 36, 90), jeep(3, -16, 165, 180)]
    night = {"name": "NightAssets", "active": False, "children": lamp_lights + [
        {"name": "NightAmbience", "components": [{"type": "SoundSource", "clip": "ambience_night", "loop": True,
                                                  "playOnAwake": True, "volume": 0.5}]},
        {"name": "StationFloodlight", "position": [60, 10, 40], "rotation": [90, 0, 0],
         "components": [{"type": "Light", "kind": "Spot", "color": [0.9, 0.95, 1, 1], "intensity": 2.5,
                         "range": 40, "spotAngle": 90},
                        {"type": "FlickeringLight", "waveform": "sqr", "baseStart": 0.9, "amplitude": 0.1,
                         "frequency": 0.2}]}]}
    objects = [
        {"name": "FreeMode", "components": [{"type": "FreeMode",
            "player": ["Vehicles/" + v for v in VEHICLES],
            "settingsPanel": "Canvas/SettingsPanel", "adLoading": "Canvas/AdLoading",
            "failPanel": "Canvas/FailPanel", "pausePanel": "Canvas/PausePanel",
            "loadingPanel": "Canvas/LoadingPanel",
            "steeringActive": "Canvas/SettingsPanel/SteeringActive",
            "touchActive": "Canvas/SettingsPanel/TouchActive",
            "totalSeconds": 90, "timer": "Canvas/Timer", "soundSlider": "Canvas/SettingsPanel/Volume",
            "moreLink": "https://example.com/placeholder/store/developer?id=busparking"}]},
        {"name": "Dressing", "components": [{"type": "ChangeMaterials",
            "terrain": "Ground/Grass0", "t_mat_day": "GrassDay", "t_mat_night": "GrassNight",
            "original_mat": ["AsphaltNight", "RoadLineNight", "KerbNight", "DirtNight", "GrassNight"],
            "track_maat_day": ["AsphaltDay", "RoadLineDay", "KerbDay", "DirtDay", "GrassDay"],
            "traack_mat_night": ["Asphalt", "RoadLine", "Kerb", "Dirt", "Grass"],
            "original_mat_rock": ["RockNight", "RockDarkNight"],
            "night_Mat_rock": ["Rock", "RockDark"],
            "day_mat_rock": ["RockDay", "RockDarkDay"],
            "ring_original": "RingNight", "ring_night": "Ring", "ring_day": "RingDay",
            "daySky": "DaySky", "nightSky": "NightSky", "sun": "Sun", "moon": "Moon",
            "nightAssets": "NightAssets",
            "jeep1Light": "Jeeps/Jeep1/Jeep1Light", "jeep2Light": "Jeeps/Jeep2/Jeep2Light",
            "jeep3Light": "Jeeps/Jeep3/Jeep3Light"}]},
        # The day's sound goes with the sun, the night's with the night-only objects.
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "kind": "Directional", "color": [1, 0.96, 0.88, 1], "intensity": 1.1,
                         "shadows": True}],
         "children": [{"name": "DayAmbience", "components": [{"type": "SoundSource", "clip": "ambience_day",
                                                               "loop": True, "playOnAwake": True, "volume": 0.5}]}]},
        {"name": "Moon", "active": False, "rotation": [40, 150, 0],
         "components": [{"type": "Light", "kind": "Directional", "color": [0.45, 0.55, 0.8, 1], "intensity": 0.35,
                         "shadows": True}]},
        # What the vehicles drive on; the grass on top of it is drawn by the ground's pieces.
        {"name": "Terrain", "position": [0, -0.5, 0], "scale": [2 * HALF + 40, 1, 2 * HALF + 40],
         "components": [{"type": "Collider", "shape": "Box"}]},
        ground(), roads(), boundary(), station(), buildings(), trees(), open_ground(), rocks(), lamps_poles,
        {"name": "Jeeps", "children": jeeps},
        night,
        pickups(),
        {"prefab": "audience_zone", "name": "StationCrowd", "position": [60, 0, 0], "rotation": [0, 90, 0]},
        {"prefab": "audience_zone", "name": "AvenueCrowd", "position": [0, 0, 100]},
        {"prefab": "audience_zone", "name": "RingCrowd", "position": [RING, 0, -30]},
        {"prefab": "falling_stone", "name": "FallingStone", "position": [-RING, 0, -120], "rotation": [0, 180, 0]},
        vehicles(),
        {"prefab": "camera_rig", "name": "CameraRig"},
        canvas(),
        {"name": "Coach", "components": [{"type": "CoachMap", "controller": "FreeMode", "startCard": "Canvas/StartCard",
                                          "mapX": 24, "mapY": 160}]},
    ]
    return {"materials": materials(),
            "environment": {"skybox": "DaySky", "sun": "Sun", "ambient": [0.36, 0.37, 0.42]},
            "objects": objects}


def write(doc, path):
    # One top-level object a line: diffs stay readable.
    lines = ["{", '  "materials": ' + json.dumps(doc["materials"]) + ",",
             '  "environment": ' + json.dumps(doc["environment"]) + ",", '  "objects": [']
    objs = [json.dumps(o) for o in doc["objects"]]
    lines += ["    " + o + ("," if i + 1 < len(objs) else "") for i, o in enumerate(objs)]
    lines += ["  ]", "}"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    write(scene(), "assets/scenes/freemode.json")

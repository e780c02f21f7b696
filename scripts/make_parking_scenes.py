#!/usr/bin/env python3
"""Writes the four parking scenes and the level prefabs they use.

    python3 scripts/make_parking_scenes.py        # from the repository root

Outputs assets/scenes/{junglemode,snowmode,desertscene,mountainscene}.json and the prefabs
cone, barrier, water_pool, finish_zone, finish_zone_reverse, parking_bay, parking_bay_reverse,
checkpoint, building, tree, pine, cactus, rock, snowbank and parked_car in assets/scenes/prefabs/. The JSON is the game's
data; this script is only how it was laid out, so hand edits to the JSON are fine as long as
this script is not run again over them.

A level is a route (straights and arcs from the spawn point) that ends in a parking bay. The
route is lined with cones, the bay with cones and a barrier at its deep end, and the level may
add water, parked cars, barriers, snowbanks, ice, cacti or rocks beside the route (never on it,
nor where the spectators stand). Each mode has its own ten routes. The route's centre line becomes the
level's autopilot path (Path/P0, P1, ...), and every few points a checkpoint of the chain.
Everything a vehicle must not touch is tagged "Water".
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")
PREFABS = os.path.join(SCENES, "prefabs")

BAY_LENGTH = 21.0
# Reversing into a bay: the bend's radius, and the straight before the bay's mouth, long enough
# for an 18 m articulated bus to come out of the bend straight before its tail enters the bay.
REVERSE_RADIUS = 14.0
REVERSE_STRAIGHT = 13.0
CROWDS = [(9, z) for z in (-33, -30, -27)] + [(-9, z) for z in (-61, -58, -55)]  # where the spectators stand  # an 18 m articulated bus fits with room at both ends
VEHICLES = [v["name"] for v in json.load(open(os.path.join(SCENES, "vehicles.json")))["vehicles"]]


# --- JSON layout: one object a line, children indented below

def rnd(v):
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    if isinstance(v, list):
        return [rnd(x) for x in v]
    if isinstance(v, dict):
        return {k: rnd(x) for k, x in v.items()}
    return v


def compact(v):
    return json.dumps(rnd(v), separators=(", ", ": "))


def fmt_obj(o, ind=0):
    pad = " " * ind
    if not o.get("children"):
        return pad + compact(o)
    head = {k: v for k, v in o.items() if k != "children"}
    s = compact(head)[:-1] + (", " if head else "") + '"children": ['
    kids = ",\n".join(fmt_obj(c, ind + 2) for c in o["children"])
    return f"{pad}{s}\n{kids}\n{pad}]}}"


def write_prefab(name, obj):
    with open(os.path.join(PREFABS, name + ".json"), "w") as f:
        f.write(fmt_obj(obj) + "\n")


def write_scene(fname, materials, environment, objects):
    mats = ",\n".join(f'  "{k}": {compact(v)}' for k, v in materials.items())
    body = ",\n".join(fmt_obj(o, 1) for o in objects)
    with open(os.path.join(SCENES, fname), "w") as f:
        f.write('{"materials": {\n' + mats + '\n},\n"environment": ' + compact(environment) +
                ',\n"objects": [\n' + body + "\n]}\n")


# --- small builders

def rend(mesh, material=None, color=None):
    r = {"type": "Renderer", "mesh": mesh}
    if material:
        r["material"] = material
    if color:
        r["color"] = color
    return r


def part(name, mesh, pos, scale, material=None, color=None, rot=None):
    o = {"name": name, "position": pos, "scale": scale, "components": [rend(mesh, material, color)]}
    if rot:
        o["rotation"] = rot
    return o


GROUND, APRON = 400.0, 130.0


def ground_around_apron():
    """The apron and the ground round it, four strips that leave no ground under the apron: a
    software rasteriser would otherwise shade most of the view twice. The textures are mapped
    in world space, so the strips meet without a seam."""
    side = (GROUND - APRON) / 2
    mid = (GROUND + APRON) / 4
    return [part("SurfaceN", "Box", [0, 0, mid], [GROUND, 0.1, side], "Ground"),
            part("SurfaceS", "Box", [0, 0, -mid], [GROUND, 0.1, side], "Ground"),
            part("SurfaceE", "Box", [mid, 0, 0], [side, 0.1, APRON], "Ground"),
            part("SurfaceW", "Box", [-mid, 0, 0], [side, 0.1, APRON], "Ground"),
            part("Apron", "Box", [0, 0.051, 0], [APRON, 0.01, APRON], "Road")]


def model(name, file, pos=(0, 0, 0), scale=None, rot=None, **extra):
    """A part drawn by one of our models (assets/models, made by scripts/make_models.py)."""
    o = {"name": name, "position": list(pos),
         "components": [dict({"type": "Renderer", "model": "models/" + file}, **extra)]}
    if scale:
        o["scale"] = scale
    if rot:
        o["rotation"] = rot
    return o


def cone_collider(foot=0.25, foot_h=0.05, tip=0.035, height=0.79):
    """A traffic cone's hull: the square foot (its bottom and top) and a small square at the tip."""
    corners = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    rings = [(foot, 0), (foot, foot_h), (tip, height)]
    vertices = [c for r, y in rings for (sx, sz) in corners for c in (sx * r, y, sz * r)]
    tris = [0, 2, 1, 0, 3, 2, 8, 9, 10, 8, 10, 11]
    for ring in (0, 4):          # the foot's sides, then the slope to the tip
        for i in range(4):
            j = (i + 1) % 4
            tris += [ring + i, ring + j, ring + j + 4, ring + i, ring + j + 4, ring + i + 4]
    return {"type": "Collider", "shape": "Mesh", "vertices": vertices, "indices": tris}


def solid(size, center):
    return {"type": "Collider", "shape": "Box", "size": size, "center": center}


def trigger(size, center):
    return {"type": "Collider", "shape": "Box", "size": size, "center": center, "trigger": True}


# --- prefabs. Shared material names; every parking scene defines them in its own colours.

def make_prefabs():
    # Fixed until struck, then a light body knocked over (the run fails all the same). Its
    # collider is the cone's own shape, a hull of the square foot and the tip, so that one lying
    # down lies on its side; it turns about its weight, low in the rubber foot, which grips.
    write_prefab("cone", {"name": "Cone", "tag": "Water", "components": [cone_collider(),
                                                                        {"type": "RigidBody", "mass": 4, "kinematic": True,
                                                                         "breakLoose": True, "centerOfMass": [0, 0.22, 0], "friction": 1.0}],
                          "children": [model("Body", "cone.glb")]})
    write_prefab("barrier", {"name": "Barrier", "tag": "Water", "components": [solid([3, 1.1, 0.4], [0, 0.55, 0])],
                             "children": [model("Board", "barrier.glb")]})
    # Touching water fails the run: a tall trigger over a flat pool, so the chassis finds it.
    write_prefab("water_pool", {"name": "WaterPool", "tag": "Water", "scale": [6, 1, 6],
                                "components": [trigger([1, 2, 1], [0, 1, 0]), {"type": "WaterSplash"}], "children": [
        part("Surface", "Box", [0, 0.02, 0], [1, 0.04, 1], "Water"),
        part("Rim", "Box", [0, 0.01, 0], [1.08, 0.02, 1.08], "Kerb")]})
    # The finish zone: its forward axis is the way the vehicle faces when parked; a vehicle
    # standing at its centre facing that way overlaps the trigger and touches none of the
    # bay's cones. Child 0 shows once parked, child 1 (the painted bay) goes.
    for name, deep in (("finish_zone", 1), ("finish_zone_reverse", -1)):
        marker = {"name": "Marker", "children": [
            part("LineL", "Box", [-1.9, 0.02, 0], [0.15, 0.02, BAY_LENGTH - 1], "Line"),
            part("LineR", "Box", [1.9, 0.02, 0], [0.15, 0.02, BAY_LENGTH - 1], "Line"),
            part("LineEnd", "Box", [0, 0.02, deep * (BAY_LENGTH / 2 - 0.6)], [3.95, 0.02, 0.15], "Line"),
            part("Arrow", "Box", [0, 0.02, 0], [0.5, 0.02, 3.0], "Line"),
            part("ArrowHead", "Box", [0, 0.02, 1.6], [1.2, 0.02, 1.2], "Line", rot=[0, 45, 0]),
            part("Sign", "Box", [0, 3.2, deep * (BAY_LENGTH / 2 - 0.3)], [1.6, 0.8, 0.08], color=[0.1, 0.35, 0.9, 1]),
            part("SignP", "Box", [0, 3.2, deep * (BAY_LENGTH / 2 - 0.34)], [0.5, 0.5, 0.02], color=[1, 1, 1, 1]),
            part("Pole", "Cylinder", [0, 1.4, deep * (BAY_LENGTH / 2 - 0.3)], [0.1, 2.8, 0.1], color=[0.6, 0.6, 0.6, 1])]}
        parked = {"name": "Parked", "active": False, "children": [
            part("Glow", "Box", [0, 0.03, 0], [3.7, 0.02, BAY_LENGTH - 1], color=[0.2, 0.9, 0.3, 1]),
            part("Flag", "Box", [0, 4.2, deep * (BAY_LENGTH / 2 - 0.3)], [1.6, 0.8, 0.08], color=[0.2, 0.9, 0.3, 1])]}
        write_prefab(name, {"name": "FinishZone", "tag": "Complete",
                            "components": [trigger([2.2, 4, 6], [0, 2, deep * 6]), {"type": "FinishCue"}],
                            "children": [parked, marker]})
    # A parking bay: the finish zone between two rows of cones, a barrier across the deep end.
    # A level sets the bay's width by moving the rows ("override": Left, Right).
    for name, zone, deep in (("parking_bay", "finish_zone", 1), ("parking_bay_reverse", "finish_zone_reverse", -1)):
        rows = []
        for row, x in (("Left", -2.45), ("Right", 2.45)):
            rows.append({"name": row, "position": [x, 0, 0], "children": [
                {"prefab": "cone", "name": f"Cone{k}", "position": [0, 0, (k - 3) * BAY_LENGTH / 7]} for k in range(7)]})
        write_prefab(name, {"name": "Bay", "children": [
            {"prefab": zone, "name": "FinishZone"}] + rows + [
            {"prefab": "barrier", "name": "End", "position": [0, 0, deep * (BAY_LENGTH / 2 + 0.4)]}]})
    # A checkpoint of the chain: starts hidden, the chain shows one at a time.
    write_prefab("checkpoint", {"name": "Checkpoint", "active": False, "components": [
        trigger([7, 4, 1.5], [0, 2, 0]), {"type": "checkpoints", "coinsound": "./Coin"}], "children": [
        {"name": "Coin", "components": [{"type": "SoundSource", "clip": "coin"}]},
        part("PostL", "Cylinder", [-3.6, 2, 0], [0.25, 4, 0.25], "Checkpoint"),
        part("PostR", "Cylinder", [3.6, 2, 0], [0.25, 4, 0.25], "Checkpoint"),
        part("Top", "Box", [0, 4.1, 0], [7.5, 0.3, 0.3], "Checkpoint"),
        part("Ring", "Sphere", [0, 5.2, 0], [0.9, 0.9, 0.25], "Checkpoint")]})
    # The models' own colours give way to each scene's: its walls and roofs (snow on them in
    # the snow mode), its foliage, and the tips of the pines' tiers (snow-laden there too).
    write_prefab("building", {"name": "Building", "components": [solid([8, 9, 8], [0, 4.5, 0])], "children": [
        model("Walls", "building.glb", rot=[0, 180, 0], materialColors=[["Wall", "Wall"], ["Roof", "Roof"]])]})
    write_prefab("tree", {"name": "Tree", "components": [solid([0.8, 6, 0.8], [0, 3, 0])], "children": [
        model("Tree", "tree.glb", materialColors=[["Leaves", "Foliage"], ["Leaves2", "FoliageTip"],
                                                  ["Trunk", "Trunk"]])]})
    write_prefab("pine", {"name": "Pine", "components": [solid([0.8, 7, 0.8], [0, 3.5, 0])], "children": [
        model("Pine", "pine.glb", materialColors=[["Needles", "Foliage"], ["NeedleTips", "FoliageTip"],
                                                  ["Trunk", "Trunk"]])]})
    write_prefab("cactus", {"name": "Cactus", "components": [solid([0.8, 4, 0.8], [0, 2, 0])], "children": [
        part("Stem", "Capsule", [0, 2, 0], [0.8, 4, 0.8], "Foliage"),
        part("ArmL", "Capsule", [-0.8, 2.4, 0], [0.5, 1.4, 0.5], "Foliage"),
        part("ArmLJoint", "Capsule", [-0.5, 1.8, 0], [0.45, 0.9, 0.45], "Foliage", rot=[0, 0, 90]),
        part("ArmR", "Capsule", [0.75, 3.0, 0], [0.45, 1.2, 0.45], "Foliage")]})
    write_prefab("rock", {"name": "Rock", "components": [solid([3, 2, 2.6], [0, 1, 0])], "children": [
        model("Big", "rock.glb", [0, 0.3, 0], [1.6, 1.9, 1.4], material="Rock"),
        model("Small", "rock.glb", [1.3, 0.2, 0.9], [0.75, 0.9, 0.65], [0, 70, 0], material="Rock")]})
    # A snowbank beside the route: packed snow is as bad to hit as a cone.
    write_prefab("snowbank", {"name": "Snowbank", "tag": "Water", "components": [solid([4, 1.2, 2.2], [0, 0.6, 0])],
                              "children": [
        part("Mound", "Sphere", [0, 0.3, 0], [4.4, 1.4, 2.6], "Snow"),
        part("Top", "Sphere", [0.6, 0.7, 0.2], [2, 0.9, 1.4], "Snow")]})
    write_prefab("parked_car", {"name": "ParkedCar", "tag": "Water", "components": [solid([1.9, 1.6, 4.4], [0, 0.8, 0])],
                                "children": [
        model("Body", "parked_car.glb", material="CarPaint")]})


# --- level geometry

def heading_vec(yaw):
    return math.sin(math.radians(yaw)), math.cos(math.radians(yaw))


def trace(start, segments, step=1.0):
    """Samples a route: start (x, z, yaw); segments ("S", length) or ("L"/"R", radius, degrees)."""
    x, z, yaw = start
    pts = [(x, z, yaw)]
    for seg in segments:
        if seg[0] == "S":
            n = max(1, int(round(seg[1] / step)))
            dx, dz = heading_vec(yaw)
            for i in range(n):
                x += dx * seg[1] / n
                z += dz * seg[1] / n
                pts.append((x, z, yaw))
        else:
            radius, deg = seg[1], seg[2]
            sign = 1 if seg[0] == "R" else -1  # yaw grows turning right (towards +X)
            n = max(2, int(round(radius * math.radians(deg) / step)))
            for i in range(n):
                yaw0 = yaw
                yaw += sign * deg / n
                mid = math.radians((yaw0 + yaw) / 2)
                length = radius * math.radians(deg) / n
                x += math.sin(mid) * length
                z += math.cos(mid) * length
                pts.append((x, z, yaw))
    return pts


class Level:
    def __init__(self, index, slack, segments, width, reverse=None, obstacles=(), spawn=(0, -45, 0)):
        """segments: the forward route from the spawn point. reverse: None to drive on into a bay
        at the route's end; or "L"/"R" to stop after the route and reverse round a 90-degree
        bend to that side into a bay. obstacles: (kind, where along the route 0..1, side -1|1)
        with kind "pool", "car" or "barrier"; each is put just outside the route's cones."""
        self.index, self.width = index, width
        self.spawn = spawn
        self.route = trace(spawn, segments)
        self.reverse = reverse
        self.obstacles = obstacles
        self.corridor = width + 3.5
        # The time limit: the time a careful driver needs (about 11 km/h forwards, 7 backwards,
        # as the autopilot drives), times the level's slack, in whole 5 s.
        forward = route_length(self.route) + (0 if reverse else BAY_LENGTH / 2)
        backward = (3 + REVERSE_RADIUS * math.pi / 2 + BAY_LENGTH / 2 + REVERSE_STRAIGHT) if reverse else 0
        need = forward / 3.1 + backward / 1.9 + 2
        self.time = int(math.ceil(need * slack / 5) * 5)


def offset(p, d):
    x, z, yaw = p
    rx, rz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))  # right of the heading
    return x + rx * d, z + rz * d


def min_dist(pt, pts):
    return min(math.hypot(pt[0] - q[0], pt[1] - q[1]) for q in pts)


def route_length(route):
    return sum(math.hypot(route[i][0] - route[i - 1][0], route[i][1] - route[i - 1][1]) for i in range(1, len(route)))


def level_objects(lv, mode):
    children = []
    route = lv.route
    end = route[-1]
    dx, dz = heading_vec(end[2])
    if lv.reverse is None:
        # The bay continues the route: its centre half a bay beyond the route's end.
        forward = route + trace(end, [("S", BAY_LENGTH / 2)])[1:]
        backward = []
        bx, bz, byaw = forward[-1]
        deep = 1
    else:
        # Stop past the bay, then back round the bend and straight into it.
        forward = route
        backward = trace((end[0], end[1], end[2] + 180),
                         [("S", 3), (lv.reverse, REVERSE_RADIUS, 90), ("S", BAY_LENGTH / 2 + REVERSE_STRAIGHT)])[1:]
        bx, bz, travel = backward[-1]
        byaw = travel + 180  # parked facing out of the bay
        deep = -1
    driven = [(p[0], p[1]) for p in forward + backward]
    bdx, bdz = heading_vec(byaw)
    bay_line = [(bx + bdx * a, bz + bdz * a) for a in [i - BAY_LENGTH / 2 for i in range(int(BAY_LENGTH) + 1)]]
    hw = lv.corridor / 2
    # On the apron, and clear of the boulder behind the start.
    for q in driven + bay_line:
        if max(abs(q[0]), abs(q[1])) > 61 or math.hypot(q[0] - 24, q[1] + 62) < 14:
            print(f"mode {mode} level {lv.index}: the route leaves the apron or meets the boulder at {q}")
            break
    # Cones along both sides of the route, clear of everything driven and of the bay.
    cones, travelled = [], 0.0
    for i, p in enumerate(route):
        if i > 0:
            travelled += math.hypot(p[0] - route[i - 1][0], p[1] - route[i - 1][1])
        if travelled < 6 or i % 4:
            continue
        turn = route[min(i + 1, len(route) - 1)][2] - route[max(i - 1, 0)][2]
        for side in (-1, 1):
            # A long vehicle's front swings wide of a bend: more room on its outside.
            outside = (turn > 0.5 and side < 0) or (turn < -0.5 and side > 0)
            c = offset(p, side * (hw + (2.0 if outside else 0)))
            if min_dist(c, driven) < hw - 0.3 or min_dist(c, bay_line) < lv.width / 2 + 1.5:
                continue
            if backward and min_dist(c, [(q[0], q[1]) for q in backward]) < hw + 4:
                continue  # room for the front to swing out while reversing
            cones.append(c)
    children.append({"name": "Cones", "children": [
        {"prefab": "cone", "name": f"Cone{k}", "position": [c[0], 0, c[1]]} for k, c in enumerate(cones)]})
    obstacles = []
    half = lv.width / 2 + 0.25
    children.append({"prefab": "parking_bay" if deep == 1 else "parking_bay_reverse", "name": "Bay",
                     "position": [bx, 0, bz], "rotation": [0, byaw % 360, 0],
                     "override": {"Left": {"position": [-half, 0, 0]}, "Right": {"position": [half, 0, 0]}}})
    for k in range(7):
        along = (k - 3) * BAY_LENGTH / 7
        for side in (-1, 1):
            c = (bx + bdx * along + math.cos(math.radians(byaw)) * side * half,
                 bz + bdz * along - math.sin(math.radians(byaw)) * side * half)
            if min_dist(c, driven) < 1.8:
                print(f"mode {mode} level {lv.index}: a cone of the bay is on the route")
    # Obstacles beside the route.
    total = route_length(route)
    counts = {}
    for kind, where, side in lv.obstacles:
        travelled, p, at = 0.0, route[-1], len(route) - 1
        for i in range(1, len(route)):
            travelled += math.hypot(route[i][0] - route[i - 1][0], route[i][1] - route[i - 1][1])
            if travelled >= where * total:
                p, at = route[i], i
                break
        gap = {"pool": hw + 4.5, "ice": hw + 4.5, "car": hw + 2.0, "barrier": hw + 0.9, "bank": hw + 2.6,
               "cactus": hw + 1.5, "rock": hw + 2.4}[kind]
        # On the outside of a bend, the front of a long vehicle swings wide: as the cones, further out.
        turn = route[min(at + 2, len(route) - 1)][2] - route[max(at - 2, 0)][2]
        if (turn > 0.5 and side < 0) or (turn < -0.5 and side > 0):
            gap += 1.5
        clear = {"pool": 4.0 + 2.2, "ice": 4.0 + 2.2, "car": 2.4 + 2.2, "barrier": 1.6 + 2.2, "bank": 2.4 + 2.2,
                 "cactus": 1.2 + 2.2, "rock": 2.0 + 2.2}[kind]
        # Where the spectators stand it goes across the route instead.
        x, z = offset(p, side * gap)
        if min_dist((x, z), CROWDS) < clear + 1:
            x, z = offset(p, -side * gap)
        if min_dist((x, z), driven) < clear or min_dist((x, z), bay_line) < lv.width / 2 + clear:
            print(f"mode {mode} level {lv.index}: {kind} at {where} side {side} is in the way; left out")
            continue
        if min_dist((x, z), CROWDS) < clear + 1:
            print(f"mode {mode} level {lv.index}: {kind} at {where} side {side} is where the spectators stand; left out")
            continue
        n = counts.get(kind, 0)
        counts[kind] = n + 1
        if kind in ("pool", "ice"):
            obstacles.append({"prefab": "water_pool", "name": f"{'Pool' if kind == 'pool' else 'Ice'}{n}",
                              "position": [x, 0, z], "rotation": [0, p[2], 0], "scale": [6, 1, 7]})
        elif kind == "bank":
            obstacles.append({"prefab": "snowbank", "name": f"Snowbank{n}", "position": [x, 0, z],
                             "rotation": [0, p[2] + 90, 0]})
        elif kind in ("cactus", "rock"):
            # Scenery prefabs made hazards: in a level they count as something not to touch.
            obstacles.append({"prefab": kind, "name": f"{kind.capitalize()}{n}", "tag": "Water",
                              "position": [x, 0, z], "rotation": [0, (p[2] + 37 * n) % 360, 0]})
        elif kind == "car":
            obstacles.append({"prefab": "parked_car", "name": f"Parked{n}", "position": [x, 0, z],
                             "rotation": [0, p[2] + 90 * (n % 2), 0]})
        else:
            obstacles.append({"prefab": "barrier", "name": f"Barrier{n}", "position": [x, 0, z],
                             "rotation": [0, p[2], 0]})
    if obstacles:
        children.append({"name": "Obstacles", "children": obstacles})
    # The checkpoint chain: every 15 m or so along the route.
    cps, travelled, last = [], 0.0, 0.0
    for i in range(1, len(route)):
        travelled += math.hypot(route[i][0] - route[i - 1][0], route[i][1] - route[i - 1][1])
        if travelled - last >= 15 and travelled > 10 and total - travelled > 4:
            cps.append(route[i])
            last = travelled
    names = [f"Levels/Level{lv.index}/Checkpoints/Checkpoint{k}" for k in range(len(cps[:6]))]
    children.append({"name": "Checkpoints", "children": [
        {"prefab": "checkpoint", "name": f"Checkpoint{k}", "position": [p[0], 0, p[1]], "rotation": [0, p[2] % 360, 0]}
        for k, p in enumerate(cps[:6])]})
    children.append({"name": "Chain", "components": [{"type": "CheckpointsScript", "allcheckpoints": names}]})
    # The autopilot path: the route every 3 m; the reversing points tagged "Reverse".
    pts = []
    for i, p in enumerate(forward):
        if (i % 3 == 0 and i > 0) or i == len(forward) - 1:
            pts.append({"position": [p[0], 0, p[1]]})
    if not backward:
        pts[-1]["components"] = [{"type": "Waypoint", "speed": 6}]
    for i, p in enumerate(backward):
        if i % 3 == 2 or i == len(backward) - 1:
            pts.append({"tag": "Reverse", "position": [p[0], 0, p[1]],
                        "components": [{"type": "Waypoint", "speed": 6, "reverse": True}]})
    children.append({"name": "Path", "children": [dict({"name": f"P{k}"}, **pt) for k, pt in enumerate(pts)]})
    return {"name": f"Level{lv.index}", "active": False, "children": children}


# --- the ten levels of each mode. Harder as they go: tighter bays, more obstacles, reversing.
# Every mode has its own ten routes: jungle is the plain set, snow mirrors and reshapes it with
# snowbanks and ice beside the road, desert puts the bays elsewhere on the apron behind cacti
# and rocks, mountain has the narrowest bays and reverses into most of them.

def timing(mode):
    quick = [1.0, 0.98, 0.96, 0.94][mode - 1]

    def t(level):
        return (1.8 - 0.05 * level) * quick  # less slack level by level, and mode by mode
    return t


def jungle_levels():
    t, R, L, s = timing(1), "R", "L", 1
    return [
        Level(0, t(0), [("S", 40)], 6.0),
        Level(1, t(1), [("S", 20), (R, 30, 20), (L, 30, 20), ("S", 10)], 5.6,
              obstacles=[("car", 0.5, -s)]),
        Level(2, t(2), [("S", 25), (R, 16, 90), ("S", 15)], 5.2,
              obstacles=[("pool", 0.45, -s), ("car", 0.8, s)]),
        Level(3, t(3), [("S", 25), (L, 16, 90), ("S", 15)], 5.0,
              obstacles=[("pool", 0.5, s), ("car", 0.25, s), ("car", 0.3, -s)]),
        Level(4, t(4), [("S", 15), (R, 18, 45), (L, 18, 45), ("S", 8), (L, 18, 45), (R, 18, 45), ("S", 8)], 4.8,
              obstacles=[("pool", 0.35, -s), ("car", 0.6, s), ("barrier", 0.75, -s)]),
        Level(5, t(5), [("S", 45)], 4.8, reverse=R,
              obstacles=[("car", 0.3, -s), ("pool", 0.7, s)]),
        Level(6, t(6), [("S", 20), (R, 16, 90), ("S", 35)], 4.6, reverse=L,
              obstacles=[("pool", 0.3, -s), ("car", 0.5, s), ("barrier", 0.15, s)], spawn=(0, -40, 0)),
        Level(7, t(7), [("S", 20), (L, 17, 90), ("S", 10), (R, 17, 90), ("S", 20)], 4.5,
              obstacles=[("pool", 0.2, s), ("pool", 0.65, -s), ("car", 0.4, s), ("car", 0.85, -s)]),
        Level(8, t(8), [("S", 15), (R, 16, 90), ("S", 10), (L, 16, 90), ("S", 35)], 4.4, reverse=R,
              obstacles=[("pool", 0.15, -s), ("pool", 0.55, s), ("car", 0.35, s), ("barrier", 0.7, -s)]),
        Level(9, t(9), [("S", 15), (L, 16, 90), ("S", 10), (R, 16, 180), ("S", 30)], 4.2, reverse=R,
              obstacles=[("pool", 0.2, s), ("pool", 0.6, s), ("car", 0.4, -s), ("car", 0.8, s),
                         ("barrier", 0.1, -s)], spawn=(0, -51, 0)),
    ]


def snow_levels():
    # Turns the other way round, with other lengths and angles; snowbanks and ice beside the road.
    t, R, L, s = timing(2), "L", "R", -1
    return [
        Level(0, t(0), [("S", 35)], 5.95, obstacles=[("bank", 0.45, 1), ("bank", 0.75, -1)]),
        Level(1, t(1), [("S", 15), (R, 25, 25), (L, 25, 25), ("S", 12)], 5.55,
              obstacles=[("bank", 0.35, s), ("ice", 0.6, -s)]),
        Level(2, t(2), [("S", 20), (R, 17, 90), ("S", 20)], 5.15,
              obstacles=[("ice", 0.4, -s), ("bank", 0.75, s), ("car", 0.9, -s)]),
        Level(3, t(3), [("S", 30), (L, 17, 90), ("S", 10)], 4.95,
              obstacles=[("ice", 0.55, s), ("bank", 0.2, s), ("bank", 0.3, -s)]),
        Level(4, t(4), [("S", 10), (R, 18, 40), (L, 18, 40), ("S", 12), (L, 18, 40), (R, 18, 40), ("S", 8)], 4.75,
              obstacles=[("ice", 0.3, -s), ("bank", 0.55, s), ("bank", 0.8, -s), ("car", 0.65, -s)]),
        Level(5, t(5), [("S", 40)], 4.75, reverse=R,
              obstacles=[("bank", 0.25, -s), ("ice", 0.55, s), ("bank", 0.8, -s)]),
        Level(6, t(6), [("S", 25), (R, 17, 90), ("S", 30)], 4.55, reverse=L,
              obstacles=[("ice", 0.35, -s), ("bank", 0.5, s), ("barrier", 0.15, s), ("bank", 0.7, -s)]),
        Level(7, t(7), [("S", 15), (L, 17, 90), ("S", 15), (R, 17, 90), ("S", 15)], 4.45,
              obstacles=[("ice", 0.2, s), ("ice", 0.65, -s), ("bank", 0.4, s), ("bank", 0.85, -s)]),
        Level(8, t(8), [("S", 20), (R, 17, 90), ("S", 10), (L, 17, 90), ("S", 30)], 4.35, reverse=R,
              obstacles=[("ice", 0.15, -s), ("ice", 0.55, s), ("bank", 0.35, s), ("bank", 0.75, -s),
                         ("barrier", 0.7, -s)]),
        Level(9, t(9), [("S", 10), (L, 17, 90), ("S", 15), (R, 17, 180), ("S", 25)], 4.15, reverse=R,
              obstacles=[("ice", 0.2, s), ("ice", 0.6, s), ("bank", 0.4, -s), ("bank", 0.8, s),
                         ("barrier", 0.1, -s)], spawn=(0, -50, 0)),
    ]


def desert_levels():
    # The bays lie elsewhere on the apron, reached by other curves: offsets, diagonals, U-turns.
    t = timing(3)
    return [
        Level(0, t(0), [("S", 15), ("L", 40, 25), ("R", 40, 25), ("S", 10)], 5.9,
              obstacles=[("cactus", 0.5, 1)]),
        Level(1, t(1), [("S", 20), ("R", 20, 45), ("S", 15)], 5.5,
              obstacles=[("cactus", 0.4, -1), ("rock", 0.7, 1)]),
        Level(2, t(2), [("S", 15), ("L", 16, 135), ("S", 10)], 5.1,
              obstacles=[("rock", 0.45, 1), ("cactus", 0.3, -1), ("cactus", 0.85, 1)]),
        Level(3, t(3), [("S", 25), ("R", 18, 60), ("L", 18, 60), ("S", 10)], 4.9,
              obstacles=[("pool", 0.5, -1), ("cactus", 0.25, 1), ("rock", 0.7, 1)]),
        Level(4, t(4), [("S", 10), ("L", 17, 90), ("S", 10), ("R", 17, 90), ("S", 7), ("R", 17, 60), ("S", 8)], 4.7,
              obstacles=[("rock", 0.3, 1), ("cactus", 0.5, -1), ("cactus", 0.65, 1), ("barrier", 0.85, -1)]),
        Level(5, t(5), [("S", 20), ("L", 20, 45), ("S", 25)], 4.7, reverse="L",
              obstacles=[("cactus", 0.3, 1), ("rock", 0.6, -1), ("pool", 0.85, -1)]),
        Level(6, t(6), [("S", 15), ("R", 17, 90), ("S", 15), ("L", 17, 45), ("S", 20)], 4.5, reverse="R",
              obstacles=[("rock", 0.3, -1), ("cactus", 0.5, 1), ("cactus", 0.7, -1), ("barrier", 0.15, 1)]),
        Level(7, t(7), [("S", 10), ("R", 16, 90), ("S", 10), ("L", 16, 180), ("S", 10)], 4.4,
              obstacles=[("rock", 0.2, -1), ("cactus", 0.45, 1), ("pool", 0.6, -1), ("cactus", 0.9, 1)]),
        Level(8, t(8), [("S", 10), ("L", 17, 60), ("S", 10), ("R", 17, 150), ("S", 20)], 4.3, reverse="R",
              obstacles=[("rock", 0.15, 1), ("pool", 0.45, -1), ("cactus", 0.35, -1), ("rock", 0.75, 1),
                         ("barrier", 0.6, -1)], spawn=(0, -49, 0)),
        Level(9, t(9), [("S", 8), ("R", 16, 90), ("S", 10), ("L", 16, 90), ("S", 5), ("L", 16, 90), ("S", 25)],
              4.1, reverse="L",
              obstacles=[("cactus", 0.2, 1), ("rock", 0.35, -1), ("pool", 0.55, 1), ("cactus", 0.7, -1),
                         ("rock", 0.9, -1), ("barrier", 0.1, -1)], spawn=(0, -49, 0)),
    ]


def mountain_levels():
    # The narrowest bays, most of them reversed into, between rocks and barriers.
    t = timing(4)
    return [
        Level(0, t(0), [("S", 45)], 5.8, obstacles=[("rock", 0.5, 1), ("rock", 0.6, -1)]),
        Level(1, t(1), [("S", 25), ("L", 25, 30), ("R", 25, 30), ("S", 5)], 5.4,
              obstacles=[("rock", 0.4, 1), ("barrier", 0.75, -1)]),
        Level(2, t(2), [("S", 15), ("R", 17, 60), ("S", 15)], 5.1,
              obstacles=[("rock", 0.3, -1), ("barrier", 0.6, 1), ("rock", 0.85, -1)]),
        Level(3, t(3), [("S", 25), ("R", 20, 30), ("S", 15)], 4.9, reverse="L",
              obstacles=[("rock", 0.3, 1), ("barrier", 0.55, 1), ("rock", 0.15, -1)]),
        Level(4, t(4), [("S", 15), ("R", 17, 90), ("S", 10), ("L", 17, 90), ("S", 15)], 4.7,
              obstacles=[("rock", 0.25, -1), ("barrier", 0.45, 1), ("pool", 0.65, 1), ("rock", 0.85, -1)]),
        Level(5, t(5), [("S", 30), ("L", 17, 30), ("S", 15)], 4.55, reverse="R",
              obstacles=[("rock", 0.3, 1), ("barrier", 0.5, -1), ("rock", 0.15, -1)]),
        Level(6, t(6), [("S", 15), ("R", 17, 90), ("S", 25)], 4.4, reverse="R",
              obstacles=[("rock", 0.2, -1), ("pool", 0.45, 1), ("barrier", 0.7, -1), ("rock", 0.85, 1)]),
        Level(7, t(7), [("S", 10), ("L", 17, 90), ("S", 10), ("R", 17, 90), ("S", 25)], 4.3, reverse="L",
              obstacles=[("rock", 0.15, 1), ("barrier", 0.4, -1), ("rock", 0.6, 1), ("pool", 0.8, -1)]),
        Level(8, t(8), [("S", 15), ("R", 16, 60), ("L", 16, 60), ("S", 15), ("L", 16, 90), ("S", 20)], 4.15,
              reverse="R",
              obstacles=[("rock", 0.1, -1), ("barrier", 0.35, 1), ("rock", 0.5, 1), ("pool", 0.7, -1),
                         ("barrier", 0.85, 1)]),
        Level(9, t(9), [("S", 10), ("L", 16, 90), ("S", 10), ("R", 16, 180), ("S", 10), ("L", 16, 90), ("S", 5)],
              4.05, reverse="L",
              obstacles=[("rock", 0.1, -1), ("barrier", 0.3, 1), ("rock", 0.45, -1), ("pool", 0.6, 1),
                         ("rock", 0.75, -1), ("barrier", 0.9, -1)]),
    ]


def levels_for(mode):
    return {1: jungle_levels, 2: snow_levels, 3: desert_levels, 4: mountain_levels}[mode]()


# --- the scene: environment, vehicles, levels, panels

THEMES = {
    1: dict(scene="junglemode", file="junglemode.json", title="JUNGLE", controller="Controller_Script",
            rules="playerscritp", props=["tree", "tree", "rock"], sky=[0.45, 0.7, 0.85], ambient=[0.35, 0.4, 0.3],
            sun=[1, 0.95, 0.85], mats={"Ground": [0.2, 0.45, 0.15, 1], "Road": [0.28, 0.26, 0.24, 1],
                                         "Foliage": [0.1, 0.45, 0.12, 1], "FoliageTip": [0.15, 0.55, 0.15, 1],
                                         "Trunk": [0.4, 0.28, 0.15, 1], "Rock": [0.4, 0.42, 0.36, 1],
                                         "Water": [0.15, 0.4, 0.35, 0.85], "Wall": [0.7, 0.6, 0.45, 1],
                                         "Roof": [0.45, 0.25, 0.12, 1], "CarPaint": [0.8, 0.5, 0.1, 1]}),
    2: dict(scene="SnowMode", file="snowmode.json", title="SNOW", controller="ModeTwo_Scripts",
            rules="Playermode2script", props=["pine", "pine", "rock"], sky=[0.75, 0.82, 0.9], ambient=[0.55, 0.58, 0.65],
            sun=[0.9, 0.93, 1], mats={"Ground": [0.92, 0.94, 0.97, 1], "Road": [0.55, 0.57, 0.6, 1],
                                       "Foliage": [0.12, 0.3, 0.2, 1], "FoliageTip": [0.95, 0.97, 1, 1],
                                       "Trunk": [0.3, 0.22, 0.15, 1], "Rock": [0.55, 0.58, 0.62, 1],
                                       "Water": [0.6, 0.8, 0.95, 0.8], "Wall": [0.55, 0.3, 0.25, 1],
                                       "Roof": [0.95, 0.95, 0.97, 1], "CarPaint": [0.2, 0.3, 0.7, 1]}),
    3: dict(scene="DesertScene", file="desertscene.json", title="DESERT", controller="DesertMode_Script",
            rules="DesertPlayer_Script", props=["cactus", "rock", "cactus"], sky=[0.55, 0.75, 0.95], ambient=[0.5, 0.45, 0.35],
            sun=[1, 0.9, 0.7], mats={"Ground": [0.86, 0.72, 0.48, 1], "Road": [0.45, 0.38, 0.3, 1],
                                      "Foliage": [0.3, 0.5, 0.2, 1], "FoliageTip": [0.9, 0.8, 0.3, 1],
                                      "Trunk": [0.5, 0.35, 0.2, 1], "Rock": [0.7, 0.45, 0.3, 1],
                                      "Water": [0.2, 0.55, 0.7, 0.85], "Wall": [0.85, 0.7, 0.5, 1],
                                      "Roof": [0.75, 0.55, 0.35, 1], "CarPaint": [0.7, 0.15, 0.1, 1]}),
    4: dict(scene="MountainScene", file="mountainscene.json", title="MOUNTAIN", controller="MountainMode_Script",
            rules="MountainPlayer_Script", props=["pine", "rock", "rock"], sky=[0.5, 0.65, 0.85], ambient=[0.4, 0.42, 0.45],
            sun=[1, 0.96, 0.9], mats={"Ground": [0.4, 0.45, 0.3, 1], "Road": [0.3, 0.3, 0.32, 1],
                                       "Foliage": [0.1, 0.3, 0.15, 1], "FoliageTip": [0.15, 0.35, 0.2, 1],
                                       "Trunk": [0.35, 0.25, 0.15, 1], "Rock": [0.45, 0.43, 0.42, 1],
                                       "Water": [0.2, 0.4, 0.6, 0.85], "Wall": [0.5, 0.45, 0.4, 1],
                                       "Roof": [0.3, 0.2, 0.15, 1], "CarPaint": [0.1, 0.5, 0.3, 1]}),
}


def materials(theme):
    m = {k: {"shader": "Standard", "color": v} for k, v in theme["mats"].items()}
    m["Water"]["shader"] = "Water"
    m["Ground"]["shader"] = "Checker"
    m.update({
        "Sky": {"shader": "Skybox", "color": theme["sky"] + [1]},
        "Cone": {"shader": "Standard", "color": [1, 0.45, 0.05, 1]},
        "Stripes": {"shader": "Stripes", "color": [0.9, 0.1, 0.1, 1]},
        "Line": {"shader": "Unlit", "color": [1, 0.85, 0.1, 1]},
        "Kerb": {"shader": "Standard", "color": [0.6, 0.6, 0.6, 1]},
        "Glass": {"shader": "Standard", "color": [0.2, 0.3, 0.4, 1]},
        "Checkpoint": {"shader": "Transparent", "color": [0.2, 0.8, 1, 0.55]},
        "Snow": {"shader": "Standard", "color": [0.95, 0.96, 1, 1]},
        "Dune": {"shader": "Standard", "color": theme["mats"]["Ground"]},
    })
    # Textures (scripts/make_textures.py) under the colours; a texture darkens what it covers,
    # so its material's colour is lifted by the texture's own mean.
    ground = {"junglemode.json": "grass", "snowmode.json": "snow", "desertscene.json": "sand",
              "mountainscene.json": "grass"}[theme["file"]]
    # The far scenery (dunes, hills, mountains) stays plain: it fills much of the view, and a
    # texture there costs software GL more than it shows at that distance.
    for name, texture, tiling in (("Ground", ground, 0.25),
                                  ("Road", "asphalt", 0.2), ("Rock", "rock", 0.5),
                                  ("Kerb", "concrete", 0.5), ("Snow", "snow", 0.3)):
        lift = TEXTURE_LIFT[texture]
        m[name]["color"] = [min(1.0, round(c * lift, 3)) for c in m[name]["color"][:3]] + [1]
        m[name]["shader"] = "Standard"
        m[name]["texture"] = f"textures/{texture}.png"
        m[name]["tiling"] = tiling
    return m


TEXTURE_LIFT = {"grass": 1.45, "snow": 1.05, "sand": 1.15, "asphalt": 1.6, "rock": 1.6,
                "concrete": 1.2}


def ring_of_props(theme, seed):
    """Scenery outside the 120 m play area: it is never in a level's way."""
    out = []
    props = theme["props"]
    k = 0
    for ring, count in ((78, 36), (95, 44)):
        for i in range(count):
            a = 2 * math.pi * (i + 0.37 * (seed % 3)) / count
            r = ring + 6 * math.sin(i * 1.7 + seed)
            out.append({"prefab": props[(i + seed) % len(props)], "name": f"Prop{k}",
                        "position": [r * math.cos(a), 0, r * math.sin(a)],
                        "rotation": [0, (i * 47) % 360, 0], "scale": 1 + 0.25 * math.sin(i * 2.3)})
            k += 1
    for i in range(6):
        a = 2 * math.pi * (i + 0.5) / 6
        out.append({"prefab": "building", "name": f"House{i}", "position": [70 * math.cos(a), 0, 70 * math.sin(a)],
                    "rotation": [0, -math.degrees(a) + 90, 0]})
    return out


def backdrop(mode):
    """Far shapes that give each mode its horizon: hills, snowy peaks, dunes, mountains."""
    out = []
    for i in range(14):
        a = 2 * math.pi * i / 14 + 0.2 * mode
        r = 150 + 20 * math.sin(i * 1.3 + mode)
        x, z = r * math.cos(a), r * math.sin(a)
        h = 25 + 15 * abs(math.sin(i * 2.1 + mode))
        if mode == 1:    # jungle: dark green hills
            out.append(part(f"Hill{i}", "Sphere", [x, 0, z], [70, h * 1.5, 60], "Foliage"))
        elif mode == 2:  # snow: white peaks
            out.append(part(f"Peak{i}", "Cone", [x, h / 2, z], [60, h, 60], "Dune"))
        elif mode == 3:  # desert: low dunes
            out.append(part(f"Dune{i}", "Sphere", [x, -4, z], [90, h * 0.7, 50], "Dune", rot=[0, (i * 37) % 180, 0]))
        else:            # mountain: rock with snowy tops
            out.append(part(f"Mountain{i}", "Cone", [x, h * 0.9, z], [80, h * 1.8, 80], "Dune",
                            color=[0.45, 0.43, 0.42, 1]))
            out.append(part(f"Snowcap{i}", "Cone", [x, h * 1.6 + 2, z], [26, h * 0.45, 26], "Snow"))
    return out


def level_object_sets(mode):
    """g1..g5: scenery only some levels show (mode one: all five, mode two: g1)."""
    count = 5 if mode == 1 else (1 if mode == 2 else 0)
    sets = []
    spots = [(-60, 60), (60, 60), (-60, -60), (60, -60), (0, 66)]
    for i in range(count):
        x, z = spots[i]
        sets.append({"name": f"G{i + 1}", "active": False, "children": [
            {"prefab": "building", "name": "Tower", "position": [x, 0, z], "scale": [1, 1.8, 1]},
            {"prefab": "parked_car", "name": "Car", "tag": "Untagged", "position": [x + 7, 0, z]}]})
    return sets


def ui_button(name, handler, label, anchor, size=(220, 64), color=(0.2, 0.45, 0.8, 1), active=True, target="Controller",
              text_size=26):
    o = {"name": name, "rect": {"anchor": list(anchor), "size": list(size)},
         "components": [{"type": "Button", "color": list(color), "onClick": {"target": target, "handler": handler}}],
         "children": [{"name": "Label", "rect": {"stretch": True},
                       "components": [{"type": "Text", "text": label, "size": text_size, "color": [1, 1, 1, 1]}]}]}
    if not active:
        o["active"] = False
    return o


def ui_panel(name, title, children, color=(0.05, 0.05, 0.1, 0.8)):
    return {"name": name, "active": False, "rect": {"stretch": True},
            "components": [{"type": "Panel", "color": list(color)}],
            "children": [{"name": "Title", "rect": {"anchor": [0.5, 0.22], "size": [900, 90]},
                          "components": [{"type": "Text", "text": title, "size": 60, "color": [1, 1, 1, 1]}]}] + children}


GREEN, RED, GREY = (0.15, 0.65, 0.3, 1), (0.8, 0.2, 0.15, 1), (0.35, 0.38, 0.45, 1)
GOLD = [1, 0.85, 0.1, 1]


def ui_text(name, text, anchor, size, font=26, color=(1, 1, 1, 1)):
    return {"name": name, "rect": {"anchor": list(anchor), "size": list(size)},
            "components": [{"type": "Text", "text": text, "size": font, "color": list(color)}]}


def replay_panel():
    """The replay viewer's controls along the bottom; the run itself shows through above them."""
    views = [("Chase", "replaychase", "CHASE"), ("Top", "replaytop", "TOP"), ("Orbit", "replayorbit", "ORBIT"),
             ("Play", "replayplay", "PLAY / PAUSE"), ("Close", "replayclose", "CLOSE")]
    return {"name": "ReplayPanel", "active": False, "rect": {"stretch": True}, "children": [
        ui_text("Title", "REPLAY", (0.5, 0.16), (400, 60), 40),
        {"name": "Bar", "rect": {"anchor": [0.5, 0.9], "size": [1180, 130]},
         "components": [{"type": "Panel", "color": [0, 0, 0, 0.55]}], "children": [
            {"name": "Scrubber", "rect": {"anchor": [0.4, 0.25], "size": [820, 32]},
             "components": [{"type": "Slider", "value": 0, "min": 0, "max": 1}]},
            ui_text("Time", "0:00.0 / 0:00.0", (0.89, 0.25), (220, 40), 24)] + [
            ui_button(n, h, label, (0.1 + 0.2 * i, 0.7), (200, 50), GREEN if n == "Play" else GREY if n == "Close" else
                      (0.2, 0.45, 0.8, 1), target="Coach", text_size=22)
            for i, (n, h, label) in enumerate(views)]}]}

# The player's mix under the game's volume: one labelled slider a row, set by VolumePanel.
MIX = [("Master", "MASTER", "master"), ("Engine", "ENGINE", "engine"), ("Effects", "EFFECTS", "effects"),
       ("Ambience", "AMBIENCE", "ambience"), ("Ui", "BUTTONS", "ui")]


def mix_sliders(top, step=0.06):
    rows = []
    for i, (name, label, _) in enumerate(MIX):
        y = top + step * i
        rows.append({"name": name + "Label", "rect": {"anchor": [0.31, y], "size": [200, 36]},
                     "components": [{"type": "Text", "text": label, "size": 24, "color": [1, 1, 1, 0.9], "align": 2}]})
        rows.append({"name": name, "rect": {"anchor": [0.57, y], "size": [420, 30]},
                     "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]})
    return rows


def steering_row(y):
    """The steering sensitivity under the mix, its value beside it. The track runs from 0 so that
    the keys' steps (tenths of the track) land on round values; SteeringSensitivity keeps the
    knob at 0.2 or more."""
    return [{"name": "SteeringLabel", "rect": {"anchor": [0.31, y], "size": [200, 36]},
             "components": [{"type": "Text", "text": "SENSITIVITY", "size": 24, "color": [1, 1, 1, 0.9], "align": 2}]},
            {"name": "Sensitivity", "rect": {"anchor": [0.57, y], "size": [420, 30]},
             "components": [{"type": "Slider", "value": 1, "min": 0, "max": 3}]},
            {"name": "SensitivityValue", "rect": {"anchor": [0.78, y], "size": [90, 36]},
             "components": [{"type": "Text", "text": "1.0\u00d7", "size": 24, "color": GOLD, "align": 0}]}]


def volume_panel(panel, path):
    panel["components"].append(dict({"type": "VolumePanel"}, **{field: f"{path}/{name}" for name, _, field in MIX}))
    panel["components"].append({"type": "SteeringSensitivity", "slider": f"{path}/Sensitivity",
                                "valueLabel": f"{path}/SensitivityValue"})
    return panel


# What each mode sounds like around the car park, all day long.
AMBIENCE = {1: "ambience_jungle", 2: "ambience_snow", 3: "ambience_desert", 4: "ambience_mountain"}


def canvas(theme):
    return {"name": "Canvas", "rect": {"stretch": True}, "children": [
        {"name": "Controls", "rect": {"stretch": True}, "children": [
            # The highlight of the chosen scheme sits behind its button.
            {"name": "SteeringGlow", "rect": {"anchor": [0.06, 0.3], "size": [136, 70]},
             "components": [{"type": "Image", "color": [1, 0.85, 0.1, 0.9]}]},
            {"name": "LeftRightGlow", "active": False, "rect": {"anchor": [0.06, 0.4], "size": [136, 70]},
             "components": [{"type": "Image", "color": [1, 0.85, 0.1, 0.9]}]},
            ui_button("Pause", "pausebtn", "II", (0.96, 0.07), (80, 80), GREY),
            ui_button("Settings", "Setting", "SET", (0.89, 0.07), (80, 80), GREY),
            ui_button("Steering", "steering", "WHEEL", (0.06, 0.3), (120, 56), GREY),
            ui_button("LeftRight", "leftright", "< >", (0.06, 0.4), (120, 56), GREY),
            # Coaching switches: the best run's ghost, and the swept-path guide (key P).
            # The switch's track fills the left half of its rect, its label the right half.
            {"name": "Ghost", "rect": {"anchor": [0.075, 0.495], "size": [160, 50]},
             "components": [{"type": "Toggle", "on": False, "onChange": {"target": "Coach", "handler": "ghost"}}],
             "children": [ui_text("Label", "GHOST", (0.76, 0.5), (76, 50), 22)]},
            {"name": "SweptPath", "rect": {"anchor": [0.075, 0.565], "size": [160, 50]},
             "components": [{"type": "Toggle", "on": False, "onChange": {"target": "Coach", "handler": "sweptpath"}}],
             "children": [ui_text("Label", "PATH", (0.76, 0.5), (76, 50), 22)]},
            ui_text("GhostTime", "", (0.5, 0.15), (300, 50), 34)]},
        {"name": "TimeBox", "rect": {"anchor": [0.5, 0.06], "size": [220, 64]},
         "components": [{"type": "Panel", "color": [0, 0, 0, 0.5]}], "children": [
            {"name": "Time", "rect": {"stretch": True},
             "components": [{"type": "Text", "text": "00:00", "size": 40, "color": [1, 1, 1, 1]}]}]},
        {"name": "ModeTitle", "rect": {"anchor": [0.12, 0.13], "size": [260, 50]},
         "components": [{"type": "Text", "text": theme["title"] + " PARKING", "size": 26, "color": [1, 1, 1, 0.9]}]},
        ui_panel("PausePanel", "PAUSED", [
            ui_button("Resume", "resumebtn", "RESUME", (0.5, 0.42), color=GREEN),
            ui_button("Replay", "replay", "RESTART", (0.5, 0.54)),
            ui_button("Levels", "levelsbtn", "LEVELS", (0.5, 0.66)),
            ui_button("Home", "homebtn", "MAIN MENU", (0.5, 0.78), color=GREY)]),
        # Light enough that the fail explainer's view from above shows through; the buttons in a
        # row above the bottom-left medium-rectangle ad that comes up with the panel.
        ui_panel("FailPanel", "LEVEL FAILED", [
            ui_text("Explain", "", (0.5, 0.32), (1000, 56), 36, GOLD),
            ui_button("Replay", "replay", "TRY AGAIN", (0.2, 0.6), color=GREEN),
            ui_button("Watch", "watchreplay", "REPLAY", (0.4, 0.6), target="Coach"),
            ui_button("Levels", "levelsbtn", "LEVELS", (0.6, 0.6)),
            ui_button("Home", "homebtn", "MAIN MENU", (0.8, 0.6), color=GREY)], color=(0.25, 0.02, 0.02, 0.3)),
        ui_panel("CompletePanel", "LEVEL COMPLETE", [
            ui_text("Stars", "", (0.5, 0.31), (400, 70), 60, GOLD),
            ui_text("Precision", "", (0.5, 0.375), (1000, 40), 24),
            {"name": "Reward", "rect": {"anchor": [0.5, 0.43], "size": [600, 50]},
             "components": [{"type": "Text", "text": "+500 CASH", "size": 34, "color": [1, 0.85, 0.1, 1]}]},
            ui_button("Next", "nextbtn", "NEXT LEVEL", (0.5, 0.52), color=GREEN),
            ui_button("NextMode", "nextformodeMethod", "NEXT MODE", (0.5, 0.52), color=GREEN, active=False),
            ui_button("Watch", "watchreplay", "REPLAY", (0.4, 0.63), target="Coach"),
            ui_button("Replay", "replay", "PLAY AGAIN", (0.6, 0.63)),
            ui_button("Levels", "levelsbtn", "LEVELS", (0.5, 0.74)),
            ui_button("Home", "homebtn", "MAIN MENU", (0.5, 0.85), color=GREY)], color=(0.02, 0.2, 0.05, 0.8)),
        replay_panel(),
        volume_panel(ui_panel("SettingsPanel", "SETTINGS", [
            {"name": "VolumeLabel", "rect": {"anchor": [0.5, 0.32], "size": [400, 50]},
             "components": [{"type": "Text", "text": "VOLUME", "size": 30, "color": [1, 1, 1, 1]}]},
            {"name": "Volume", "rect": {"anchor": [0.5, 0.38], "size": [500, 40]},
             "components": [{"type": "Slider", "value": 1, "min": 0, "max": 1}]}] + mix_sliders(0.46) +
            steering_row(0.77) + [
            ui_button("Close", "crosssettingpannel", "CLOSE", (0.5, 0.88), color=GREY)]), "Canvas/SettingsPanel"),
        ui_panel("AdLoading", "LOADING AD...", [], color=(0, 0, 0, 0.7)),
        ui_panel("Loading", "LOADING...", [], color=(0, 0, 0, 0.9)),
        {"prefab": "tutorial_overlay", "name": "TutorialOverlay"}]}


def coach():
    """Replays, ghost, stars, the swept-path guide and the fail explainer: beside the controller,
    which they only watch. Last in the scene, so what it draws lies over the canvas."""
    return {"name": "Coach", "components": [
        {"type": "RunRecorder", "controller": "Controller", "starsLabel": "Canvas/CompletePanel/Stars",
         "precisionLabel": "Canvas/CompletePanel/Precision", "explainLabel": "Canvas/FailPanel/Explain",
         "ghostToggle": "Canvas/Controls/Ghost", "ghostLabel": "Canvas/Controls/GhostTime"},
        {"type": "ReplayViewer", "recorder": "Coach", "replayPanel": "Canvas/ReplayPanel",
         "replayCamera": "Coach/ReplayCamera", "scrubber": "Canvas/ReplayPanel/Bar/Scrubber",
         "timeLabel": "Canvas/ReplayPanel/Bar/Time", "compannel": "Canvas/CompletePanel",
         "failpannel": "Canvas/FailPanel"},
        {"type": "SweptPathGuide", "controller": "Controller", "toggle": "Canvas/Controls/SweptPath"},
        {"type": "CoachMap", "controller": "Controller"}],
        "children": [{"name": "ReplayCamera", "active": False, "components": [{"type": "Camera", "fov": 55, "depth": 50}]}]}


def scene(mode):
    theme = THEMES[mode]
    levels = levels_for(mode)
    vehicle_paths = [f"Vehicles/{n}" for n in VEHICLES]
    ctl = {"type": theme["controller"],
           "pausepannel": "Canvas/PausePanel", "compannel": "Canvas/CompletePanel", "failpannel": "Canvas/FailPanel",
           "allcontrollbtnspannel": "Canvas/Controls", "cameraobject": "StandbyCamera",
           "steerinimageglow": "Canvas/Controls/SteeringGlow", "leftrigfhtimageglow": "Canvas/Controls/LeftRightGlow",
           "settingPannel": "Canvas/SettingsPanel", "nextbutton": "Canvas/CompletePanel/Next",
           "nextformode": "Canvas/CompletePanel/NextMode", "allcameras": "CameraRig", "adLoading": "Canvas/AdLoading",
           "loadingpannel": "Canvas/Loading",
           "playerspawnpos": [f"Spawns/Spawn{lv.index}" for lv in levels],
           "all_levles": [f"Levels/Level{lv.index}" for lv in levels],
           "allcars": vehicle_paths, "tutorialcanavas": "Canvas/TutorialOverlay",
           "soundslider": "Canvas/SettingsPanel/Volume", "TimeDisplay": "Canvas/TimeBox/Time",
           "alltimes": [lv.time for lv in levels]}
    sets = level_object_sets(mode)
    for i, s in enumerate(sets):
        ctl[f"g{i + 1}"] = f"LevelObjects/{s['name']}"
    if mode == 1:
        ctl["Canvaobject"] = "DrivingCanvas"
    objs = [
        {"name": "Controller", "components": [ctl]},
        {"name": "Sun", "rotation": [50, 30, 0],
         "components": [{"type": "Light", "kind": "Directional", "color": theme["sun"] + [1], "intensity": 1.1, "shadows": True}]},
        {"name": "DrivingCanvas", "components": [{"type": "DrivingControls"}]},
        {"name": "StandbyCamera", "active": False, "position": [0, 45, -70], "rotation": [35, 0, 0],
         "components": [{"type": "Camera", "fov": 55}]},
        {"prefab": "camera_rig", "name": "CameraRig"},  # follows "/Vehicles/<name>" by itself
        {"name": "Ground", "position": [0, -0.05, 0], "components": [solid([GROUND, 0.1, GROUND], [0, 0, 0])],
         "children": ground_around_apron()},
        {"name": "Scenery", "children": ring_of_props(theme, mode)},
        # Spectators along the start straight, and a loose boulder behind the start.
        {"name": "Ambient", "children": [
            {"prefab": "audience_zone", "name": "StartCrowd", "position": [0, 0, -30]},
            {"prefab": "audience_zone", "name": "GateCrowd", "position": [0, 0, -58], "rotation": [0, 180, 0]},
            {"prefab": "falling_stone", "name": "FallingStone", "position": [24, 0, -62], "rotation": [0, 180, 0]}]},
        {"name": "Backdrop", "children": backdrop(mode)},
        {"name": "Ambience", "components": [{"type": "SoundSource", "clip": AMBIENCE[mode], "loop": True,
                                             "playOnAwake": True, "volume": 0.5}]},
        {"name": "LevelObjects", "children": sets},
        {"name": "Vehicles", "children": [
            {"prefab": "vehicles/" + n.lower(), "name": n, "active": False,
             "components": [{"type": theme["rules"], "fireworkssound": f"Vehicles/{n}/Fireworks",
                             "clappingsound": f"Vehicles/{n}/Clapping"}, {"type": "TouchWitness"}],
             "children": [{"name": "Fireworks", "components": [{"type": "SoundSource", "clip": "fireworks"}]},
                          {"name": "Clapping", "components": [{"type": "SoundSource", "clip": "applause"}]}]}
            for n in VEHICLES]},
        {"name": "Spawns", "children": [
            {"name": f"Spawn{lv.index}", "position": [lv.spawn[0], 0, lv.spawn[1]], "rotation": [0, lv.spawn[2], 0]}
            for lv in levels]},
        {"name": "Levels", "children": [level_objects(lv, mode) for lv in levels]},
        canvas(theme),
        coach(),
    ]
    env = {"skybox": "Sky", "sun": "Sun", "ambient": theme["ambient"]}
    write_scene(theme["file"], materials(theme), env, objs)


if __name__ == "__main__":
    make_prefabs()
    for mode in (1, 2, 3, 4):
        scene(mode)

#!/usr/bin/env python3
"""Writes the vehicle prefabs: for each entry of assets/scenes/vehicles.json,
assets/scenes/prefabs/vehicles/<name>.json (drivable: Vehicle, RigidBody, Collider, tag "Player"
and its "Model") and <name>_model.json (the model alone, for the shop).

    python3 scripts/make_vehicle_prefabs.py        # from anywhere

Models are low-poly, from primitives, sized to the vehicle presets of the physics (chassis box,
wheelbase, track, wheel radius); the wheels are children "Wheel0".."Wheel3" (front left,
front right, rear left, rear right; an articulated bus adds Wheel4, Wheel5 on its rear section,
whose parts hang under "RearSection"), which the physics poses. The articulated bus's sizes are
read from the physics preset.
"""
import json
import os

from vehicle_presets import preset as physics_preset

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "scenes", "prefabs", "vehicles")

def rnd(v):
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) and abs(r) < 1e6 else r
    if isinstance(v, list):
        return [rnd(x) for x in v]
    if isinstance(v, dict):
        return {k: rnd(x) for k, x in v.items()}
    return v
def compact(v):
    return json.dumps(rnd(v), separators=(", ", ": "))
def fmt_obj(o, ind=0):
    """One object a line; its children on the lines below, indented."""
    pad = " " * ind
    if "children" not in o or not o["children"]:
        return pad + compact(o)
    head = {k: v for k, v in o.items() if k != "children"}
    s = compact(head)[:-1]
    if head:
        s += ", "
    lines = [pad + s + '"children": [']
    kids = [fmt_obj(c, ind + 2) for c in o["children"]]
    lines.append(",\n".join(kids))
    lines.append(pad + "]}")
    return "\n".join(lines)
def dump_obj(path, o):
    with open(path, "w") as f:
        f.write(fmt_obj(o) + "\n")



def box(name, pos, scale, color, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "Renderer", "mesh": "Box", "color": color}]}
    if rot: o["rotation"] = rot
    return o

def wheel(i, x, z, r, w):
    # The physics poses WheelN; the tyre inside is turned so its axle runs along X.
    # The tyre sits a little outboard of the wheel centre, so it shows beside the body.
    out = 0.22 if x > 0 else -0.22
    return {"name": f"Wheel{i}", "position": [x, r, z], "children": [
        {"name": "Tyre", "position": [out, 0, 0], "rotation": [0, 0, 90], "scale": [2 * r, w, 2 * r],
         "components": [{"type": "Renderer", "mesh": "Cylinder", "color": [0.08, 0.08, 0.09, 1]}]},
        {"name": "Hub", "position": [out + (w / 2 + 0.01) * (1 if x > 0 else -1), 0, 0], "rotation": [0, 0, 90],
         "scale": [r, 0.04, r],
         "components": [{"type": "Renderer", "mesh": "Cylinder", "color": [0.7, 0.7, 0.72, 1]}]}]}

def lights(L, W, y, front_col=[1, 0.95, 0.7, 1], rear_col=[0.85, 0.05, 0.05, 1]):
    f, b = L / 2, -L / 2
    return [box("HeadlightL", [-W / 2 + 0.35, y, f + 0.03], [0.45, 0.22, 0.06], front_col),
            box("HeadlightR", [W / 2 - 0.35, y, f + 0.03], [0.45, 0.22, 0.06], front_col),
            box("TaillightL", [-W / 2 + 0.3, y + 0.3, b - 0.03], [0.3, 0.45, 0.06], rear_col),
            box("TaillightR", [W / 2 - 0.3, y + 0.3, b - 0.03], [0.3, 0.45, 0.06], rear_col)]

def bumpers(L, W, col=[0.15, 0.15, 0.16, 1]):
    return [box("BumperFront", [0, 0.55, L / 2 + 0.08], [W + 0.04, 0.35, 0.18], col),
            box("BumperRear", [0, 0.55, -L / 2 - 0.08], [W + 0.04, 0.35, 0.18], col)]

def wheels(W, zf, zr, r=0.5, w=0.35, track=2.1):
    x = track / 2
    return [wheel(0, -x, zf, r, w), wheel(1, x, zf, r, w), wheel(2, -x, zr, r, w), wheel(3, x, zr, r, w)]

GLASS = [0.12, 0.2, 0.3, 1]

def bus_model(L, W, H, body, band, roof, zf, zr, extra=(), base=0.35, r=0.5):
    parts = [box("Body", [0, base + H / 2, 0], [W, H, L], body),
             box("WindowBand", [0, base + H * 0.68, -0.2], [W + 0.04, H * 0.3, L - 1.2], GLASS),
             box("Windscreen", [0, base + H * 0.6, L / 2 + 0.01], [W - 0.2, H * 0.5, 0.04], GLASS),
             box("Stripe", [0, base + H * 0.38, 0], [W + 0.03, 0.18, L - 0.4], band),
             box("Roof", [0, base + H + 0.08, 0], [W - 0.2, 0.16, L - 0.6], roof)]
    parts += bumpers(L, W) + lights(L, W, 0.85) + list(extra) + wheels(W, zf, zr, r)
    return parts

def citybus():
    L, W, H = 12.0, 2.55, 2.9
    extra = [box("RoofUnit", [0, 0.3 + H + 0.3, -3.5], [1.8, 0.35, 2.5], [0.85, 0.85, 0.85, 1]),
             box("RouteSign", [0, 0.3 + H - 0.25, L / 2 + 0.03], [1.6, 0.3, 0.04], [1, 0.6, 0.1, 1]),
             box("Door", [W / 2 + 0.01, 0.3 + 1.2, 4.6], [0.04, 2.2, 1.2], GLASS),
             box("Door2", [W / 2 + 0.01, 0.3 + 1.2, -0.4], [0.04, 2.2, 1.2], GLASS)]
    return L, W, H, bus_model(L, W, H, [0.85, 0.15, 0.12, 1], [1, 1, 1, 1], [0.95, 0.95, 0.95, 1], 3.0, -3.0, extra), 12000, "CityBus"

def schoolbus():
    L, W, H = 9.4, 2.5, 3.0
    body = [1.0, 0.75, 0.05, 1]
    hood = [box("Hood", [0, 0.3 + 0.75, L / 2 + 0.8], [W - 0.3, 1.1, 1.6], body),
            box("Grille", [0, 0.3 + 0.75, L / 2 + 1.61], [W - 0.6, 0.8, 0.04], [0.15, 0.15, 0.15, 1]),
            box("StopSign", [-W / 2 - 0.05, 0.3 + 1.7, L / 2 - 1.2], [0.04, 0.45, 0.45], [0.9, 0.05, 0.05, 1]),
            box("BlackStripe2", [0, 0.3 + 1.1, 0], [W + 0.03, 0.12, L - 0.4], [0.05, 0.05, 0.05, 1])]
    parts = bus_model(L, W, H, body, [0.05, 0.05, 0.05, 1], [0.95, 0.8, 0.2, 1], 2.9 + 0.8, -2.9 + 0.8, hood, base=0.4)
    # The hood sits in front of the box body: move the front bumper and headlights forward.
    for p in parts:
        if p["name"] in ("BumperFront",):
            p["position"][2] += 1.6
        if p["name"] in ("HeadlightL", "HeadlightR"):
            p["position"][2] += 1.6
    for p in parts:
        p["position"][2] -= 0.8
    return L + 1.6, W, H, parts, 11000, "SchoolBus"

def coach():
    L, W, H = 12.5, 2.55, 3.5
    extra = [box("LuggageDoorL", [-W / 2 - 0.01, 0.3 + 0.8, 0], [0.04, 0.9, 6.5], [0.75, 0.75, 0.8, 1]),
             box("LuggageDoorR", [W / 2 + 0.01, 0.3 + 0.8, 0], [0.04, 0.9, 6.5], [0.75, 0.75, 0.8, 1]),
             box("Swoosh", [0, 0.3 + H * 0.5, -2.5], [W + 0.05, 0.35, 5.0], [0.95, 0.55, 0.1, 1]),
             box("Mirror", [-W / 2 - 0.3, 0.3 + 2.4, L / 2 - 0.2], [0.2, 0.5, 0.1], [0.1, 0.1, 0.1, 1])]
    return L, W, H, bus_model(L, W, H, [0.95, 0.95, 0.97, 1], [0.1, 0.25, 0.7, 1], [0.1, 0.25, 0.7, 1], 3.3, -3.3, extra, base=0.4, r=0.52), 14000, "Coach"

def doubledecker():
    L, W, H = 11.2, 2.55, 4.3
    extra = [box("UpperWindows", [0, 0.3 + H * 0.86, -0.1], [W + 0.04, H * 0.16, L - 0.8], GLASS),
             box("DeckLine", [0, 0.3 + H * 0.52, 0], [W + 0.05, 0.12, L], [0.95, 0.85, 0.3, 1]),
             box("Stairs", [W / 2 + 0.01, 0.3 + 1.2, 4.2], [0.04, 2.0, 1.0], GLASS)]
    parts = bus_model(L, W, H, [0.75, 0.05, 0.08, 1], [0.95, 0.85, 0.3, 1], [0.7, 0.05, 0.08, 1], 2.95, -2.95, extra)
    for p in parts:
        if p["name"] == "WindowBand":
            p["position"][1] = 0.3 + H * 0.4
            p["scale"][1] = H * 0.16
    return L, W, H, parts, 16000, "DoubleDecker"

def truck():
    L, W = 9.6, 2.5
    cabL, boxL = 2.4, L - 2.6
    cab = [box("Cab", [0, 0.3 + 1.5, L / 2 - cabL / 2], [W, 2.6, cabL], [0.15, 0.35, 0.75, 1]),
           box("Windscreen", [0, 0.3 + 2.1, L / 2 + 0.01], [W - 0.2, 1.0, 0.04], GLASS),
           box("SideWindowL", [-W / 2 - 0.01, 0.3 + 2.1, L / 2 - 0.8], [0.04, 0.8, 1.0], GLASS),
           box("SideWindowR", [W / 2 + 0.01, 0.3 + 2.1, L / 2 - 0.8], [0.04, 0.8, 1.0], GLASS),
           box("CabRoof", [0, 0.3 + 3.0, L / 2 - cabL / 2 - 0.2], [W - 0.3, 0.4, cabL - 0.4], [0.15, 0.35, 0.75, 1]),
           box("Cargo", [0, 0.3 + 1.95, -L / 2 + boxL / 2], [W + 0.05, 3.3, boxL], [0.9, 0.9, 0.88, 1]),
           box("CargoStripe", [0, 0.3 + 1.0, -L / 2 + boxL / 2], [W + 0.08, 0.3, boxL - 0.2], [0.9, 0.3, 0.1, 1]),
           box("Chassis", [0, 0.45, 0], [W - 0.6, 0.3, L - 0.3], [0.2, 0.2, 0.2, 1]),
           box("Exhaust", [-W / 2 + 0.1, 0.3 + 2.8, L / 2 - cabL - 0.1], [0.15, 1.6, 0.15], [0.6, 0.6, 0.6, 1])]
    parts = cab + bumpers(L, W) + lights(L, W, 0.85) + wheels(W, 2.5, -2.5, 0.53, 0.4, track=2.05)
    return L, W, 3.2, parts, 15000, "Truck"

def articulated():
    # Built from the ArticulatedBus preset (scripts/vehicle_presets.py reads it): the front
    # section's axles either side of the vehicle's origin, the hinge behind them, the rear
    # section's axle behind the hinge. The rear section's wheels hang under "RearSection", whose
    # origin is the road point under the hinge: the physics poses it with the rear body, so the
    # bus bends.
    s = physics_preset("ArticulatedBus")
    W, H, r, w = 2 * s["halfExtents"][0], 2 * s["halfExtents"][1], s["wheelRadius"], s["wheelWidth"]
    L = s["bodyOffset"] + s["halfExtents"][2] + s["hitch"] + s["kJointGap"] + s["rearLength"]
    parts = wheels(W, s["wheelbase"] / 2, -s["wheelbase"] / 2, r, w, s["track"])
    x = s["track"] / 2
    rear = [wheel(4, -x, -s["rearAxle"], r, w), wheel(5, x, -s["rearAxle"], r, w)]
    parts.append({"name": "RearSection", "position": [0, 0, -s["hitch"]], "children": rear})
    return L, W, H, parts, 10500, "ArticulatedBus"

GC = {"CityBus": 0.35, "SchoolBus": 0.4, "Coach": 0.4, "DoubleDecker": 0.35, "Truck": 0.45, "ArticulatedBus": 0.4}
BUILD = {"CityBus": citybus, "SchoolBus": schoolbus, "Coach": coach, "DoubleDecker": doubledecker,
         "Truck": truck, "ArticulatedBus": articulated}

def dump(path, obj):
    return dump_obj(path, obj)


def renderer(model, node, **extra):
    return dict({"type": "Renderer", "model": model, "node": node}, **extra)


def modelled(name, parts):
    """The drawn model: the shell and lamps from the vehicle's .glb (scripts/make_models.py,
    built to the same sizes as the parts here), and the wheels as the physics poses them. An
    articulated bus draws its rear section's shell, rear lamps and wheels under "RearSection"."""
    model = f"models/{name.lower()}.glb"

    def shown_wheels(ps):
        out = []
        for p in ps:
            if not p["name"].startswith("Wheel"):
                continue
            tyre = p["children"][0]
            out.append(dict(p, children=[{"name": "Tyre", "position": tyre["position"],
                                          "components": [renderer(model, "Wheel0")]}]))
        return out

    # The cab's insides show only from within (the cab view): the shell hides them elsewhere.
    front = [{"name": "Body", "components": [renderer(model, "Body")]},
             {"name": "Interior", "components": [renderer(model, "Interior", inside=True)]},
             {"name": "HeadLamps", "components": [renderer(model, "Headlights", color=[1, 0.97, 0.86, 1], shader="Unlit")]}]
    # Rear lamps glow dimly; brighter while braking, and the reversing lamps come on in
    # reverse (VehicleLamps).
    rear_lamps = [{"name": "TailLamps", "components": [renderer(model, "Taillights", color=[0.6, 0.06, 0.04, 1], shader="Unlit")]},
                  {"name": "ReverseLamps", "components": [renderer(model, "ReverseLights", color=[1, 1, 1, 1], shader="Unlit", enabled=False)]}]
    rear = next((p for p in parts if p["name"] == "RearSection"), None)
    if rear is None:
        return front + rear_lamps + shown_wheels(parts)
    section = [{"name": "RearBody", "components": [renderer(model, "RearSection")]},
               {"name": "RearInterior", "components": [renderer(model, "RearInterior", inside=True)]}]
    return front + shown_wheels(parts) + [dict(rear, children=section + rear_lamps + shown_wheels(rear["children"]))]

def on_show(model):
    """The model as the shop shows it: an articulated bus stands as if halfway through a turn
    to the right (front wheels turned, the rear section swung the other way), so that it reads
    as one that bends. The drivable prefab stays straight: the physics poses it."""
    shown = json.loads(json.dumps(model))
    for p in shown["children"]:
        if p["name"] == "RearSection":
            p["rotation"] = [0, -14, 0]
            for q in shown["children"]:
                if q["name"] in ("Wheel0", "Wheel1"):
                    q["rotation"] = [0, 18, 0]
    return shown


def paths_named(obj, names, prefix="."):
    """Prefab paths ("./Model/...") of the objects under `obj` named one of `names`."""
    out = {}
    for c in obj.get("children", []):
        path = prefix + "/" + c["name"]
        if c["name"] in names:
            out[c["name"]] = path
        out.update(paths_named(c, names, path))
    return out


def lamps(root):
    """VehicleLamps on the vehicle, for its lamps wherever the model puts them (an articulated
    bus has its rear lamps on the rear section)."""
    found = paths_named(root, ("TailLamps", "ReverseLamps"))
    fields = {"TailLamps": "tailLamps", "ReverseLamps": "reverseLamps"}
    return dict({"type": "VehicleLamps"}, **{fields[n]: p for n, p in sorted(found.items())})


vehicles = json.load(open(os.path.join(ROOT, "assets", "scenes", "vehicles.json")))["vehicles"]
for v in vehicles:
    name = v["name"]
    L, W, H, parts, mass, preset = BUILD[name]()
    model = {"name": "Model", "children": modelled(name, parts)}
    root = {"name": name, "tag": "Player", "components": [
        {"type": "Vehicle", "preset": preset},
        {"type": "RigidBody", "mass": mass},
        {"type": "Collider", "shape": "Box", "size": [W, H, L], "center": [0, GC[name] + H / 2, 0]}],
        "children": [model]}
    root["components"].append(lamps(root))
    dump(os.path.join(OUT, name.lower() + ".json"), root)
    dump(os.path.join(OUT, name.lower() + "_model.json"), on_show(model))
    print(name, L, W, H)

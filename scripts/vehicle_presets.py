"""The physics' vehicle presets, read from src/engine/physics/VehicleSettings.{hpp,cpp}, so that
the model and prefab scripts build to the sizes the physics drives (axles, hinge, body box).

    from vehicle_presets import preset
    artic = preset("ArticulatedBus")   # {"wheelbase": 5.9, "hitch": 4.65, "halfExtents": [...], ...}

Reads the struct's defaults and constants (`float name = value;`, `Vec3 name{x, y, z};`) and, in MakePresets,
each preset's copy (`VehicleSettings a = b;` or `VehicleSettings a;`), its assignments
(`a.name = value;`, `a.name = {x, y, z};`) and its name (`list.emplace_back("Name", a);`).
"""
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
_SRC = os.path.join(ROOT, "src", "engine", "physics")

_NUM = r"-?[0-9.]+f?"


def _value(text):
    nums = re.findall(_NUM, text)
    vals = [float(n.rstrip("f")) for n in nums]
    return vals if len(vals) > 1 else vals[0]


def _defaults():
    text = open(os.path.join(_SRC, "VehicleSettings.hpp")).read()
    body = text[text.index("struct VehicleSettings"):]
    out = {}
    for m in re.finditer(r"^\s*(?:static constexpr )?(?:float|Vec3)\s+(\w+)\s*(?:=\s*([^;]+)|\{([^}]*)\});", body, re.M):
        out[m.group(1)] = _value(m.group(2) or m.group(3))
    return out


def _presets():
    text = open(os.path.join(_SRC, "VehicleSettings.cpp")).read()
    text = text[text.index("MakePresets"):]
    base = _defaults()
    made, named = {}, {}
    for line in text.splitlines():
        line = line.split("//")[0].strip()
        if m := re.match(r"VehicleSettings\s+(\w+)\s*(?:=\s*(\w+))?\s*;", line):
            made[m.group(1)] = dict(made[m.group(2)] if m.group(2) else base)
        elif m := re.match(r"(\w+)\.(\w+)\s*=\s*\{?([^;}]+)\}?\s*;", line):
            made[m.group(1)][m.group(2)] = _value(m.group(3))
        elif m := re.match(r'list\.emplace_back\("(\w+)",\s*(\w+)\)', line):
            named[m.group(1)] = dict(made[m.group(2)])
    return named


_CACHE = {}


def preset(name):
    if not _CACHE:
        _CACHE.update(_presets())
    return _CACHE[name]


if __name__ == "__main__":
    for n in ("CityBus", "ArticulatedBus"):
        print(n, preset(n))

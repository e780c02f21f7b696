"""Models the game's vehicles and props in Blender and writes them to assets/models/*.glb.

    blender -b --factory-startup --python scripts/make_models.py          # all models
    blender -b --factory-startup --python scripts/make_models.py -- cone  # only some

Everything is built from code: bevelled boxes, cylinders and cones, joined per node. The game
reads these nodes by name:
  vehicles  "Body" (shell, glass, doors, mirrors, bumpers, plates), "Interior" (what the cab
            view shows inside: dashboard, steering wheel, seats, floor; the shell hides it from
            every view outside, so the scenes draw it only from inside),
            "Wheel0".."Wheel3" (front left, front right, rear left, rear right; each a wheel
            mesh round its own centre, placed at its seat), "Headlights", "Taillights",
            "ReverseLights" (lenses, drawn glowing); empties "HeadlightL"/"HeadlightR" where
            the beams start. The articulated bus adds "RearSection" (the rear shell, round the
            road point under the hinge), with "Taillights"/"ReverseLights" round the same
            point, "RearInterior" (its seats, round the same point), and "Wheel4"/"Wheel5" on
            the rear axle.
  props     one node named after the prop ("Cone", "Barrier", ...).
Sizes follow the vehicle presets and prefabs (scripts/make_vehicle_prefabs.py,
scripts/make_parking_scenes.py): metres, the vehicle's origin on the ground at its centre; the
articulated bus reads its axles and hinge from the physics preset (scripts/vehicle_presets.py).
Vehicles carry ambient occlusion baked by Cycles into vertex colours (COLOR_0; see "baked
shading"), which the game multiplies into the material colours: no texture, nothing extra per
pixel. The whole run takes about 15 s.

Axes: the game's x right, y up, z ahead; Blender's are x, y, z with z up. P() converts a point
(the glTF exporter then turns Blender's axes into glTF's, and the game mirrors those into its
own on load).
"""
import math
import os
import sys

import bpy
import bmesh
from mathutils import Matrix, Vector

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "models")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from vehicle_presets import preset  # noqa: E402  (the physics' sizes)

TYRE_OUT = 0.22  # a tyre's centre outboard of the physics' wheel centre (the prefabs' too)


def P(x, y, z):
    """Game axes to Blender axes: the game's right is Blender's -x, its ahead Blender's -y."""
    return Vector((-x, -z, y))


# --- materials --------------------------------------------------------------------------------

_materials = {}


def mat(name, rgb, rough=0.6, metal=0.0):
    key = (name, tuple(rgb))
    if key in _materials:
        return _materials[key]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Metallic"].default_value = metal
    _materials[key] = m
    return m


GLASS = (0.3, 0.37, 0.45)  # a vehicle's: blue-grey, lighter still where it takes in the sky
WINDOW = (0.10, 0.16, 0.22)  # a building's or a parked car's: dark, nothing lit behind it
RUBBER = (0.05, 0.05, 0.055)
TRIM = (0.13, 0.13, 0.14)
CHROME = (0.72, 0.73, 0.75)
PLATE = (0.95, 0.95, 0.9)
LENS_HEAD = (1.0, 0.96, 0.82)
LENS_TAIL = (0.85, 0.05, 0.04)
LENS_REVERSE = (0.95, 0.95, 0.95)
LENS_AMBER = (1.0, 0.55, 0.05)
SEAT = (0.16, 0.22, 0.45)
DASH = (0.12, 0.12, 0.13)


# --- shapes -----------------------------------------------------------------------------------

def _object(name, bm, material):
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    if material is not None:
        obj.data.materials.append(material)
    return obj


def box(name, centre, size, material, bevel=0.0, segments=2):
    """An axis-aligned box (game axes), edges rounded by `bevel` metres."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    sx, sy, sz = size
    for v in bm.verts:
        v.co = Vector((v.co.x * sx, v.co.y * sz, v.co.z * sy))  # Blender's y is the game's z
    obj = _object(name, bm, material)
    obj.location = P(*centre)
    if bevel > 0:
        mod = obj.modifiers.new("bevel", "BEVEL")
        mod.width = min(bevel, min(size) * 0.45)
        mod.segments = segments
        mod.limit_method = "NONE"
    return obj


def pane(name, centre, size, facing, material):
    """A flat one-sided panel (game axes) facing `facing` ("x+", "x-", "z+", "z-"): glass that
    the cab view, from inside, looks through, as it looks through the shell's own walls."""
    axis, sign = facing[0], 1 if facing[1] == "+" else -1
    cx, cy, cz = centre
    a, b = size  # across (z for a side pane, x for a front one), then up
    if axis == "x":
        corners = [(cx, cy - b / 2, cz - a / 2), (cx, cy - b / 2, cz + a / 2), (cx, cy + b / 2, cz + a / 2), (cx, cy + b / 2, cz - a / 2)]
    else:
        corners = [(cx - a / 2, cy - b / 2, cz), (cx + a / 2, cy - b / 2, cz), (cx + a / 2, cy + b / 2, cz), (cx - a / 2, cy + b / 2, cz)]
    bm = bmesh.new()
    face = bm.faces.new([bm.verts.new(P(*c)) for c in corners])
    face.normal_update()
    want = P(sign, 0, 0) if axis == "x" else P(0, 0, sign)
    if face.normal.dot(want) < 0:
        bmesh.ops.reverse_faces(bm, faces=[face])
    return _object(name, bm, material)


def side_bands(name, centre, size, material, bevel=0.0):
    """A band round a vehicle's sides (a stripe, a skirt) as two thin boxes whose outer faces
    are those of one box of `size`: a full-width box would show its top from inside as a floor
    across the cab view."""
    cx, cy, cz = centre
    w, h, l = size
    t = 0.06
    return [box(name, (s * (w / 2 - t / 2), cy, cz), (t, h, l), material, bevel) for s in (-1, 1)]


def cylinder(name, centre, radius, depth, axis, material, segments=20, bevel=0.0, cap_radius=None):
    """A cylinder along a game axis ("x", "y" or "z")."""
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=segments,
                          radius1=radius, radius2=radius if cap_radius is None else cap_radius,
                          depth=depth)
    obj = _object(name, bm, material)
    obj.location = P(*centre)
    if axis == "x":
        obj.rotation_euler = (0, math.pi / 2, 0)
    elif axis == "z":
        obj.rotation_euler = (math.pi / 2, 0, 0)
    if bevel > 0:
        mod = obj.modifiers.new("bevel", "BEVEL")
        mod.width = bevel
        mod.segments = 2
        mod.limit_method = "ANGLE"
    return obj


def cone(name, centre, r1, r2, depth, material, segments=20, caps=True):
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=caps, cap_tris=False, segments=segments, radius1=r1,
                          radius2=r2, depth=depth)
    obj = _object(name, bm, material)
    obj.location = P(*centre)
    return obj


def sphere(name, centre, radius, material, scale=(1, 1, 1), rings=8, segments=12):
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=radius)
    obj = _object(name, bm, material)
    obj.location = P(*centre)
    obj.scale = (scale[0], scale[2], scale[1])
    return obj


def torus(name, centre, major, minor, axis, material, segments=24):
    bm = bmesh.new()
    ring = 8
    verts = []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        row = []
        for j in range(ring):
            b = 2 * math.pi * j / ring
            r = major + minor * math.cos(b)
            row.append(bm.verts.new((r * math.cos(a), r * math.sin(a), minor * math.sin(b))))
        verts.append(row)
    for i in range(segments):
        for j in range(ring):
            a, b = verts[i][j], verts[(i + 1) % segments][j]
            c, d = verts[(i + 1) % segments][(j + 1) % ring], verts[i][(j + 1) % ring]
            bm.faces.new((a, b, c, d))
    obj = _object(name, bm, material)
    obj.location = P(*centre)
    if axis == "x":
        obj.rotation_euler = (0, math.pi / 2, 0)
    elif axis == "z":
        obj.rotation_euler = (math.pi / 2, 0, 0)
    return obj


def select_only(objs):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]


def join(name, objs, smooth_angle=35, diced=False):
    """Applies every modifier and joins the objects into one mesh named `name`; with `diced`,
    the large panels (DICED) are cut into cells first, to carry a vehicle's baked shading."""
    for o in objs:
        select_only([o])
        for m in list(o.modifiers):
            bpy.ops.object.modifier_apply(modifier=m.name)
        if diced and o.name.split(".")[0] in DICED:
            dice(o)
    select_only(objs)
    if len(objs) > 1:
        bpy.ops.object.join()
    obj = bpy.context.view_layer.objects.active
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=True)
    obj.name = name
    obj.data.name = name
    place_origin(obj, (0, 0, 0))
    # Smooth where round, sharp at edges.
    bpy.ops.object.shade_smooth()
    obj.data.use_auto_smooth = True
    obj.data.auto_smooth_angle = math.radians(smooth_angle)
    # UVs for any texture later: a box projection is enough for these shapes.
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.cube_project(cube_size=2.0)
    bpy.ops.object.mode_set(mode="OBJECT")
    return obj


def place_origin(obj, at):
    """Moves the object's origin to `at` (game axes) without moving its mesh."""
    at = P(*at)
    obj.data.transform(Matrix.Translation(obj.location - at))
    obj.location = at


def empty(name, at):
    e = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(e)
    e.location = P(*at)
    return e


def clear_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()


def export(file, colors=False):
    """Writes the scene. Vehicles carry their baked shading as vertex colours (COLOR_0, which
    multiplies each material's colour) and no UVs, since nothing textures them."""
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, file)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_apply=True,
                              export_yup=True, export_texcoords=not colors, export_normals=True,
                              export_materials="EXPORT", export_colors=colors,
                              export_cameras=False, export_lights=False, export_extras=False,
                              export_animations=False)
    print("wrote", path, os.path.getsize(path), "bytes")


# --- baked shading --------------------------------------------------------------------------

AO_SAMPLES = 48      # Cycles samples a vertex: enough for a smooth result at vertex density
AO_DISTANCE = 2.0    # metres: what is nearer than this shades a surface
AO_FLOOR = 0.25      # the darkest a fully enclosed corner gets
AO_CURVE = 1.4       # > 1 deepens the half-shaded (a bus's lower sides, its wheel wells)
DICE = 0.6           # metres between extra cuts through a panel, so the shading has vertices
DICED = {"Shell", "Roof", "Skirt", "Stripe", "Glass", "Cab", "CabRoof", "Cargo", "CargoStripe",
         "Hood", "LuggageDoor", "Swoosh", "DeckLine"}


def dice(obj, step=DICE):
    """Cuts the mesh by planes `step` apart along each axis, so that a long panel carries
    enough vertices for per-vertex shading to show where the wheels, skirt and roof shade it."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    for axis in range(3):
        lo = min(v.co[axis] for v in bm.verts)
        hi = max(v.co[axis] for v in bm.verts)
        normal = Vector([1.0 if i == axis else 0.0 for i in range(3)])
        at = lo + step
        while at < hi - step * 0.25:
            bmesh.ops.bisect_plane(bm, geom=bm.verts[:] + bm.edges[:] + bm.faces[:],
                                   plane_co=normal * at, plane_no=normal)
            at += step
    bm.to_mesh(obj.data)
    bm.free()


def split_sharp(obj):
    """Splits the mesh at its sharp edges, so that every flat side has vertices of its own to
    carry its shading (the smooth normals split there anyway)."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    sharp = obj.data.auto_smooth_angle
    bmesh.ops.split_edges(bm, edges=[e for e in bm.edges if len(e.link_faces) != 2
                                     or e.calc_face_angle(0) > sharp])
    bm.to_mesh(obj.data)
    bm.free()


def bake_ao(obj, occluders):
    """Bakes ambient occlusion into a colour attribute of `obj` (a value a vertex: the glTF
    exporter of Blender 3.4 reads face-corner colours in vertex order) with
    only `occluders` (and obj) in the render, then lifts its darkest to AO_FLOOR."""
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = AO_SAMPLES
    scene.cycles.use_denoising = False
    scene.render.bake.target = "VERTEX_COLORS"  # the operator's own target is not enough
    if scene.world is None:
        scene.world = bpy.data.worlds.new("World")
    scene.world.light_settings.distance = AO_DISTANCE
    keep = set(occluders) | {obj}
    for o in scene.objects:
        o.hide_render = o not in keep
    attr = obj.data.color_attributes.new("AO", "BYTE_COLOR", "POINT")
    obj.data.color_attributes.active_color = attr
    select_only([obj])
    bpy.ops.object.bake(type="AO", target="VERTEX_COLORS")
    values = [0.0] * (len(obj.data.vertices) * 4)
    attr.data.foreach_get("color", values)
    raw = cover_hidden(obj.data, values[0::4])
    for i, ao in enumerate(raw):
        a = AO_FLOOR + (1 - AO_FLOOR) * ao ** AO_CURVE
        values[i * 4:i * 4 + 4] = [a, a, a, 1.0]
    attr.data.foreach_set("color", values)
    obj.data.update()  # else the exporter reads the depsgraph's copy from before the bake
    for o in scene.objects:
        o.hide_render = False


def cover_hidden(me, ao):
    """A vertex that a part laid over the surface covers (a window on the shell) bakes black,
    and would smear its black over the visible face round it: it takes its visible
    neighbours' shading instead."""
    ao = list(ao)
    near = [[] for _ in ao]
    for e in me.edges:
        a, b = e.vertices
        near[a].append(b)
        near[b].append(a)
    hidden = {i for i, a in enumerate(ao) if a < 0.2}
    for _ in range(4):
        seen = {}
        for i in hidden:
            lit = [ao[j] for j in near[i] if j not in hidden]
            if lit:
                seen[i] = sum(lit) / len(lit)
        if not seen:
            break
        for i, a in seen.items():
            ao[i] = a
        hidden -= set(seen)
    return ao


def sky_in_glass(obj):
    """Glass takes in a little of the sky: each pane lighter and bluer towards its top edge,
    darker low down where the seats stand behind it, over the baked shading."""
    me = obj.data
    glass = {i for i, m in enumerate(me.materials) if m and m.name.startswith("Glass")}
    if not glass:
        return
    # Panes: the vertices that glass faces join (the sharp edges were split, so a pane's
    # side is a pane of its own).
    parent = list(range(len(me.vertices)))
    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i
    members = set()
    for poly in me.polygons:
        if poly.material_index in glass:
            vs = list(poly.vertices)
            members.update(vs)
            for v in vs[1:]:
                parent[root(v)] = root(vs[0])
    zs = [v.co.z for v in me.vertices]
    span = {}
    for v in members:
        lo, hi = span.get(root(v), (zs[v], zs[v]))
        span[root(v)] = (min(lo, zs[v]), max(hi, zs[v]))
    attr = me.color_attributes["AO"]
    values = [0.0] * (len(me.vertices) * 4)
    attr.data.foreach_get("color", values)
    for v in members:
        lo, hi = span[root(v)]
        t = (zs[v] - lo) / (hi - lo) if hi - lo > 0.05 else 0.5
        shade = (0.78 + 0.42 * t) * values[v * 4] ** -0.5  # glass keeps half its shading
        for c, tint in enumerate((1.0, 1.0 + 0.03 * t, 1.0 + 0.08 * t)):
            values[v * 4 + c] = min(1.0, values[v * 4 + c] * shade * tint)
    attr.data.foreach_set("color", values)
    me.update()


def finish_vehicle(file):
    """Shades the vehicle's shells (their own shapes, the wheels and a ground under them) and
    each wheel on its own (it turns), then writes the file."""
    bodies = [o for o in bpy.context.scene.objects if o.name in ("Body", "RearSection")]
    insides = [o for o in bpy.context.scene.objects if o.name in ("Interior", "RearInterior")]
    wheel = bpy.context.scene.objects["Wheel0"]
    wheel_objs = [o for o in bpy.context.scene.objects if o.name.startswith("Wheel")]
    split_sharp(wheel)
    bake_ao(wheel, [])
    bpy.ops.mesh.primitive_plane_add(size=60, location=(0, 0, 0))
    ground = bpy.context.view_layer.objects.active
    for b in bodies:
        split_sharp(b)
    for b in bodies:
        bake_ao(b, bodies + insides + wheel_objs + [ground])
        sky_in_glass(b)
    bpy.data.objects.remove(ground)
    for o in insides:
        even_shade(o)
    export(file, colors=True)


def even_shade(obj):
    """The cab's insides are lit through the windows, which a bake does not see: an even light
    shade (as cover_hidden gives them within a shell)."""
    attr = obj.data.color_attributes.new("AO", "BYTE_COLOR", "POINT")
    obj.data.color_attributes.active_color = attr
    attr.data.foreach_set("color", [0.8, 0.8, 0.8, 1.0] * len(obj.data.vertices))
    obj.data.update()


# --- vehicles ---------------------------------------------------------------------------------

def wheel_mesh(name, r, w, rim_rgb=CHROME):
    """A tyre with a rim on each face, round its centre; axle along x."""
    parts = [cylinder(name + "Tyre", (0, 0, 0), r, w, "x", mat("Tyre", RUBBER, 0.9), 24, bevel=0.06),
             cylinder(name + "RimL", (-w / 2 - 0.005, 0, 0), r * 0.62, 0.03, "x", mat("Rim", rim_rgb, 0.3, 0.8), 16),
             cylinder(name + "RimR", (w / 2 + 0.005, 0, 0), r * 0.62, 0.03, "x", mat("Rim", rim_rgb, 0.3, 0.8), 16),
             cylinder(name + "HubL", (-w / 2 - 0.03, 0, 0), r * 0.22, 0.05, "x", mat("Hub", TRIM, 0.4), 10),
             cylinder(name + "HubR", (w / 2 + 0.03, 0, 0), r * 0.22, 0.05, "x", mat("Hub", TRIM, 0.4), 10)]
    # Five nuts on each side, so the wheel visibly turns.
    for side in (-1, 1):
        for k in range(5):
            a = 2 * math.pi * k / 5
            parts.append(cylinder(f"{name}Nut{side}{k}", (side * (w / 2 + 0.03), math.cos(a) * r * 0.38,
                                                          math.sin(a) * r * 0.38),
                                  0.035, 0.04, "x", mat("Nut", TRIM, 0.4), 6))
    return join(name, parts, smooth_angle=50)


def lights_nodes(W, y_head, y_tail, front_z=None, rear_z=None, head_w=0.42, origin=(0, 0, 0)):
    """The lens nodes, in the vehicle's space: "Headlights" (and the beams' empties) at a front
    end, "Taillights" and "ReverseLights" at a rear end; each node's origin at `origin`."""
    hx = W / 2 - 0.38
    if front_z is not None:
        head = [box("HL", (-hx, y_head, front_z + 0.02), (head_w, 0.2, 0.06), mat("LensHead", LENS_HEAD, 0.1), 0.03),
                box("HR", (hx, y_head, front_z + 0.02), (head_w, 0.2, 0.06), mat("LensHead", LENS_HEAD, 0.1), 0.03)]
        place_origin(join("Headlights", head), origin)
        empty("HeadlightL", (-hx, y_head, front_z + 0.05))
        empty("HeadlightR", (hx, y_head, front_z + 0.05))
    if rear_z is not None:
        tail = [box("TL", (-W / 2 + 0.22, y_tail, rear_z - 0.02), (0.26, 0.42, 0.06), mat("LensTail", LENS_TAIL, 0.2), 0.03),
                box("TR", (W / 2 - 0.22, y_tail, rear_z - 0.02), (0.26, 0.42, 0.06), mat("LensTail", LENS_TAIL, 0.2), 0.03)]
        rev = [box("RL", (-W / 2 + 0.22, y_tail - 0.32, rear_z - 0.02), (0.26, 0.16, 0.06), mat("LensReverse", LENS_REVERSE, 0.2), 0.02),
               box("RR", (W / 2 - 0.22, y_tail - 0.32, rear_z - 0.02), (0.26, 0.16, 0.06), mat("LensReverse", LENS_REVERSE, 0.2), 0.02)]
        place_origin(join("Taillights", tail), origin)
        place_origin(join("ReverseLights", rev), origin)


def wheels(seats, r, w):
    """Wheel nodes at their seats; every one a copy of the first wheel's mesh."""
    first = None
    for i, (x, z) in enumerate(seats):
        if first is None:
            first = wheel_mesh("Wheel0", r, w)
            first.location = P(x, r, z)
        else:
            o = first.copy()  # shares the mesh: one mesh in the file
            o.name = f"Wheel{i}"
            bpy.context.scene.collection.objects.link(o)
            o.location = P(x, r, z)


def arches(parts_holder, seats, r, W, base):
    """Dark wheel wells behind each wheel, so the shell reads as sitting over its wheels."""
    for i, (x, z) in enumerate(seats):
        side = -1 if x < 0 else 1
        if abs(x) < 0.1:
            continue
        parts_holder.append(cylinder(f"Arch{i}", (side * (W / 2 - 0.12), r, z), r + 0.12, 0.3, "x",
                                     mat("Well", (0.03, 0.03, 0.035), 0.9), 20))


def windows_row(parts, side_x, y0, y1, z0, z1, pillars, body_m):
    """Glass along one side from z0 to z1, split by body-coloured pillars."""
    glass = mat("Glass", GLASS, 0.05, 0.3)
    parts.append(pane("Glass", (side_x + math.copysign(0.015, side_x), (y0 + y1) / 2, (z0 + z1) / 2), (z1 - z0, y1 - y0), "x+" if side_x > 0 else "x-", glass))
    n = pillars
    for k in range(n + 1):
        z = z0 + (z1 - z0) * k / n
        parts.append(box("Pillar", (side_x * 1.004, (y0 + y1) / 2, z), (0.05, y1 - y0 + 0.02, 0.12), body_m, 0.02))


def plates(parts, y, front_z=None, rear_z=None, rgb=PLATE):
    plate = mat("Plate", rgb, 0.4)
    text = mat("PlateText", (0.08, 0.08, 0.1), 0.5)
    for z, s in ((front_z, 1), (rear_z, -1)):
        if z is None:
            continue
        parts.append(box("Plate", (0, y, z + s * 0.02), (0.52, 0.13, 0.03), plate, 0.01))
        # Characters as dark blocks: readable as a number plate from a car's length away.
        for k in range(6):
            parts.append(box("Char", (-0.2 + k * 0.08, y, z + s * 0.036), (0.045, 0.08, 0.006), text))


def mirrors(parts, front_z, W, y, arm_out=0.35):
    trim = mat("Trim", TRIM, 0.5)
    for s in (-1, 1):
        parts.append(box("MirrorArm", (s * (W / 2 + arm_out / 2), y + 0.25, front_z - 0.15), (arm_out, 0.05, 0.05), trim))
        parts.append(box("Mirror", (s * (W / 2 + arm_out), y, front_z - 0.15), (0.08, 0.45, 0.22), trim, 0.03))


def interior(parts, z_front, z_back, W, floor, rows, dash_y, cab=True):
    """What the cab view shows: a dashboard, a steering wheel, the driver's seat, passenger rows."""
    seat = mat("Seat", SEAT, 0.8)
    parts.append(box("Floor", (0, floor + 0.02, (z_front + z_back) / 2), (W - 0.2, 0.04, z_front - z_back - 0.3), mat("FloorMat", (0.2, 0.2, 0.22), 0.9)))
    if cab:
        parts.append(box("Dash", (0, dash_y, z_front - 0.45), (W - 0.3, 0.35, 0.5), mat("Dash", DASH, 0.7), 0.05))
        parts.append(torus("SteeringWheel", (-W / 2 + 0.65, dash_y + 0.3, z_front - 0.85), 0.22, 0.025, "z", mat("Dash", DASH, 0.7)))
        parts.append(box("DriverSeat", (-W / 2 + 0.65, floor + 0.5, z_front - 1.5), (0.5, 0.12, 0.5), seat, 0.03))
        parts.append(box("DriverBack", (-W / 2 + 0.65, floor + 0.85, z_front - 1.8), (0.5, 0.7, 0.1), seat, 0.03))
    # The passenger rows stand behind the cab view and inside the shell: plain boxes are enough.
    first = z_front - (2.4 if cab else 0.6)
    step = (first - z_back) / max(rows, 1)
    for k in range(rows):
        z = first - k * step
        for s in (-1, 1):
            parts.append(box("Seat", (s * (W / 4 + 0.05), floor + 0.45, z), (W / 2 - 0.45, 0.1, 0.45), seat))
            parts.append(box("SeatBack", (s * (W / 4 + 0.05), floor + 0.8, z - 0.22), (W / 2 - 0.45, 0.6, 0.08), seat))


def bus_section(parts, inside, mats, W, H, base, fz, rz, seats, r=0.5, decks=1, door_zs=(), rows=8,
                hood=0.0, front=True, rear=True):
    """The parts of a bus's body from its front face `fz` back to `rz`: a rounded shell from
    `base` up to base + H, glass bands, doors, wheel wells, seats. A front end adds the
    windscreen, bumper, grille, plate, mirrors and the driver's cab; a rear end the rear
    window, bumper and plate (an articulated bus's sections each have one of the two)."""
    body_m, band_m, roof_m, trim, glass = mats
    parts += [box("Shell", (0, base + H / 2, (fz + rz) / 2), (W, H, fz - rz), body_m, bevel=0.18, segments=3),
              box("Roof", (0, base + H + 0.06, (fz + rz) / 2), (W - 0.3, 0.14, fz - rz - 0.6), roof_m, 0.06),
              *side_bands("Skirt", (0, base + 0.12, (fz + rz) / 2), (W + 0.02, 0.22, fz - rz - 0.3), trim, 0.05),
              *side_bands("Stripe", (0, base + H * 0.33, (fz + rz) / 2), (W + 0.02, 0.16, fz - rz - 0.35), band_m, 0.02)]
    # Side windows, one band a deck; the driver's corner and the rear corners stay solid.
    wz0, wz1 = rz + (0.7 if rear else 0.35), fz - (1.3 if front else 0.35)
    for d in range(decks):
        y0 = base + H * (0.47 if decks == 1 else (0.3 + 0.4 * d))
        y1 = base + H * (0.86 if decks == 1 else (0.52 + 0.4 * d))
        for s in (-1, 1):
            windows_row(parts, s * (W / 2 + 0.005), y0, y1, wz0, wz1, max(3, round((wz1 - wz0) / 1.45)), body_m)
    # Doors on the kerb side (right): glass leaves in a dark frame.
    for dz in door_zs:
        parts.append(box("DoorFrame", (W / 2 + 0.01, base + H * 0.45, dz), (0.04, H * 0.82, 1.25), trim, 0.02))
        for k in (-1, 1):
            parts.append(box("DoorLeaf", (W / 2 + 0.025, base + H * 0.47, dz + k * 0.3), (0.03, H * 0.74, 0.55), glass, 0.01))
    arches(parts, seats, r, W, base)
    interior(inside, fz, rz, W, base + 0.1, rows, base + 0.95, cab=front)
    nose = fz + hood  # the front of the bonnet, or of the box
    if front:
        ws_y0 = base + H * (0.32 if decks == 1 else 0.28)
        parts.append(pane("Windscreen", (0, (ws_y0 + base + H * 0.9) / 2, fz + 0.02), (W - 0.25, base + H * 0.9 - ws_y0), "z+", glass))
        # The windscreen's frame, which the cab view sees from inside.
        for s in (-1, 1):
            parts.append(box("APillar", (s * (W / 2 - 0.08), (ws_y0 + base + H * 0.9) / 2, fz - 0.06), (0.14, base + H * 0.9 - ws_y0, 0.12), body_m))
        parts.append(box("Wiper", (-0.4, ws_y0 + 0.1, fz + 0.03), (0.8, 0.03, 0.02), trim))
        parts.append(box("RouteSign", (0, base + H * 0.93, fz + 0.01), (W - 0.7, 0.25, 0.03), mat("Sign", (1.0, 0.62, 0.08), 0.3)))
        parts.append(box("BumperFront", (0, base + 0.2, nose + 0.07), (W + 0.04, 0.34, 0.2), trim, 0.08))
        if not hood:
            parts.append(box("Grille", (0, base + 0.55, fz + 0.01), (W - 1.3, 0.3, 0.03), trim, 0.02))
        plates(parts, base + 0.22, front_z=nose + 0.1)
        mirrors(parts, fz, W, base + H * 0.7)
    if rear:
        parts.append(box("RearWindow", (0, base + H * 0.7, rz - 0.005), (W - 0.5, H * 0.3, 0.04), glass, 0.04))
        parts.append(box("BumperRear", (0, base + 0.2, rz - 0.07), (W + 0.04, 0.34, 0.2), trim, 0.08))
        plates(parts, base + 0.22, rear_z=rz - 0.1)
    return nose


def bus_materials(body, band, roof):
    return (mat("Paint", body, 0.35), mat("Band", band, 0.4), mat("Roof", roof, 0.4),
            mat("Trim", TRIM, 0.5), mat("Glass", GLASS, 0.05, 0.3))


def bus(file, L, W, H, base, body, band, roof, seats, r=0.5, w=0.35, decks=1, extra=None,
        front_z=None, door_zs=(), rows=8, hood=0.0):
    """A bus: one section with both ends, its lens nodes and wheels."""
    clear_scene()
    mats = bus_materials(body, band, roof)
    fz = L / 2 if front_z is None else front_z  # front face of the passenger box
    rz = -L / 2
    parts, inside = [], []
    nose = bus_section(parts, inside, mats, W, H, base, fz, rz, seats, r, decks, door_zs, rows, hood)
    if extra:
        extra(parts, mats[0], mats[3], mats[4])
    join("Body", parts, diced=True)
    join("Interior", inside)
    lights_nodes(W, base + 0.55, base + 0.85, front_z=nose, rear_z=rz - 0.08)
    wheels(seats, r, w)
    finish_vehicle(file)


def citybus():
    def extra(parts, body_m, trim, glass):
        parts.append(box("RoofUnit", (0, 0.35 + 2.9 + 0.3, -3.5), (1.8, 0.35, 2.5), mat("Unit", (0.85, 0.85, 0.85), 0.5), 0.1))
    bus("citybus.glb", 12.0, 2.55, 2.9, 0.35, (0.85, 0.15, 0.12), (1, 1, 1), (0.95, 0.95, 0.95),
        [(-1.27, 3.0), (1.27, 3.0), (-1.27, -3.0), (1.27, -3.0)], door_zs=(4.6, -0.4), extra=extra)


def schoolbus():
    yellow = (1.0, 0.72, 0.05)
    W, H, base = 2.5, 3.0, 0.4
    box_front, hood = 3.9, 1.6  # the passenger box from -5.5 to 3.9, the bonnet to 5.5
    def extra(parts, body_m, trim, glass):
        parts.append(box("Hood", (0, base + 0.6, box_front + hood / 2), (W - 0.3, 1.1, hood), body_m, 0.2, 3))
        parts.append(box("HoodGrille", (0, base + 0.6, box_front + hood + 0.01), (W - 0.7, 0.8, 0.04), mat("Grille", (0.2, 0.2, 0.2), 0.5), 0.03))
        parts.append(box("StopSign", (-W / 2 - 0.06, base + 1.6, box_front - 1.2), (0.04, 0.45, 0.45), mat("Stop", (0.9, 0.05, 0.05), 0.4), 0.05))
        parts.extend(side_bands("BlackStripe", (0, base + 1.2, -0.8), (W + 0.02, 0.1, 9.0), mat("Black", (0.04, 0.04, 0.04), 0.5)))
    bus("schoolbus.glb", 11.0, W, H, base, yellow, (0.05, 0.05, 0.05), (0.95, 0.8, 0.2),
        [(-1.27, 2.9), (1.27, 2.9), (-1.27, -2.9), (1.27, -2.9)],
        front_z=box_front, door_zs=(box_front - 0.9,), rows=6, extra=extra, hood=hood)


def coach():
    def extra(parts, body_m, trim, glass):
        for s in (-1, 1):
            parts.append(box("LuggageDoor", (s * (2.55 / 2 + 0.01), 0.4 + 0.8, 0), (0.04, 0.9, 6.5), mat("Luggage", (0.78, 0.78, 0.82), 0.3), 0.03))
        parts.extend(side_bands("Swoosh", (0, 0.4 + 3.5 * 0.55, -2.5), (2.55 + 0.03, 0.35, 5.0), mat("Swoosh", (0.95, 0.55, 0.1), 0.3)))
    bus("coach.glb", 12.5, 2.55, 3.5, 0.4, (0.95, 0.95, 0.97), (0.1, 0.25, 0.7), (0.1, 0.25, 0.7),
        [(-1.27, 3.3), (1.27, 3.3), (-1.27, -3.3), (1.27, -3.3)], r=0.52, door_zs=(5.3,), rows=10, extra=extra)


def doubledecker():
    def extra(parts, body_m, trim, glass):
        parts.extend(side_bands("DeckLine", (0, 0.35 + 4.3 * 0.6, 0), (2.55 + 0.03, 0.1, 11.2 - 0.3), mat("Deck", (0.95, 0.85, 0.3), 0.4)))
    bus("doubledecker.glb", 11.2, 2.55, 4.3, 0.35, (0.75, 0.05, 0.08), (0.95, 0.85, 0.3), (0.7, 0.05, 0.08),
        [(-1.27, 2.95), (1.27, 2.95), (-1.27, -2.95), (1.27, -2.95)], decks=2, door_zs=(4.2,), extra=extra)


def truck():
    clear_scene()
    L, W = 9.6, 2.5
    cabL, boxL = 2.4, L - 2.6
    cab_m = mat("Paint", (0.15, 0.35, 0.75), 0.35)
    trim = mat("Trim", TRIM, 0.5)
    glass = mat("Glass", GLASS, 0.05, 0.3)
    cargo = mat("Cargo", (0.92, 0.92, 0.9), 0.5)
    fz, rz = L / 2, -L / 2
    parts = [box("Cab", (0, 0.3 + 1.5, fz - cabL / 2), (W, 2.6, cabL), cab_m, 0.2, 3),
             box("CabRoof", (0, 0.3 + 2.95, fz - cabL / 2 - 0.2), (W - 0.3, 0.35, cabL - 0.5), cab_m, 0.15),
             pane("Windscreen", (0, 0.3 + 2.1, fz + 0.02), (W - 0.25, 1.0), "z+", glass),
             box("Grille", (0, 0.3 + 1.0, fz + 0.01), (W - 0.9, 0.7, 0.03), trim, 0.03),
             box("Cargo", (0, 0.3 + 1.95, rz + boxL / 2), (W + 0.05, 3.3, boxL), cargo, 0.06),
             box("CargoStripe", (0, 0.3 + 1.0, rz + boxL / 2), (W + 0.08, 0.3, boxL - 0.2), mat("Stripe", (0.9, 0.3, 0.1), 0.4)),
             box("Chassis", (0, 0.5, 0), (W - 0.6, 0.3, L - 0.3), trim),
             box("Tank", (-W / 2 + 0.25, 0.65, fz - cabL - 0.8), (0.4, 0.5, 1.2), mat("Tank", CHROME, 0.3, 0.8), 0.15),
             cylinder("Exhaust", (W / 2 - 0.15, 0.3 + 2.6, fz - cabL - 0.08), 0.07, 1.6, "y", mat("Tank", CHROME, 0.3, 0.8), 10)]
    for s in (-1, 1):
        parts.append(pane("SideWindow", (s * (W / 2 + 0.02), 0.3 + 2.1, fz - 0.8), (1.0, 0.8), "x+" if s > 0 else "x-", glass))
        parts.append(box("APillar", (s * (W / 2 - 0.08), 0.3 + 2.1, fz - 0.06), (0.14, 1.0, 0.12), cab_m))
        parts.append(box("CabDoor", (s * (W / 2 + 0.01), 0.3 + 1.3, fz - 0.9), (0.03, 1.2, 1.1), mat("Door", (0.13, 0.32, 0.7), 0.35), 0.02))
        # Rear doors' hinges on the cargo box.
        parts.append(box("Hinge", (s * (W / 2 - 0.1), 0.3 + 1.95, rz - 0.02), (0.08, 3.0, 0.04), trim))
    parts.append(box("BumperFront", (0, 0.55, fz + 0.07), (W + 0.04, 0.34, 0.2), trim, 0.08))
    parts.append(box("BumperRear", (0, 0.55, rz - 0.07), (W + 0.04, 0.3, 0.2), trim, 0.06))
    seats = [(-1.245, 2.5), (1.245, 2.5), (-1.245, -2.5), (1.245, -2.5)]
    arches(parts, seats, 0.53, W, 0.3)
    plates(parts, 0.6, fz + 0.1, rz - 0.1, rgb=(1.0, 0.85, 0.1))
    mirrors(parts, fz, W, 0.3 + 2.2)
    join("Body", parts, diced=True)
    join("Interior", [box("Dash", (0, 0.3 + 1.6, fz - 0.45), (W - 0.3, 0.3, 0.5), mat("Dash", DASH, 0.7), 0.05),
                      torus("SteeringWheel", (-W / 2 + 0.65, 0.3 + 1.85, fz - 0.8), 0.22, 0.025, "z", mat("Dash", DASH, 0.7))])
    lights_nodes(W, 0.85, 1.0, front_z=fz + 0.05, rear_z=rz - 0.08)
    wheels(seats, 0.53, 0.4)
    finish_vehicle("truck.glb")


def bellows(name, centre, radius, y0, y1, folds, material):
    """A drum of vertical folds round a vertical axis: the joint of an articulated bus. Round
    in plan about the hinge, it fills the gap between the sections alike at any bend."""
    bm = bmesh.new()
    n = folds * 2
    rings = []
    for y in (y0, y1):
        ring = []
        for k in range(n):
            a = 2 * math.pi * k / n
            rr = radius * (1.0 if k % 2 == 0 else 0.96)
            ring.append(bm.verts.new(P(centre[0] + rr * math.cos(a), y, centre[2] + rr * math.sin(a))))
        rings.append(ring)
    for k in range(n):
        a, b = rings[0][k], rings[0][(k + 1) % n]
        bm.faces.new((a, b, rings[1][(k + 1) % n], rings[1][k]))
    bm.faces.new(rings[1])
    bm.faces.new(list(reversed(rings[0])))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    return _object(name, bm, material)


def articulated():
    """An 18 m articulated bus in two nodes that the physics poses apart: "Body", the front
    section round the vehicle's origin (midway between its two axles), and "RearSection", the
    rear one round the road point under the hinge. Axles, hinge and boxes are the physics
    preset's. The sections' ends stand back from the hinge and a ribbed drum round the hinge
    axis fills the gap, so the joint reads the same straight and bent."""
    clear_scene()
    s = preset("ArticulatedBus")
    W, H, base = 2 * s["halfExtents"][0], 2 * s["halfExtents"][1], s["groundClearance"]
    r, w, hitch = s["wheelRadius"], s["wheelWidth"], s["hitch"]
    front_end = s["bodyOffset"] + s["halfExtents"][2]
    rear_end = -(hitch + s["kJointGap"] + s["rearLength"])
    x = s["track"] / 2 + TYRE_OUT
    front_seats = [(-x, s["wheelbase"] / 2), (x, s["wheelbase"] / 2), (-x, -s["wheelbase"] / 2), (x, -s["wheelbase"] / 2)]
    rear_seats = [(-x, -hitch - s["rearAxle"]), (x, -hitch - s["rearAxle"])]
    mats = bus_materials((0.1, 0.6, 0.3), (0.95, 0.95, 0.3), (0.9, 0.9, 0.9))
    trim = mats[3]

    front, front_inside = [], []
    bus_section(front, front_inside, mats, W, H, base, front_end, -hitch + 0.5, front_seats, r, door_zs=(4.35, -0.85),
                rows=7, rear=False)
    rubber = mat("Bellows", (0.09, 0.09, 0.1), 0.9)
    front.append(bellows("Bellows", (0, 0, -hitch), W / 2 - 0.04, base + 0.05, base + H - 0.05, 28, rubber))
    front.append(cylinder("Turntable", (0, base + 0.02, -hitch), 1.0, 0.12, "y", trim, 20))
    join("Body", front, diced=True)
    join("Interior", front_inside)
    lights_nodes(W, base + 0.55, base + 0.85, front_z=front_end)

    rear, rear_inside = [], []
    bus_section(rear, rear_inside, mats, W, H, base, -hitch - 0.6, rear_end, rear_seats, r, door_zs=(-hitch - 3.7,),
                rows=6, front=False)
    rear.append(box("RoofUnit", (0, base + H + 0.3, -hitch - 2.6), (1.8, 0.35, 2.5), mat("Unit", (0.85, 0.85, 0.85), 0.5), 0.1))
    rear.append(box("EngineGrille", (0, base + 0.75, rear_end - 0.01), (W - 0.9, 0.35, 0.03), trim, 0.02))
    hinge = (0, 0, -hitch)
    place_origin(join("RearSection", rear, diced=True), hinge)
    place_origin(join("RearInterior", rear_inside), hinge)
    lights_nodes(W, base + 0.55, base + 0.85, rear_z=rear_end - 0.08, origin=hinge)
    wheels(front_seats + rear_seats, r, w)
    finish_vehicle("articulatedbus.glb")


# --- props ------------------------------------------------------------------------------------

def single(file, name, parts, smooth=35):
    obj = join(name, parts, smooth)
    place_origin(obj, (0, 0, 0))
    export(file)


def prop_cone():
    clear_scene()
    orange = mat("Cone", (1.0, 0.42, 0.04), 0.5)
    white = mat("Reflect", (0.96, 0.96, 0.96), 0.3)
    parts = [box("Base", (0, 0.025, 0), (0.5, 0.05, 0.5), mat("Base", (0.08, 0.08, 0.08), 0.8), 0.03),
             cone("Body", (0, 0.42, 0), 0.2, 0.035, 0.74, orange, 20),
             cone("Band", (0, 0.45, 0), 0.128, 0.108, 0.12, white, 20),
             cone("Band2", (0, 0.27, 0), 0.163, 0.145, 0.08, white, 20)]
    # Bands sit just proud of the body.
    for p in parts[2:]:
        p.scale = (1.06, 1.06, 1.0)
    single("cone.glb", "Cone", parts, 60)


def prop_barrier():
    clear_scene()
    red, white = mat("Red", (0.85, 0.08, 0.06), 0.5), mat("White", (0.95, 0.95, 0.95), 0.4)
    metal = mat("Metal", (0.35, 0.36, 0.38), 0.4, 0.6)
    parts = []
    for k in range(6):  # red and white panels along the board
        parts.append(box("Panel", (-1.25 + k * 0.5, 0.8, 0), (0.5, 0.35, 0.1), red if k % 2 else white, 0.02))
    for s in (-1, 1):
        parts.append(box("Leg", (s * 1.3, 0.4, 0), (0.1, 0.8, 0.1), metal, 0.02))
        parts.append(box("Foot", (s * 1.3, 0.03, 0), (0.12, 0.06, 0.5), metal, 0.02))
    parts.append(cylinder("LampHousing", (1.3, 1.08, 0), 0.09, 0.12, "z", mat("Black", (0.08, 0.08, 0.08), 0.6), 12))
    parts.append(sphere("Lamp", (1.3, 1.08, 0.07), 0.08, mat("Amber", LENS_AMBER, 0.2), (1, 1, 0.5)))
    single("barrier.glb", "Barrier", parts)


def prop_kerb():
    clear_scene()
    parts = [box("Kerb", (0, 0.075, 0), (1.0, 0.15, 0.3), mat("Kerb", (0.72, 0.72, 0.7), 0.8), 0.03)]
    single("kerb.glb", "Kerb", parts)


def prop_lamp_post():
    clear_scene()
    metal = mat("Metal", (0.28, 0.3, 0.33), 0.4, 0.6)
    parts = [cylinder("Foot", (0, 0.2, 0), 0.18, 0.4, "y", metal, 12),
             cylinder("Pole", (0, 3.2, 0), 0.08, 6.0, "y", metal, 12),
             box("Arm", (0, 6.1, 0.55), (0.1, 0.1, 1.2), metal, 0.03),
             box("Head", (0, 6.05, 1.1), (0.35, 0.16, 0.6), metal, 0.05),
             box("Bulb", (0, 5.96, 1.1), (0.28, 0.03, 0.5), mat("Bulb", (1.0, 0.93, 0.7), 0.1))]
    single("lamp_post.glb", "LampPost", parts, 50)


def prop_tree():
    clear_scene()
    bark = mat("Trunk", (0.42, 0.3, 0.18), 0.9)
    leaf = mat("Leaves", (0.2, 0.48, 0.16), 0.8)
    leaf2 = mat("Leaves2", (0.26, 0.55, 0.2), 0.8)
    parts = [cone("Trunk", (0, 1.9, 0), 0.3, 0.18, 3.8, bark, 10)]
    for (x, y, z, r, m) in [(0, 5.3, 0, 2.1, leaf), (1.1, 4.6, 0.5, 1.4, leaf2), (-0.9, 4.8, -0.6, 1.5, leaf2),
                            (0.2, 6.4, -0.3, 1.3, leaf), (-0.4, 4.4, 1.0, 1.2, leaf)]:
        s = sphere("Crown", (x, y, z), r, m, rings=6, segments=10)
        parts.append(s)
    single("tree.glb", "Tree", parts, 70)


def prop_pine():
    clear_scene()
    bark = mat("Trunk", (0.35, 0.24, 0.15), 0.9)
    needles = mat("Needles", (0.1, 0.32, 0.18), 0.9)
    # The upper part of each tier is a material of its own, where snow lies in a snowy scene
    # (scenes recolour it by name); elsewhere it is the sunlit green of new growth.
    tips = mat("NeedleTips", (0.13, 0.38, 0.2), 0.9)
    parts = [cylinder("Trunk", (0, 1.0, 0), 0.2, 2.0, "y", bark, 8)]
    for k, (y, r) in enumerate([(2.2, 2.0), (3.6, 1.6), (4.9, 1.2), (6.0, 0.8)]):
        low, split = 0.8, r + (0.05 - r) * 0.4  # the skirt's height, its radius at the top
        parts.append(cone(f"Tier{k}", (0, y - 1 + low / 2, 0), r, split, low, needles, 12))
        parts.append(cone(f"Tip{k}", (0, y - 1 + low + (2 - low) / 2, 0), split, 0.05, 2 - low, tips, 12,
                          caps=False))  # its ends are hidden: inside the skirt, and a point
    single("pine.glb", "Pine", parts, 20)


def prop_building(file, name, wall_rgb, floors, w, d, roof_rgb):
    clear_scene()
    wall = mat("Wall", wall_rgb, 0.8)
    glass = mat("Glass", WINDOW, 0.05, 0.3)
    frame = mat("Frame", (0.9, 0.9, 0.88), 0.5)
    h = floors * 3.0
    parts = [box("Walls", (0, h / 2, 0), (w, h, d), wall, 0.05),
             box("Roof", (0, h + 0.15, 0), (w + 0.3, 0.3, d + 0.3), mat("Roof", roof_rgb, 0.7), 0.05),
             box("Plinth", (0, 0.3, 0), (w + 0.1, 0.6, d + 0.1), mat("Plinth", (0.4, 0.4, 0.4), 0.8))]
    cols_x, cols_z = max(2, int(w / 2.5)), max(2, int(d / 2.5))
    for f in range(floors):
        y = f * 3.0 + 1.7
        for side in (-1, 1):
            for k in range(cols_x):
                x = -w / 2 + (k + 0.5) * w / cols_x
                if f == 0 and side == 1 and k == cols_x // 2:
                    parts.append(box("Door", (x, 1.2, side * (d / 2 + 0.02)), (1.2, 2.2, 0.06), mat("DoorWood", (0.35, 0.2, 0.1), 0.6)))
                    continue
                parts.append(box("Sill", (x, y - 0.65, side * (d / 2 + 0.05)), (1.3, 0.1, 0.12), frame))
                parts.append(box("Window", (x, y, side * (d / 2 + 0.02)), (1.1, 1.3, 0.05), glass))
            for k in range(cols_z):
                z = -d / 2 + (k + 0.5) * d / cols_z
                parts.append(box("Sill", (side * (w / 2 + 0.05), y - 0.65, z), (0.12, 0.1, 1.3), frame))
                parts.append(box("Window", (side * (w / 2 + 0.02), y, z), (0.05, 1.3, 1.1), glass))
    single(file, name, parts)


def prop_parked_car():
    clear_scene()
    paint = mat("Paint", (1, 1, 1), 0.3)  # white: the scene's material colour tints the car
    glass = mat("Glass", WINDOW, 0.05, 0.3)
    trim = mat("Trim", TRIM, 0.5)
    parts = [box("Lower", (0, 0.62, 0), (1.86, 0.62, 4.3), paint, 0.22, 3),
             box("Cabin", (0, 1.18, -0.25), (1.62, 0.55, 2.3), glass, 0.25, 3),
             box("RoofTop", (0, 1.46, -0.3), (1.5, 0.06, 1.9), paint, 0.03),
             box("BumperF", (0, 0.45, 2.18), (1.88, 0.22, 0.12), trim, 0.05),
             box("BumperR", (0, 0.45, -2.18), (1.88, 0.22, 0.12), trim, 0.05)]
    for s in (-1, 1):
        parts.append(box("Head", (s * 0.62, 0.72, 2.16), (0.36, 0.14, 0.05), mat("LensHead", LENS_HEAD, 0.1), 0.03))
        parts.append(box("Tail", (s * 0.66, 0.78, -2.16), (0.3, 0.14, 0.05), mat("LensTail", LENS_TAIL, 0.2), 0.03))
        for z in (1.35, -1.35):
            parts.append(cylinder("Tyre", (s * 0.8, 0.33, z), 0.33, 0.24, "x", mat("Tyre", RUBBER, 0.9), 16, bevel=0.04))
            parts.append(cylinder("Rim", (s * 0.93, 0.33, z), 0.2, 0.02, "x", mat("Rim", CHROME, 0.3, 0.8), 12))
    plates(parts, 0.45, 2.24, -2.24)
    single("parked_car.glb", "ParkedCar", parts)


def prop_finish_marking():
    """The finish bay's painted outline and the word-like chevrons inside it: 1 x 1 m, flat;
    the finish zone scales it to its own size."""
    clear_scene()
    paint = mat("Paint", (1, 1, 1), 0.6)
    t = 0.06
    parts = [box("EdgeL", (-0.5 + t / 2, 0.005, 0), (t, 0.01, 1), paint),
             box("EdgeR", (0.5 - t / 2, 0.005, 0), (t, 0.01, 1), paint),
             box("EdgeF", (0, 0.005, 0.5 - t / 2), (1, 0.01, t), paint),
             box("EdgeB", (0, 0.005, -0.5 + t / 2), (1, 0.01, t), paint)]
    for k in range(3):  # chevrons pointing into the bay
        z = -0.25 + k * 0.2
        for s in (-1, 1):
            o = box("Chevron", (s * 0.12, 0.006, z), (0.3, 0.01, 0.05), paint)
            o.rotation_euler = (0, 0, s * math.radians(35))
            parts.append(o)
    single("finish_marking.glb", "FinishMarking", parts)


def prop_rock():
    clear_scene()
    rock = mat("Rock", (0.75, 0.72, 0.68), 0.9)
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=2, radius=1.0)
    import random
    rnd = random.Random(7)
    for v in bm.verts:
        v.co *= 0.8 + rnd.random() * 0.35
        v.co.z = max(v.co.z, -0.2) * 0.75
    o = _object("Rock", bm, rock)
    single("rock.glb", "Rock", [o], 25)


MODELS = {
    "citybus": citybus, "schoolbus": schoolbus, "coach": coach, "doubledecker": doubledecker,
    "truck": truck, "articulatedbus": articulated,
    "cone": prop_cone, "barrier": prop_barrier, "kerb": prop_kerb, "lamp_post": prop_lamp_post,
    "tree": prop_tree, "pine": prop_pine, "parked_car": prop_parked_car,
    "finish_marking": prop_finish_marking, "rock": prop_rock,
    "building": lambda: prop_building("building.glb", "Building", (0.8, 0.74, 0.64), 3, 8, 8, (0.4, 0.25, 0.18)),
    "house": lambda: prop_building("house.glb", "House", (0.85, 0.8, 0.7), 2, 10, 7, (0.55, 0.22, 0.15)),
}

wanted = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else list(MODELS)
for name in wanted:
    MODELS[name]()

#!/usr/bin/env python3
"""Writes the demo's run-time data: the configuration, the glTF scenes and the skybox faces.

    scripts/generate-demo-data.py [output-folder]     (default: the repository's resources/)

Files, relative to the output folder (paths inside them are relative to the repository root,
where the demo runs):
    config.json                       window 1024 x 768, windowed, and the scene list
    scenes/plaza.gltf, plaza.bin      the main scene: reflective floor, crates, a pillar, a
                                      pedestal with a glowing orb, a lamp post, a point light,
                                      a spot light, a "LIGHT::" node, two "INSTANCE::" barrels
                                      and the three "CAMERA::n" flights
    scenes/props/barrel.gltf, .bin    the prop the two "INSTANCE::" nodes name
    textures/skybox/clouds1_*.bmp     the six cube-map faces, 128 x 128, 24-bit

The output is the same bytes on every run: Python's standard library only, no time stamps,
values rounded before they are written (so that the last bit of a sine never reaches a file),
and the sky made of arithmetic alone. CI runs this script into a temporary folder and compares
every file with the committed one; after changing the script, run it and commit what it writes.

Coordinates are metres, right-handed, +Y up; a camera and a spot light look along their -Z.
The demo adds the sun (direction (1, -2, -1)) itself, so no scene holds a directional light.
"""

import json
import math
import re
import struct
import sys
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent

SCENE_PATH = "resources/scenes/plaza.gltf"
BARREL_PATH = "resources/scenes/props/barrel.gltf"
SKYBOX_SIZE = 128

# glTF numbers.
FLOAT = 5126
UNSIGNED_INT = 5125
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963
TRIANGLES = 4

# The camera flights share one timeline (every animation starts at 0 s); flight n is shown from
# the end of flight n - 1 to its own end, so its keys start there.
FLIGHT_KEY_STEP = 0.5
ASPECT_RATIO = 1024.0 / 768.0


def rounded(value, places=6):
    """value rounded for writing; -0.0 becomes 0.0."""
    result = round(value, places)
    return 0.0 if result == 0.0 else result


# Vectors and quaternions are tuples; quaternions are (x, y, z, w) like glTF's.

def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(dot(a, a))
    return scale(a, 1.0 / length)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def axis_angle(axis, degrees):
    half = math.radians(degrees) / 2.0
    s = math.sin(half)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half))


def yaw(degrees):
    return axis_angle((0.0, 1.0, 0.0), degrees)


def quaternion_from_axes(x, y, z):
    """The rotation whose matrix has the columns x, y, z (an orthonormal right-handed basis)."""
    m00, m11, m22 = x[0], y[1], z[2]
    trace = m00 + m11 + m22
    if trace > 0.0:
        s = math.sqrt(trace + 1.0) * 2.0
        q = ((y[2] - z[1]) / s, (z[0] - x[2]) / s, (x[1] - y[0]) / s, 0.25 * s)
    elif m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2.0
        q = (0.25 * s, (y[0] + x[1]) / s, (z[0] + x[2]) / s, (y[2] - z[1]) / s)
    elif m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2.0
        q = ((y[0] + x[1]) / s, 0.25 * s, (z[1] + y[2]) / s, (z[0] - x[2]) / s)
    else:
        s = math.sqrt(1.0 + m22 - m00 - m11) * 2.0
        q = ((z[0] + x[2]) / s, (z[1] + y[2]) / s, 0.25 * s, (x[1] - y[0]) / s)
    return normalize(q)


def look_rotation(position, target):
    """The rotation that makes -Z point from position at target, +Y staying up (no roll)."""
    back = normalize(sub(position, target))
    right = normalize(cross((0.0, 1.0, 0.0), back))
    up = cross(back, right)
    return quaternion_from_axes(right, up, back)


class Geometry:
    """An indexed triangle list with normals and texture coordinates."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []

    def vertex(self, position, normal, uv):
        self.positions.append(tuple(rounded(c) for c in position))
        self.normals.append(tuple(rounded(c) for c in normalize(normal)))
        self.uvs.append(tuple(rounded(c) for c in uv))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Adds a, b, c counter-clockwise seen from the side the vertex normals face (the front
        face glTF and the renderer's back-face culling expect); drops degenerate ones."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        face = cross(sub(pb, pa), sub(pc, pa))
        if dot(face, face) < 1e-16:
            return
        if dot(face, add(add(self.normals[a], self.normals[b]), self.normals[c])) < 0.0:
            b, c = c, b
        self.indices.extend((a, b, c))

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)


def box(size=(1.0, 1.0, 1.0)):
    """A box centred on the origin, one flat-shaded quad per side."""
    geometry = Geometry()
    half = scale(size, 0.5)
    for axis in range(3):
        for sign in (1.0, -1.0):
            normal = [0.0, 0.0, 0.0]
            normal[axis] = sign
            u_axis, v_axis = [a for a in range(3) if a != axis]
            corners = []
            for u, v in ((-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)):
                point = [0.0, 0.0, 0.0]
                point[axis] = sign * half[axis]
                point[u_axis] = u * half[u_axis]
                point[v_axis] = v * half[v_axis]
                corners.append(geometry.vertex(point, normal, ((u + 1.0) / 2.0, (v + 1.0) / 2.0)))
            geometry.quad(*corners)
    return geometry


def floor_plane(size, repeat):
    """A square in the y = 0 plane facing up."""
    geometry = Geometry()
    half = size / 2.0
    corners = [geometry.vertex((x * half, 0.0, z * half), (0.0, 1.0, 0.0),
                               ((x + 1.0) / 2.0 * repeat, (z + 1.0) / 2.0 * repeat))
               for x, z in ((-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0))]
    geometry.quad(*corners)
    return geometry


def lathe(geometry, profile, segments):
    """A surface of revolution about +Y: profile lists (radius, y, profile normal (radial, y))
    from bottom to top; texture v follows the profile, u goes once around."""
    rings = []
    for i, (radius, y, normal) in enumerate(profile):
        ring = []
        for j in range(segments + 1):
            angle = 2.0 * math.pi * (j % segments) / segments
            c, s = rounded(math.cos(angle), 9), rounded(math.sin(angle), 9)
            ring.append(geometry.vertex((radius * c, y, radius * s), (normal[0] * c, normal[1], normal[0] * s),
                                        (j / segments, i / (len(profile) - 1))))
        rings.append(ring)
    for lower, upper in zip(rings, rings[1:]):
        for j in range(segments):
            geometry.quad(lower[j], lower[j + 1], upper[j + 1], upper[j])


def smooth_profile(points):
    """(radius, y) points with the normals of the smooth curve through them."""
    profile = []
    for i, (radius, y) in enumerate(points):
        before = points[max(i - 1, 0)]
        after = points[min(i + 1, len(points) - 1)]
        tangent = (after[0] - before[0], after[1] - before[1])
        profile.append((radius, y, normalize((tangent[1], -tangent[0]))))
    return profile


def disc(geometry, radius, y, facing_up, segments):
    normal = (0.0, 1.0 if facing_up else -1.0, 0.0)
    centre = geometry.vertex((0.0, y, 0.0), normal, (0.5, 0.5))
    rim = []
    for j in range(segments):
        angle = 2.0 * math.pi * j / segments
        c, s = rounded(math.cos(angle), 9), rounded(math.sin(angle), 9)
        rim.append(geometry.vertex((radius * c, y, radius * s), normal, (0.5 + 0.5 * c, 0.5 + 0.5 * s)))
    for j in range(segments):
        geometry.triangle(centre, rim[j], rim[(j + 1) % segments])


def sphere(radius, segments, rings):
    geometry = Geometry()
    profile = []
    for i in range(rings + 1):
        polar = math.pi * i / rings
        s, c = rounded(math.sin(polar), 9), rounded(math.cos(polar), 9)
        profile.append((radius * s, -radius * c, (s, -c)))
    lathe(geometry, profile, segments)
    return geometry


BARREL_HEIGHT = 1.1
BARREL_END_RADIUS = 0.4
BARREL_BULGE = 0.06
BARREL_SEGMENTS = 32


def barrel_radius(y):
    middle = BARREL_HEIGHT / 2.0
    offset = (y - middle) / middle
    return BARREL_END_RADIUS + BARREL_BULGE * (1.0 - offset * offset)


def barrel_staves():
    """The wooden body, standing on y = 0, with its two ends."""
    geometry = Geometry()
    steps = 12
    points = [(barrel_radius(BARREL_HEIGHT * i / steps), BARREL_HEIGHT * i / steps) for i in range(steps + 1)]
    lathe(geometry, smooth_profile(points), BARREL_SEGMENTS)
    disc(geometry, BARREL_END_RADIUS, 0.0, False, BARREL_SEGMENTS)
    disc(geometry, BARREL_END_RADIUS, BARREL_HEIGHT, True, BARREL_SEGMENTS)
    return geometry


def barrel_hoops():
    """Three iron bands just outside the staves."""
    geometry = Geometry()
    for bottom, top in ((0.1, 0.18), (0.51, 0.59), (0.92, 1.0)):
        profile = []
        for y in (bottom, top):
            profile.append((barrel_radius(y) + 0.012, y, (1.0, 0.0)))
        lathe(geometry, profile, BARREL_SEGMENTS)
    return geometry


class GLTFFile:
    """One text glTF file and its one binary buffer."""

    def __init__(self, buffer_name, scene_name):
        self.buffer_name = buffer_name
        self.binary = bytearray()
        self.document = {
            "asset": {"version": "2.0", "generator": "ZORVA Engine scripts/generate-demo-data.py"},
            "scene": 0,
            "scenes": [{"name": scene_name, "nodes": []}],
            "nodes": [],
            "meshes": [],
            "materials": [],
            "accessors": [],
            "bufferViews": [],
            "buffers": [],
        }

    def append(self, section, value):
        self.document.setdefault(section, []).append(value)
        return len(self.document[section]) - 1

    def accessor(self, values, kind, target=None, bounds=False):
        """values: floats, or tuples of floats for VEC2/3/4, or ints for "indices"."""
        if kind == "indices":
            data = struct.pack("<%dI" % len(values), *values)
            component, accessor_type, flat = UNSIGNED_INT, "SCALAR", list(values)
        else:
            flat = [float(c) for value in values for c in (value if isinstance(value, tuple) else (value,))]
            data = struct.pack("<%df" % len(flat), *flat)
            component, accessor_type = FLOAT, kind
        view = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target is not None:
            view["target"] = target
        self.binary.extend(data)
        accessor = {"bufferView": self.append("bufferViews", view), "componentType": component,
                    "count": len(values), "type": accessor_type}
        if bounds:
            width = len(flat) // len(values)
            accessor["min"] = [min(flat[i::width]) for i in range(width)]
            accessor["max"] = [max(flat[i::width]) for i in range(width)]
        return self.append("accessors", accessor)

    def material(self, name, base_colour, metallic, roughness, emissive=None, reflection=None):
        material = {
            "name": name,
            "pbrMetallicRoughness": {"baseColorFactor": list(base_colour) + [1.0],
                                     "metallicFactor": metallic, "roughnessFactor": roughness},
        }
        if emissive is not None:
            material["emissiveFactor"] = list(emissive)
        if reflection is not None:
            # The renderer's screen-space reflection value of the surface (1 = full).
            material["extras"] = {"prop": reflection}
        return self.append("materials", material)

    def mesh(self, name, primitives):
        """primitives: (Geometry, material index) pairs."""
        entries = []
        for geometry, material in primitives:
            attributes = {
                "POSITION": self.accessor(geometry.positions, "VEC3", ARRAY_BUFFER, bounds=True),
                "NORMAL": self.accessor(geometry.normals, "VEC3", ARRAY_BUFFER),
                "TEXCOORD_0": self.accessor(geometry.uvs, "VEC2", ARRAY_BUFFER),
            }
            entries.append({"attributes": attributes, "indices": self.accessor(geometry.indices, "indices",
                                                                                ELEMENT_ARRAY_BUFFER),
                            "material": material, "mode": TRIANGLES})
        return self.append("meshes", {"name": name, "primitives": entries})

    def node(self, name, translation=(0.0, 0.0, 0.0), rotation=(0.0, 0.0, 0.0, 1.0), scale_=(1.0, 1.0, 1.0),
             parent=None, **members):
        # Every node states translation, rotation and scale, so a reader sees the pose without a
        # matrix decomposition.
        node = {"name": name, "translation": [rounded(c) for c in translation],
                "rotation": [rounded(c) for c in rotation], "scale": [rounded(c) for c in scale_]}
        node.update(members)
        index = self.append("nodes", node)
        if parent is None:
            self.document["scenes"][0]["nodes"].append(index)
        else:
            self.document["nodes"][parent].setdefault("children", []).append(index)
        return index

    def camera(self, name, yfov):
        return self.append("cameras", {"name": name, "type": "perspective",
                                       "perspective": {"aspectRatio": ASPECT_RATIO, "yfov": yfov,
                                                       "znear": 0.1, "zfar": 200.0}})

    def light(self, definition):
        extensions = self.document.setdefault("extensions", {})
        lights = extensions.setdefault("KHR_lights_punctual", {"lights": []})["lights"]
        lights.append(definition)
        used = self.document.setdefault("extensionsUsed", [])
        if "KHR_lights_punctual" not in used:
            used.append("KHR_lights_punctual")
        return len(lights) - 1

    def animation(self, name, channels):
        """channels: (node, path, times, values, interpolation) tuples."""
        samplers = []
        targets = []
        for node, path, times, values, interpolation in channels:
            kind = "VEC4" if path == "rotation" else "VEC3"
            samplers.append({"input": self.accessor([rounded(t) for t in times], "SCALAR", bounds=True),
                             "output": self.accessor([tuple(rounded(c) for c in v) for v in values], kind),
                             "interpolation": interpolation})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        return self.append("animations", {"name": name, "channels": targets, "samplers": samplers})

    def files(self):
        """(file name, bytes) of the .gltf (text, keys in a fixed order) and its .bin."""
        self.document["buffers"] = [{"uri": self.buffer_name, "byteLength": len(self.binary)}]
        return json_text(self.document), bytes(self.binary)


def json_text(document):
    """Indented JSON with every list of numbers on one line."""
    text = json.dumps(document, indent=2, ensure_ascii=True)
    text = re.sub(r"\[\s+([-+0-9.eE,\s]+?)\s+\]",
                  lambda match: "[" + ", ".join(part.strip() for part in match.group(1).split(",")) + "]", text)
    return (text + "\n").encode("ascii")


def catmull_rom(points, times, t):
    """The uniform Catmull-Rom curve through points (reached at times) at time t, the ends held."""
    if t <= times[0]:
        return points[0]
    if t >= times[-1]:
        return points[-1]
    i = max(k for k in range(len(times) - 1) if times[k] <= t)
    u = (t - times[i]) / (times[i + 1] - times[i])
    p0, p1, p2, p3 = (points[max(i - 1, 0)], points[i], points[i + 1], points[min(i + 2, len(points) - 1)])
    m1 = scale(sub(p2, p0), 0.5)
    m2 = scale(sub(p3, p1), 0.5)
    u2, u3 = u * u, u * u * u
    return add(add(scale(p1, 2 * u3 - 3 * u2 + 1), scale(m1, u3 - 2 * u2 + u)),
               add(scale(p2, -2 * u3 + 3 * u2), scale(m2, u3 - u2)))


def key_times(start, end):
    count = int(round((end - start) / FLIGHT_KEY_STEP))
    return [start + (end - start) * k / count for k in range(count + 1)]


def continuous(rotations):
    """The same rotations with signs chosen so that neighbours lie on the shorter arc."""
    result = [rotations[0]]
    for q in rotations[1:]:
        result.append(q if dot(q, result[-1]) >= 0.0 else scale(q, -1.0))
    return result


def flight(waypoints):
    """Keys of a camera flying through waypoints (time, position, target) while looking at the
    target, which moves along its own curve: (times, positions, rotations)."""
    times = key_times(waypoints[0][0], waypoints[-1][0])
    at = [w[0] for w in waypoints]
    positions = [catmull_rom([w[1] for w in waypoints], at, t) for t in times]
    targets = [catmull_rom([w[2] for w in waypoints], at, t) for t in times]
    return times, positions, continuous([look_rotation(p, q) for p, q in zip(positions, targets)])


ORBIT_CENTRE = (0.0, 1.0, -0.5)
ORBIT_PITCH = 20.0


def orbit(start, end, from_degrees, to_degrees, from_radius, to_radius, from_height, to_height):
    """Keys of a dolly circling ORBIT_CENTRE, turned (about +Y only) to face it."""
    times = key_times(start, end)
    positions = []
    rotations = []
    for t in times:
        s = smoothstep(start, end, t)
        angle = math.radians(from_degrees + (to_degrees - from_degrees) * s)
        radius = from_radius + (to_radius - from_radius) * s
        height = from_height + (to_height - from_height) * s
        position = (ORBIT_CENTRE[0] + radius * math.sin(angle), height, ORBIT_CENTRE[2] + radius * math.cos(angle))
        positions.append(position)
        rotations.append(look_rotation(position, (ORBIT_CENTRE[0], height, ORBIT_CENTRE[2])))
    return times, positions, continuous(rotations)


def build_barrel():
    barrel = GLTFFile("barrel.bin", "Barrel")
    wood = barrel.material("BarrelWood", (0.45, 0.27, 0.13), 0.0, 0.7)
    iron = barrel.material("BarrelIron", (0.3, 0.3, 0.32), 1.0, 0.45)
    mesh = barrel.mesh("BarrelMesh", [(barrel_staves(), wood), (barrel_hoops(), iron)])
    barrel.node("Barrel", mesh=mesh)
    return barrel


def add_flight(scene, name, animated_node, keys):
    times, positions, rotations = keys
    scene.document["nodes"][animated_node]["translation"] = [rounded(c) for c in positions[0]]
    scene.document["nodes"][animated_node]["rotation"] = [rounded(c) for c in rotations[0]]
    scene.animation(name, [(animated_node, "translation", times, positions, "LINEAR"),
                           (animated_node, "rotation", times, rotations, "LINEAR")])


def build_plaza():
    scene = GLTFFile("plaza.bin", "Plaza")

    floor = scene.material("ReflectiveFloor", (0.32, 0.34, 0.37), 0.0, 0.2, reflection=1)
    wood = scene.material("CrateWood", (0.56, 0.37, 0.2), 0.0, 0.75)
    stone = scene.material("Stone", (0.62, 0.6, 0.56), 0.0, 0.9)
    metal = scene.material("LampMetal", (0.55, 0.56, 0.58), 1.0, 0.35)
    glow = scene.material("GlowingOrb", (1.0, 0.72, 0.42), 0.0, 0.4, emissive=(1.0, 0.6, 0.25))

    floor_mesh = scene.mesh("FloorMesh", [(floor_plane(40.0, 10.0), floor)])
    # Unit cubes, placed and sized by their nodes; equal boxes of one material share one mesh.
    wood_box = scene.mesh("WoodBox", [(box(), wood)])
    stone_box = scene.mesh("StoneBox", [(box(), stone)])
    metal_box = scene.mesh("MetalBox", [(box(), metal)])
    orb_mesh = scene.mesh("OrbSphere", [(sphere(0.5, 32, 16), glow)])

    # The cameras first: the first camera of the file is the one shown once the film has ended.
    approach = scene.node("CAMERA::1", camera=scene.camera("Approach", 0.75))
    low_pass = scene.node("CAMERA::2", camera=scene.camera("LowPass", 0.9))
    dolly = scene.node("CAMERA::3")
    scene.node("CAMERA::3", rotation=axis_angle((1.0, 0.0, 0.0), -ORBIT_PITCH), parent=dolly,
               camera=scene.camera("Orbit", 0.75))

    # Everything stands on the ground (y = 0), within ten metres of the pedestal.
    scene.node("Floor", mesh=floor_mesh)
    scene.node("Crate.Large", (-4.0, 1.0, -3.0), yaw(15.0), (2.0, 2.0, 2.0), mesh=wood_box)
    scene.node("Crate.Stacked", (-4.1, 2.6, -2.9), yaw(-20.0), (1.2, 1.2, 1.2), mesh=wood_box)
    scene.node("Crate.Small", (-2.2, 0.4, -1.6), yaw(40.0), (0.8, 0.8, 0.8), mesh=wood_box)
    scene.node("Pillar", (4.5, 2.5, -4.5), yaw(10.0), (1.0, 5.0, 1.0), mesh=stone_box)
    scene.node("Pedestal", (0.0, 0.5, 0.0), scale_=(1.2, 1.0, 1.2), mesh=stone_box)
    orb = scene.node("Orb", (0.0, 1.6, 0.0), mesh=orb_mesh)
    scene.node("Orb.Light", parent=orb, extensions={"KHR_lights_punctual": {"light": scene.light(
        {"name": "OrbGlow", "type": "point", "color": [1.0, 0.62, 0.3], "intensity": 14.0})}})
    scene.node("Lamp.Post", (2.5, 1.65, 2.5), scale_=(0.14, 3.3, 0.14), mesh=metal_box)
    scene.node("Lamp.Head", (2.5, 3.4, 2.5), scale_=(0.5, 0.2, 0.5), mesh=metal_box)
    spot_position = (2.5, 3.25, 2.5)
    scene.node("Lamp.Spot", spot_position, look_rotation(spot_position, (0.3, 0.0, 0.3)),
               extensions={"KHR_lights_punctual": {"light": scene.light(
                   {"name": "LampCone", "type": "spot", "color": [0.85, 0.9, 1.0], "intensity": 140.0,
                    "spot": {"innerConeAngle": 0.3, "outerConeAngle": 0.45}})}})
    # The demo puts a point light of its own on this node.
    scene.node("LIGHT::CrateCorner", (-2.8, 1.2, -1.0))
    for name, translation, turn in (("INSTANCE::Barrel.1", (2.2, 0.0, -2.2), 0.0),
                                    ("INSTANCE::Barrel.2", (3.2, 0.0, -1.4), 35.0)):
        scene.node(name, translation, yaw(turn), extras={"path": BARREL_PATH})

    # The orb floats up and down (looping); the cameras fly one after another.
    scene.animation("OrbFloat", [(orb, "translation", [0.0, 2.0, 4.0],
                                  [(0.0, 0.0, 0.0), (0.0, 1.6, 0.0), (0.0, 0.0, 0.0),
                                   (0.0, 0.0, 0.0), (0.0, 1.85, 0.0), (0.0, 0.0, 0.0),
                                   (0.0, 0.0, 0.0), (0.0, 1.6, 0.0), (0.0, 0.0, 0.0)], "CUBICSPLINE")])
    add_flight(scene, "ApproachFlight", approach, flight([
        (0.0, (-2.0, 4.0, 12.5), (0.0, 1.2, 0.0)),
        (5.0, (-6.5, 3.0, 8.0), (-2.0, 1.2, -1.5)),
        (10.0, (-7.5, 2.2, 2.5), (-3.5, 1.4, -2.5))]))
    add_flight(scene, "LowPassFlight", low_pass, flight([
        (10.0, (-5.0, 0.9, 6.0), (-3.0, 1.0, -2.0)),
        (15.0, (0.5, 0.7, 5.5), (0.0, 1.5, 0.0)),
        (20.0, (6.0, 1.2, 3.5), (2.5, 0.8, -1.8))]))
    add_flight(scene, "OrbitFlight", dolly, orbit(20.0, 32.0, 160.0, -20.0, 10.0, 8.5, 5.5, 3.5))
    return scene


# The sky: a blue dome, paler towards the horizon, with clouds, the sun where the demo's sun
# stands, and darker ground below. Only arithmetic and square roots, which are exact in every
# Python, so the faces come out the same everywhere.

SUN = normalize((-1.0, 2.0, 1.0))
ZENITH = (0.22, 0.42, 0.82)
HORIZON = (0.78, 0.85, 0.92)
NEAR_GROUND = (0.42, 0.4, 0.35)
FAR_GROUND = (0.17, 0.16, 0.14)


def lattice(ix, iy):
    """A value in [0, 1) for an integer lattice point."""
    h = (ix * 374761393 + iy * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) / 4294967296.0


def value_noise(x, y):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3.0 - 2.0 * fx), fy * fy * (3.0 - 2.0 * fy)
    top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx
    bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx
    return top + (bottom - top) * sy


def fractal_noise(x, y, octaves=4):
    total, amplitude, weight = 0.0, 0.5, 0.0
    for _ in range(octaves):
        total += amplitude * value_noise(x, y)
        weight += amplitude
        x, y, amplitude = x * 2.0 + 17.0, y * 2.0 + 31.0, amplitude * 0.5
    return total / weight


def sky_colour(direction):
    d = normalize(direction)
    elevation = d[1]
    if elevation >= 0.0:
        t = 1.0 - (1.0 - elevation) * (1.0 - elevation)
        colour = lerp(HORIZON, ZENITH, t)
        if elevation > 0.02:
            # Clouds on a flat layer above the viewer, thinning out towards the horizon.
            u = d[0] / (elevation + 0.12) * 1.4
            v = d[2] / (elevation + 0.12) * 1.4
            cover = smoothstep(0.44, 0.7, fractal_noise(u + 5.0, v + 9.0)) * smoothstep(0.02, 0.3, elevation)
            shade = 0.86 + 0.14 * fractal_noise(u * 2.0 + 3.0, v * 2.0 + 7.0, 2)
            colour = lerp(colour, (0.97 * shade, 0.97 * shade, 0.98 * shade), 0.92 * cover)
        glow = max(dot(d, SUN), 0.0)
        for _ in range(6):
            glow *= glow  # the 64th power, without pow()
        colour = lerp(colour, (1.0, 0.97, 0.88), glow)
    else:
        t = smoothstep(0.0, 0.6, -elevation)
        colour = lerp(NEAR_GROUND, FAR_GROUND, t)
        u = d[0] / (-elevation + 0.12) * 3.0
        v = d[2] / (-elevation + 0.12) * 3.0
        colour = scale(colour, 0.88 + 0.24 * fractal_noise(u, v, 3))
        # A soft edge instead of a hard line at the horizon.
        colour = lerp(HORIZON, colour, smoothstep(0.0, 0.03, -elevation))
    return colour


# The faces in cube-map order +X, -X, +Y, -Y, +Z, -Z with the direction of the texel at (s, t),
# s and t in -1..1, s to the right and t down the image (OpenGL's cube-map face table; the
# decoder hands the top row over first).
FACES = (
    ("clouds1_east.bmp", lambda s, t: (1.0, -t, -s)),
    ("clouds1_west.bmp", lambda s, t: (-1.0, -t, s)),
    ("clouds1_up.bmp", lambda s, t: (s, 1.0, t)),
    ("clouds1_down.bmp", lambda s, t: (s, -1.0, -t)),
    ("clouds1_north.bmp", lambda s, t: (s, -t, 1.0)),
    ("clouds1_south.bmp", lambda s, t: (-s, -t, -1.0)),
)


def to_byte(value):
    return min(max(int(value * 255.0 + 0.5), 0), 255)


def bmp(size, direction_of):
    """A 24-bit uncompressed BMP of the sky seen through one face."""
    rows = []
    for row in range(size):
        t = (row + 0.5) / size * 2.0 - 1.0
        pixels = bytearray()
        for column in range(size):
            s = (column + 0.5) / size * 2.0 - 1.0
            r, g, b = sky_colour(direction_of(s, t))
            pixels.extend((to_byte(b), to_byte(g), to_byte(r)))
        rows.append(bytes(pixels))
    # Rows are stored bottom to top, each a multiple of 4 bytes long.
    padding = b"\0" * ((4 - size * 3 % 4) % 4)
    data = b"".join(row + padding for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def config():
    document = {
        "window": {"width": 1024, "height": 768, "fullscreen": False},
        "scenes": [{"path": SCENE_PATH}],
    }
    return json_text(document)


def outputs():
    """(path relative to resources/, bytes) of every file, in a fixed order."""
    files = [("config.json", config())]
    for gltf, folder, name in ((build_plaza(), "scenes", "plaza"), (build_barrel(), "scenes/props", "barrel")):
        text, binary = gltf.files()
        files.append(("%s/%s.gltf" % (folder, name), text))
        files.append(("%s/%s.bin" % (folder, name), binary))
    for name, direction_of in FACES:
        files.append(("textures/skybox/" + name, bmp(SKYBOX_SIZE, direction_of)))
    return files


def main(arguments):
    if len(arguments) > 1:
        sys.stderr.write("usage: generate-demo-data.py [output-folder]\n")
        return 2
    output = Path(arguments[0]) if arguments else REPOSITORY / "resources"
    for relative, data in outputs():
        path = output / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

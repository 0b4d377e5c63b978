"""Props for the night street: houses, trees, a street lamp, a door, a board, a bottle,
a barrel, a fence and a burnt-out car. Origins sit on the ground; fronts face -Y."""
import math

import numpy as np
from mathutils import Matrix, Vector

from . import core, items, tex

_T = 256


def _mat(name, img, rgb, rough=0.9, metal=0.0, **kw):
    return core.material(name, rgb, tex=core.image(name.lower(), img), rough=rough, metal=metal, **kw)


def brick_mat(seed, rgb=(0.50, 0.24, 0.17)):
    img = tex.grime(tex.bricks(_T, _T, 16, 4, seed, rgb=rgb), seed + 1, 0.35)
    return _mat("Brick%d" % seed, img, rgb)


def siding_mat(seed, rgb):
    img = tex.planks(_T, _T, 10, seed, rgb=rgb, vertical=False)
    img = tex.grime(tex.mottle(img, seed + 1, 0.1), seed + 2, 0.4)
    return _mat("Siding%d" % seed, img, rgb)


def plaster_mat(seed, rgb):
    img = tex.mottle(tex.fill(_T, _T, rgb), seed, 0.08, cells=4)
    img = img * (0.92 + 0.16 * tex.fbm(_T, _T, 32, 2, seed + 3))[:, :, None]
    cracks = np.abs(tex.fbm(_T, _T, 4, 4, seed + 1) - 0.5) < 0.004
    img = tex.mix(img, tex.color((0.2, 0.19, 0.17)), cracks * 0.7)
    streaks = tex.fbm(_T, _T, 2, 3, seed + 4, aspect=8.0)
    img = tex.mix(img, tex.color((0.25, 0.22, 0.18)), tex.smoothstep(0.6, 0.8, streaks) * 0.5)
    return _mat("Plaster%d" % seed, img, rgb)


def roof_mat(seed, rgb=(0.22, 0.20, 0.20)):
    rows = tex.stripes(_T, _T, 16, 2, horizontal=True)
    img = tex.mottle(tex.fill(_T, _T, rgb), seed, 0.25, cells=16)
    img = tex.mix(img, tex.color(np.array(rgb) * 0.4), rows)
    shingle = tex.stripes(_T, _T, 21, 1) * (1 - rows)
    img = tex.mix(img, tex.color(np.array(rgb) * 0.6), np.roll(shingle, 8, axis=0) * 0.5)
    return _mat("Roof%d" % seed, tex.grime(img, seed + 1, 0.3), rgb)


def wood_mat(seed, rgb=(0.40, 0.27, 0.15), name=None, planks=4):
    img = tex.grime(tex.planks(128, 128, planks, seed, rgb=rgb, vertical=planks > 1), seed + 1, 0.3)
    return _mat(name or "Wood%d" % seed, img, rgb)


def glass_mats():
    dark = core.material("WindowDark", (0.04, 0.05, 0.07), rough=0.15, metal=0.5)
    lit = core.material("WindowLit", (0.9, 0.7, 0.4), rough=0.4,
                        emission=(1.0, 0.72, 0.35), emission_strength=2.0)
    return dark, lit


# ---------------------------------------------------------------- houses

def gable_roof(mb, w, d, z0, rise, over, roof_m, wall_m, k=0.5):
    """Two sloped roof planes along Y (ridge along Y) and the two gable triangles."""
    hw, hd = w / 2 + over, d / 2 + over
    zr = z0 + rise
    for s in (1, -1):
        pts = [(s * hw, -hd, z0 - over * rise / (w / 2)), (0, -hd, zr), (0, hd, zr),
               (s * hw, hd, z0 - over * rise / (w / 2))]
        slope = math.hypot(hw, rise)
        mb._face([mb._v(p, "x") for p in pts],
                 [(0, 0), (slope * k, 0), (slope * k, 2 * hd * k), (0, 2 * hd * k)], roof_m, False,
                 outward=(0, 0, z0 - 5))
        # Underside so the eaves are not see-through.
        mb._face([mb._v(p, "x") for p in pts], [(0, 0)] * 4, roof_m, False, outward=(0, 0, zr + 5))
    for y in (-d / 2, d / 2):
        pts = [(w / 2, y, z0), (0, y, zr), (-w / 2, y, z0)]
        mb._face([mb._v(p, "x") for p in pts], [(w * k, 0), (w * k / 2, rise * k), (0, 0)], wall_m,
                 False, outward=(0, 0, z0))


def window(mb, x, y, z, w, h, glass, frame_m, front=-1, boarded=False, board_m=None):
    """A window on a wall facing front (-1: the -Y wall, +1: +Y) or sideways (front = ±2 for ±X)."""
    if abs(front) == 1:
        mb.box((x, y + front * 0.02, z), (w, 0.04, h), mat=glass)
        mb.box((x, y + front * 0.05, z + h / 2), (w + 0.12, 0.1, 0.08), mat=frame_m, world_uv=1)
        mb.box((x, y + front * 0.05, z - h / 2), (w + 0.2, 0.14, 0.08), mat=frame_m, world_uv=1)
        for sx in (-1, 1):
            mb.box((x + sx * w / 2, y + front * 0.05, z), (0.08, 0.1, h), mat=frame_m, world_uv=1)
        mb.box((x, y + front * 0.05, z), (0.05, 0.06, h), mat=frame_m, world_uv=1)
        if boarded:
            for k, a in ((-0.25, 12), (0.2, -9)):
                mb.box((0, 0, 0), (w + 0.2, 0.03, 0.18), mat=board_m, world_uv=2,
                       m=Matrix.Translation((x, y + front * 0.12, z + k * h)) @
                       Matrix.Rotation(math.radians(a), 4, 'Y'))
    else:
        s = 1 if front > 0 else -1
        mb.box((x + s * 0.02, y, z), (0.04, w, h), mat=glass)
        mb.box((x + s * 0.05, y, z - h / 2), (0.14, w + 0.2, 0.08), mat=frame_m, world_uv=1)
        mb.box((x + s * 0.05, y, z + h / 2), (0.1, w + 0.12, 0.08), mat=frame_m, world_uv=1)


def house_a():
    """Two-storey brick house with a gable roof and a chimney."""
    core.reset()
    dark, lit = glass_mats()
    mats = [brick_mat(101), roof_mat(102), wood_mat(103, (0.85, 0.83, 0.78), "Trim"), dark, lit,
            wood_mat(104, (0.30, 0.10, 0.08), "DoorRed")]
    mb = core.Mesh()
    w, d, h = 8.0, 7.0, 5.8
    mb.box((0, 0, h / 2), (w, d, h), mat=0, world_uv=0.5)
    mb.box((0, 0, 0.2), (w + 0.1, d + 0.1, 0.4), mat=2, world_uv=1)
    gable_roof(mb, w, d, h, 2.6, 0.4, 1, 0, k=0.5)
    mb.box((2.3, 1.5, h + 2.2), (0.8, 0.8, 2.6), mat=0, world_uv=0.5)
    for x in (-2.6, 2.6):
        for z, g in ((1.6, 3 if x > 0 else 4), (4.2, 4 if x < 0 else 3)):
            window(mb, x, -d / 2, z, 1.2, 1.4, g, 2)
    window(mb, 0, -d / 2, 4.2, 1.0, 1.3, 3, 2)
    for y in (-1.5, 1.5):
        window(mb, w / 2, y, 1.6, 1.1, 1.3, 3, 2, front=2)
        window(mb, -w / 2, y, 4.2, 1.1, 1.3, 4 if y > 0 else 3, 2, front=-2)
    mb.box((0, -d / 2 - 0.03, 1.1), (1.1, 0.08, 2.2), mat=5, world_uv=1)       # door
    mb.box((0, -d / 2 - 0.35, 0.1), (1.8, 0.7, 0.2), mat=2, world_uv=1)        # step
    mb.build("HouseA", mats)
    return {"tris": mb.tri_count()}


def house_b():
    """Single-storey clapboard house with a porch."""
    core.reset()
    dark, lit = glass_mats()
    mats = [siding_mat(111, (0.45, 0.58, 0.62)), roof_mat(112, (0.30, 0.22, 0.18)),
            wood_mat(113, (0.88, 0.86, 0.80), "TrimWhite"), dark, lit, wood_mat(114, (0.35, 0.24, 0.14))]
    mb = core.Mesh()
    w, d, h = 9.0, 6.5, 3.2
    mb.box((0, 0, h / 2 + 0.5), (w, d, h), mat=0, world_uv=0.5)
    mb.box((0, 0, 0.25), (w + 0.2, d + 0.2, 0.5), mat=5, world_uv=1)
    gable_roof(mb, w, d, h + 0.5, 2.0, 0.35, 1, 0, k=0.5)
    # Porch: deck, posts, roof, rail.
    mb.box((0, -d / 2 - 1.2, 0.3), (5.0, 2.4, 0.2), mat=5, world_uv=1)
    for x in (-2.35, 2.35):
        mb.box((x, -d / 2 - 2.25, 1.75), (0.16, 0.16, 2.7), mat=2, world_uv=1)
    mb.box((0, 0, 0), (5.4, 2.8, 0.12), mat=1, world_uv=0.5,
           m=Matrix.Translation((0, -d / 2 - 1.3, 3.2)) @ Matrix.Rotation(math.radians(-8), 4, 'X'))
    mb.box((-1.6, -d / 2 - 2.3, 1.0), (1.6, 0.08, 0.08), mat=2, world_uv=1)
    mb.box((1.6, -d / 2 - 2.3, 1.0), (1.6, 0.08, 0.08), mat=2, world_uv=1)
    for x in (-3.0, 3.0):
        window(mb, x, -d / 2, 2.2, 1.3, 1.3, 4 if x < 0 else 3, 2)
    for y in (-1.2, 1.4):
        window(mb, w / 2, y, 2.2, 1.1, 1.2, 3, 2, front=2)
        window(mb, -w / 2, y, 2.2, 1.1, 1.2, 3, 2, front=-2)
    mb.box((0, -d / 2 - 0.03, 1.55), (1.0, 0.08, 2.1), mat=5, world_uv=1)
    mb.build("HouseB", mats)
    return {"tris": mb.tri_count()}


def house_c():
    """Narrow two-storey plaster house, flat roof with a parapet, windows boarded up."""
    core.reset()
    dark, lit = glass_mats()
    board = wood_mat(124, (0.45, 0.33, 0.20), "Boards")
    mats = [plaster_mat(121, (0.66, 0.60, 0.48)), roof_mat(122, (0.18, 0.18, 0.18)),
            wood_mat(123, (0.25, 0.22, 0.18), "TrimDark"), dark, lit, board]
    mb = core.Mesh()
    w, d, h = 5.5, 7.5, 6.6
    mb.box((0, 0, h / 2), (w, d, h), mat=0, world_uv=0.5)
    mb.box((0, 0, h + 0.02), (w - 0.4, d - 0.4, 0.04), mat=1, world_uv=0.5)
    for (x, y, sx, sy) in ((0, -d / 2 + 0.1, w, 0.2), (0, d / 2 - 0.1, w, 0.2),
                           (w / 2 - 0.1, 0, 0.2, d), (-w / 2 + 0.1, 0, 0.2, d)):
        mb.box((x, y, h + 0.35), (sx, sy, 0.7), mat=0, world_uv=0.5)
    mb.box((0, 0, h + 0.05), (w + 0.15, d + 0.15, 0.12), mat=2, world_uv=1)
    window(mb, -1.3, -d / 2, 1.7, 1.1, 1.5, 3, 2, boarded=True, board_m=5)
    window(mb, 1.3, -d / 2, 4.6, 1.1, 1.5, 4, 2)
    window(mb, -1.3, -d / 2, 4.6, 1.1, 1.5, 3, 2, boarded=True, board_m=5)
    for y in (-2.0, 1.5):
        window(mb, w / 2, y, 4.6, 1.0, 1.3, 3, 2, front=2)
        window(mb, -w / 2, y, 1.7, 1.0, 1.3, 3, 2, front=-2)
    mb.box((1.3, -d / 2 - 0.03, 1.1), (1.0, 0.08, 2.2), mat=2, world_uv=1)
    # An awning over the door.
    mb.box((0, 0, 0), (1.6, 0.9, 0.08), mat=1, world_uv=0.5,
           m=Matrix.Translation((1.3, -d / 2 - 0.45, 2.5)) @ Matrix.Rotation(math.radians(-15), 4, 'X'))
    mb.build("HouseC", mats)
    return {"tris": mb.tri_count()}


# ---------------------------------------------------------------- trees

def bark_mat(seed, rgb=(0.25, 0.19, 0.14)):
    n = tex.fbm(128, 128, 4, 4, seed, aspect=0.25)
    img = tex.fill(128, 128, rgb) * (0.6 + 0.7 * n)[:, :, None]
    grooves = tex.stripes(128, 128, 9, 2, wobble=12, seed=seed + 1)
    img = tex.mix(img, tex.color(np.array(rgb) * 0.4), grooves * 0.6)
    return _mat("Bark%d" % seed, img, rgb)


def leaf_mat(seed, rgb):
    n = tex.fbm(128, 128, 16, 3, seed)
    img = tex.fill(128, 128, rgb) * (0.5 + 0.9 * n)[:, :, None]
    img = tex.mix(img, tex.color(np.array(rgb) * 0.3), tex.smoothstep(0.45, 0.3, n))
    return _mat("Leaves%d" % seed, img, rgb)


def _blob(mb, c, r, mat, seed, segs=8, rings=5):
    """A lumpy ellipsoid: a sphere whose vertices are pushed in and out by a seeded amount."""
    start = len(mb.verts)
    mb.ellipsoid(c, r, segs=segs, rings=rings, mat=mat, uv=(0, 0, 2, 2), bones="x")
    rr = tex.rng(seed)
    cv = Vector(c)
    for i in range(start, len(mb.verts)):
        k = 0.8 + 0.4 * rr.rand()
        mb.verts[i] = cv + (mb.verts[i] - cv) * k


def tree_oak():
    core.reset()
    mats = [bark_mat(201), leaf_mat(202, (0.16, 0.26, 0.10))]
    mb = core.Mesh()
    mb.tube([(0, 0, -0.2), (0, 0, 0.3), (0.05, 0, 2.0), (0.1, 0.05, 3.2)], [0.42, 0.32, 0.26, 0.2],
            segs=9, mat=0, uv=(0, 0, 2, 3), bones="x")
    branches = [((0.1, 0.05, 2.8), (1.6, 0.4, 4.2)), ((0.1, 0.05, 3.0), (-1.4, 0.8, 4.4)),
                ((0.1, 0.05, 3.1), (0.2, -1.5, 4.6)), ((0.1, 0.05, 3.2), (0.0, 0.3, 5.0))]
    for a, b in branches:
        mb.tube([a, b], [0.16, 0.07], segs=6, mat=0, uv=(0, 0, 1, 2), bones="x")
    blobs = [((1.6, 0.4, 4.8), (1.6, 1.5, 1.3)), ((-1.4, 0.8, 4.9), (1.5, 1.6, 1.2)),
             ((0.2, -1.4, 5.1), (1.6, 1.4, 1.2)), ((0.1, 0.3, 5.9), (2.0, 2.0, 1.5)),
             ((0.0, 0.4, 4.5), (1.8, 1.8, 1.1))]
    for i, (c, r) in enumerate(blobs):
        _blob(mb, c, r, 1, 203 + i, segs=9, rings=6)
    mb.build("TreeOak", mats)
    return {"tris": mb.tri_count()}


def tree_pine():
    core.reset()
    mats = [bark_mat(211, (0.28, 0.20, 0.14)), leaf_mat(212, (0.08, 0.18, 0.10))]
    mb = core.Mesh()
    mb.tube([(0, 0, -0.2), (0, 0, 1.5), (0, 0, 7.5)], [0.3, 0.24, 0.08], segs=8, mat=0,
            uv=(0, 0, 2, 4), bones="x")
    tiers = [(1.6, 3.2, 2.2), (2.8, 4.6, 1.9), (4.0, 6.0, 1.5), (5.2, 7.2, 1.1), (6.3, 8.4, 0.7)]
    rr = tex.rng(213)
    for i, (z0, z1, r) in enumerate(tiers):
        start = len(mb.verts)
        mb.tube([(0, 0, z0), (0, 0, z0 + 0.35), (0, 0, z1)], [r * 0.8, r, 0.02], segs=10, mat=1,
                uv=(0, 0, 3, 1), bones="x", caps=(True, False), twist=i * 0.4)
        for k in range(start, len(mb.verts)):
            v = mb.verts[k]
            if v.z < z0 + 0.5:
                f = 0.85 + 0.3 * rr.rand()
                mb.verts[k] = Vector((v.x * f, v.y * f, v.z - 0.25 * rr.rand()))
    mb.build("TreePine", mats)
    return {"tris": mb.tri_count()}


# ---------------------------------------------------------------- small props

def street_lamp():
    core.reset()
    paint = core.material("LampPaint", (0.10, 0.12, 0.10), rough=0.5, metal=0.8)
    glass = core.material("LampGlass", (1.0, 0.85, 0.55), rough=0.3,
                          emission=(1.0, 0.82, 0.5), emission_strength=6.0)
    mb = core.Mesh()
    mb.tube([(0, 0, 0), (0, 0, 0.5), (0, 0, 0.6), (0, 0, 5.2)], [0.16, 0.14, 0.09, 0.07], segs=8, mat=0,
            bones="x")
    pts = [(0, 0, 5.1), (0, -0.2, 5.5), (0, -0.6, 5.7), (0, -1.2, 5.72)]
    mb.tube(pts, [0.06, 0.055, 0.05, 0.05], segs=6, mat=0, bones="x")
    mb.box((0, -1.35, 5.68), (0.36, 0.55, 0.16), mat=0, bones="x", taper=0.6)
    mb.box((0, -1.35, 5.57), (0.3, 0.45, 0.06), mat=1, bones="x")
    obj = mb.build("StreetLamp", [paint, glass])
    core.empty("LampLight", loc=(0, -1.35, 5.52), parent=obj)
    return {"tris": mb.tri_count()}


def door():
    """A panelled wooden door, origin at the foot of its hinge edge, closing along +X."""
    core.reset()
    wm = wood_mat(401, (0.38, 0.22, 0.12), "DoorWood")
    brass = core.material("Brass", (0.7, 0.55, 0.25), rough=0.35, metal=1.0)
    mb = core.Mesh()
    w, h, t = 0.9, 2.05, 0.045
    mb.box((w / 2, 0, h / 2), (w, t, h), mat=0, world_uv=1.2)
    for z in (0.55, 1.45):
        for y in (-t / 2 - 0.008, t / 2 + 0.008):
            mb.box((w / 2, y, z), (0.6, 0.016, 0.7), mat=0, world_uv=1.2)
    for y in (-t / 2 - 0.04, t / 2 + 0.04):
        mb.tube([(w - 0.09, y, 1.0), (w - 0.09, y * 0.6, 1.0)], [0.028, 0.018], segs=8, mat=1,
                bones="x")
    mb.build("Door", [wm, brass])
    return {"tris": mb.tri_count()}


def board():
    """A loose plank for boarding things up (1.2 m, origin at its centre)."""
    core.reset()
    wm = wood_mat(411, (0.50, 0.36, 0.22), "BoardWood", planks=1)
    nail = core.material("Nail", (0.3, 0.3, 0.3), rough=0.4, metal=1.0)
    mb = core.Mesh()
    mb.box((0, 0, 0), (1.2, 0.025, 0.22), mat=0, world_uv=1.0)
    for x in (-0.52, 0.52):
        for z in (-0.05, 0.05):
            mb.box((x, -0.016, z), (0.012, 0.008, 0.012), mat=1)
    mb.build("Board", [wm, nail])
    return {"tris": mb.tri_count()}


def bottle():
    core.reset()
    obj, mb = items.bottle((0, 0, 0), (0, 0, 1))
    return {"tris": mb.tri_count()}


def barrel():
    core.reset()
    staves = tex.planks(256, 128, 12, 421, rgb=(0.45, 0.30, 0.16), vertical=True)
    wm = _mat("BarrelWood", tex.grime(staves, 422, 0.35), (0.45, 0.30, 0.16))
    iron = core.material("BarrelIron", (0.15, 0.13, 0.12), rough=0.6, metal=0.8)
    mb = core.Mesh()
    prof = [(0.0, 0.27), (0.15, 0.31), (0.45, 0.335), (0.75, 0.31), (0.9, 0.27)]
    mb.tube([(0, 0, z) for z, _ in prof], [r for _, r in prof], segs=14, mat=0, uv=(0, 0, 1, 1),
            bones="x")
    for z, r in ((0.1, 0.30), (0.32, 0.333), (0.58, 0.333), (0.8, 0.30)):
        mb.tube([(0, 0, z - 0.025), (0, 0, z + 0.025)], [r + 0.008, r + 0.008], segs=14, mat=1,
                caps=(False, False), bones="x")
    mb.build("Barrel", [wm, iron])
    return {"tris": mb.tri_count()}


def fence():
    """A 2.4 m picket fence section along X, origin at its left foot."""
    core.reset()
    wm = wood_mat(431, (0.62, 0.58, 0.50), "FenceWood")
    mb = core.Mesh()
    rr = tex.rng(432)
    for x in (0.0, 2.4):
        mb.box((x, 0.04, 0.6), (0.1, 0.1, 1.2), mat=0, world_uv=1.5)
    for z in (0.3, 0.85):
        mb.box((1.2, 0.1, z), (2.4, 0.03, 0.09), mat=0, world_uv=1.5)
    for i in range(11):
        x = 0.2 + i * 0.2
        hgt = 1.0 + 0.06 * (rr.rand() - 0.5)
        tilt = (rr.rand() - 0.5) * (12 if i in (4, 8) else 3)
        mb.box((0, 0, hgt / 2), (0.09, 0.02, hgt), mat=0, world_uv=1.5, taper=1.0,
               m=Matrix.Translation((x, 0.125, 0.05)) @ Matrix.Rotation(math.radians(tilt), 4, 'Y'))
        mb.prism([(-0.045, hgt), (0.045, hgt), (0.0, hgt + 0.07)], 0.115, 0.135, mat=0,
                 m=Matrix.Translation((x, 0, 0.05)) @ Matrix.Rotation(math.radians(tilt), 4, 'Y'), bones="x")
    mb.build("Fence", [wm])
    return {"tris": mb.tri_count()}


def car_wreck():
    """A burnt-out sedan, nose towards -Y, sitting low on one flat tyre."""
    core.reset()
    sd = 441
    rust = tex.mottle(tex.fill(_T, _T, (0.30, 0.14, 0.07)), sd, 0.35, cells=8)
    paint = tex.fill(_T, _T, (0.45, 0.48, 0.50))
    keep = tex.smoothstep(0.55, 0.62, tex.fbm(_T, _T, 6, 4, sd + 1))
    body_img = tex.grime(tex.mix(rust, paint, keep), sd + 2, 0.6, rgb=(0.03, 0.03, 0.03))
    body_m = _mat("CarBody", body_img, (0.35, 0.2, 0.12), rough=0.8, metal=0.4)
    glass = core.material("CarGlass", (0.03, 0.03, 0.04), rough=0.2, metal=0.4)
    tyre = core.material("Tyre", (0.03, 0.03, 0.03), rough=0.95)
    chrome = core.material("CarTrim", (0.25, 0.25, 0.25), rough=0.6, metal=0.9)
    mb = core.Mesh()
    # Side profile in (y, z) turned so the outline's x runs along -Y (the car's length).
    prof = [(-2.3, 0.35), (-2.35, 0.75), (-1.1, 0.9), (-0.6, 1.35), (0.9, 1.38), (1.55, 0.95),
            (2.25, 0.88), (2.3, 0.35), (1.75, 0.3), (1.55, 0.55), (1.0, 0.55), (0.85, 0.3),
            (-0.85, 0.3), (-1.0, 0.55), (-1.55, 0.55), (-1.75, 0.3)]
    turn = Matrix.Rotation(math.pi / 2, 4, 'Z')
    mb.prism(prof, -0.88, 0.88, mat=0, m=turn, uv_scale=0.5, bones="x")
    # Windows: dark panes on both sides and front/back.
    for x in (0.885, -0.885):
        mb.quad([(x, 0.5, 1.0), (x, 0.5, 1.3), (x, -0.5, 1.32), (x, -0.9, 0.98)], mat=1)
        mb.quad([(x, 0.7, 1.0), (x, 1.35, 0.98), (x, 0.85, 1.32), (x, 0.6, 1.3)], mat=1)
    mb.quad([(-0.8, 1.52, 0.96), (0.8, 1.52, 0.96), (0.75, 0.95, 1.34), (-0.75, 0.95, 1.34)], mat=1)
    mb.quad([(-0.8, -1.05, 0.93), (-0.75, -0.62, 1.33), (0.75, -0.62, 1.33), (0.8, -1.05, 0.93)], mat=1)
    # Bumpers.
    mb.box((0, -2.38, 0.45), (1.7, 0.1, 0.16), mat=3)
    mb.box((0, 2.33, 0.45), (1.7, 0.1, 0.16), mat=3)
    # Wheels (the front right one flat).
    for x, y, flat in ((0.8, -1.3, 0.0), (-0.8, -1.3, 0.12), (0.8, 1.3, 0.0), (-0.8, 1.3, 0.0)):
        z = 0.33 - flat
        mb.tube([(x * 0.95, y, z), (x * 1.1, y, z)], [(0.33 - flat * 0.5, 0.33 - flat)] * 2, segs=10, mat=2,
                bones="x", side=(0, 1, 0))
    obj = mb.build("CarWreck", [body_m, glass, tyre, chrome])
    obj.rotation_euler = (math.radians(0), math.radians(-2.5), math.radians(0))
    return {"tris": mb.tri_count()}


def assets():
    return [("house_a.glb", house_a), ("house_b.glb", house_b), ("house_c.glb", house_c),
            ("tree_oak.glb", tree_oak), ("tree_pine.glb", tree_pine),
            ("street_lamp.glb", street_lamp), ("door.glb", door), ("board.glb", board),
            ("bottle.glb", bottle), ("barrel.glb", barrel), ("fence.glb", fence),
            ("car_wreck.glb", car_wreck)]

"""The gunship helicopter: fuselage, stub wings with gun pods, spinning rotors."""
import math

import numpy as np
from mathutils import Vector

from . import core, rig, tex


def _paint():
    W = 256
    base = tex.mottle(tex.fill(W, W, (0.27, 0.31, 0.20)), 501, 0.12, cells=8)
    panels = np.maximum(tex.stripes(W, W, 48, 1), tex.stripes(W, W, 40, 1, horizontal=True))
    base = tex.mix(base, tex.color((0.12, 0.13, 0.09)), panels * 0.7)
    rivets = tex.stripes(W, W, 6, 1) * tex.stripes(W, W, 40, 1, horizontal=True)
    base = tex.mix(base, tex.color((0.38, 0.40, 0.32)), np.roll(rivets, 3, axis=0) * 0.6)
    base = tex.grime(base, 502, 0.4, rgb=(0.05, 0.05, 0.04))
    return base


def make():
    core.reset()
    body_mat = core.material("HeliBody", (0.27, 0.31, 0.20), tex=core.image("heli", _paint()),
                             rough=0.6, metal=0.3)
    glass = core.material("HeliGlass", (0.05, 0.08, 0.10), rough=0.1, metal=0.6)
    dark = core.material("HeliMetal", (0.08, 0.08, 0.08), rough=0.5, metal=0.8)
    mb = core.Mesh()
    # Fuselage: nose (-Y) to the back of the cabin.
    fus = [(-2.75, 0.05, 0.05, 1.30), (-2.55, 0.38, 0.45, 1.32), (-2.1, 0.58, 0.70, 1.40),
           (-1.2, 0.78, 0.92, 1.50), (0.0, 0.80, 0.95, 1.55), (0.9, 0.65, 0.80, 1.62),
           (1.5, 0.40, 0.50, 1.75)]
    mb.tube([(0, y, z) for y, _, _, z in fus], [(a, b) for _, a, b, _ in fus], segs=12, mat=0,
            uv=(0, 0, 1, 1))
    # Tail boom, fin, stabiliser.
    mb.tube([(0, 1.3, 1.78), (0, 3.5, 1.95), (0, 6.1, 2.1)], [(0.32, 0.34), (0.2, 0.22), (0.11, 0.13)],
            segs=8, mat=0, uv=(0, 0, 1, 0.5))
    mb.prism([(5.6, 2.0), (6.3, 2.0), (6.45, 3.1), (6.05, 3.1)], -0.05, 0.05, mat=0,
             m=_yz_to_xz(), uv=(0, 0, 1, 1), uv_scale=0.3)
    mb.box((0, 5.4, 2.0), (2.0, 0.45, 0.06), mat=0, uv=(0, 0, 0.3, 0.3))
    # Canopy over the two seats.
    mb.ellipsoid((0, -1.55, 1.95), (0.56, 0.95, 0.55), segs=10, rings=5, mat=1, squash_bottom=0.3)
    # Engine housing and exhausts.
    mb.box((0, 0.15, 2.45), (0.95, 2.1, 0.55), mat=0, uv=(0, 0, 0.5, 0.5), taper=0.75)
    for x in (0.5, -0.5):
        mb.tube([(x, 0.6, 2.4), (x * 1.2, 1.3, 2.45)], [0.13, 0.11], segs=8, mat=2)
    # Stub wings with gun pods; muzzles at the front of each pod.
    mb.box((0, -0.3, 1.25), (3.9, 0.7, 0.1), mat=0, uv=(0, 0, 0.4, 0.2))
    muzzles = {}
    for name, x in (("Muzzle_L", 1.75), ("Muzzle_R", -1.75)):
        mb.tube([(x, 0.4, 1.05), (x, -0.2, 1.05), (x, -1.0, 1.05)], [0.14, 0.16, 0.12], segs=8, mat=2)
        mb.tube([(x, -1.0, 1.05), (x, -1.5, 1.05)], [0.04, 0.04], segs=6, mat=2)
        muzzles[name] = (x, -1.5, 1.05)
        mb.box((x, -0.3, 1.16), (0.06, 0.35, 0.14), mat=2)
    # Chin gun turret.
    mb.ellipsoid((0, -2.2, 0.85), (0.22, 0.22, 0.18), segs=8, rings=4, mat=2)
    mb.tube([(0, -2.3, 0.8), (0, -3.1, 0.78)], [0.035, 0.03], segs=6, mat=2)
    # Skids on struts.
    for x in (0.95, -0.95):
        mb.tube([(x, 1.3, 0.18), (x, -1.6, 0.12), (x, -2.0, 0.3)], [0.05, 0.05, 0.05], segs=6, mat=2)
        for y in (-0.9, 0.6):
            mb.tube([(x, y, 0.13), (x * 0.7, y, 1.0)], [0.04, 0.04], segs=5, mat=2)
    body = mb.build("Helicopter", [body_mat, glass, dark])
    for name, p in muzzles.items():
        core.empty(name, loc=p, parent=body)
    # Main rotor: hub and four blades, turning about its own up axis.
    rm = core.Mesh()
    rm.tube([(0, 0, -0.25), (0, 0, 0.12)], [0.1, 0.08], segs=8, mat=0)
    for k in range(4):
        a = k * math.pi / 2
        d = Vector((math.cos(a), math.sin(a), 0))
        s = Vector((-d.y, d.x, 0))
        c = d * 2.9 + Vector((0, 0, 0.05))
        rm.box((0, 0, 0), (5.4, 0.28, 0.04), mat=0,
               m=_place(c, d, s))
    rotor = rm.build("Rotor", [dark], parent=body)
    rotor.location = (0, -0.15, 2.95)
    tm = core.Mesh()
    tm.tube([(-0.12, 0, 0), (0.12, 0, 0)], [0.06, 0.06], segs=6, mat=0)
    for k in range(2):
        a = k * math.pi
        d = Vector((0, math.cos(a), math.sin(a)))
        tm.box((0, 0, 0), (0.04, 0.16, 0.6), mat=0, m=_place_x(Vector((0.08, 0, 0)) + d * 0.32, d))
    tail = tm.build("TailRotor", [dark], parent=body)
    tail.location = (0.14, 6.2, 2.35)
    rig.object_clip(rotor, "Fly_Rotor", 1.0,
                    lambda t: ((0, -0.15, 2.95), (0, 0, -360 * 4 * t)), "Fly")
    rig.object_clip(tail, "Fly_TailRotor", 1.0,
                    lambda t: ((0.14, 6.2, 2.35), (360 * 6 * t, 0, 0)), "Fly")
    return {"tris": mb.tri_count() + rm.tri_count() + tm.tri_count()}


def _yz_to_xz():
    """Turns the prism's (x, z) outline into (y, z): a fin in the YZ plane."""
    from mathutils import Matrix
    return Matrix.Rotation(math.pi / 2, 4, 'Z')


def _place(c, d, s):
    from mathutils import Matrix
    m = Matrix((d, s, Vector((0, 0, 1)))).transposed().to_4x4()
    m.translation = c
    return m


def _place_x(c, d):
    """Box with its local z along d (in the YZ plane), x along +X."""
    from mathutils import Matrix
    x = Vector((1, 0, 0))
    y = d.cross(x)
    m = Matrix((x, y, d)).transposed().to_4x4()
    m.translation = c
    return m


def assets():
    return [("helicopter.glb", make)]

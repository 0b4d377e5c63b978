"""First-person player: arms holding a rifle, the rifle and the axe on their own.

The player rig's origin is the eye (parent it to the camera); the rifle points
along -Y in Blender (glTF +Z), held low on the right.
"""
import math

import numpy as np
from mathutils import Matrix, Vector

from . import core, items, rig, tex

GRIP = Vector((-0.12, -0.18, -0.24))        # right hand on the pistol grip
S_R = Vector((-0.17, 0.05, -0.22))
S_L = Vector((0.17, 0.05, -0.22))
LA, LB = 0.31, 0.29                         # upper arm, forearm
W_R = GRIP + Vector((-0.01, 0.05, -0.045))
W_L = GRIP + Vector((0.03, -0.22, 0.03))    # under the handguard
MAG = GRIP + Vector((0, -0.13, -0.07))

CLIPS = [("Idle", 2.0), ("Walk", 1.0), ("Run", 0.6), ("ReloadingM4", 1.8)]


def _gunmetal():
    n = tex.fbm(128, 128, 6, 5, 701)
    img = tex.fill(128, 128, (0.12, 0.12, 0.13)) * (0.75 + 0.5 * n)[:, :, None]
    img = tex.mix(img, tex.color((0.30, 0.29, 0.27)), tex.smoothstep(0.72, 0.9, n))
    return core.material("GunMetal", (0.12, 0.12, 0.13), tex=core.image("gunmetal", img),
                         rough=0.5, metal=0.7)


def _polymer():
    img = tex.mottle(tex.fill(64, 64, (0.07, 0.07, 0.07)), 702, 0.3, cells=16)
    return core.material("GunPolymer", (0.07, 0.07, 0.07), tex=core.image("polymer", img),
                         rough=0.8)


def gun(origin=Vector()):
    """The rifle with its grip at origin. Returns (gun object, magazine object, muzzle)."""
    m = Matrix.Translation(origin)
    mb = core.Mesh()
    B = "x"
    mb.box((0, -0.06, 0.07), (0.05, 0.30, 0.075), mat=0, m=m, bones=B)              # upper receiver
    mb.box((0, -0.09, 0.02), (0.045, 0.14, 0.05), mat=0, m=m, bones=B)              # lower / magwell
    mb.box((0, 0.005, -0.035), (0.034, 0.045, 0.11), mat=1, m=m @ Matrix.Rotation(
        math.radians(-18), 4, 'X'), bones=B)                                         # pistol grip
    mb.box((0, -0.035, -0.012), (0.01, 0.06, 0.035), mat=0, m=m, bones=B)           # trigger guard
    mb.tube([(0, -0.21, 0.072), (0, -0.46, 0.072)], [0.026, 0.026], segs=8, mat=1, m=m,
            bones=B, smooth=False)                                                   # handguard
    mb.tube([(0, -0.46, 0.072), (0, -0.63, 0.072)], [0.009, 0.009], segs=6, mat=0, m=m, bones=B)
    mb.tube([(0, -0.63, 0.072), (0, -0.68, 0.072)], [0.013, 0.013], segs=6, mat=0, m=m, bones=B,
            smooth=False)                                                            # flash hider
    mb.box((0, -0.45, 0.115), (0.012, 0.022, 0.065), mat=0, m=m, bones=B)           # front sight
    mb.box((0, 0.01, 0.125), (0.022, 0.12, 0.028), mat=0, m=m, bones=B)             # carry handle
    mb.box((0, -0.025, 0.112), (0.012, 0.012, 0.02), mat=0, m=m, bones=B)
    mb.box((0, 0.045, 0.112), (0.012, 0.012, 0.02), mat=0, m=m, bones=B)
    mb.tube([(0, 0.09, 0.068), (0, 0.25, 0.068)], [0.016, 0.016], segs=8, mat=0, m=m, bones=B)
    mb.box((0, 0.27, 0.045), (0.042, 0.15, 0.085), mat=1, m=m, bones=B, taper=0.8)  # stock
    mats = [_gunmetal(), _polymer()]
    g = mb.build("Gun", mats)
    mm = core.Mesh()
    mm.box((0, 0, 0), (0.032, 0.07, 0.16), mat=0,
           m=m @ Matrix.Translation((0, -0.13, -0.065)) @ Matrix.Rotation(math.radians(12), 4, 'X'),
           bones=B)
    mag = mm.build("Magazine", mats)
    mag.parent = g
    muzzle = core.empty("Muzzle", loc=tuple(origin + Vector((0, -0.68, 0.072))), parent=g)
    return g, mag, muzzle, mb.tri_count() + mm.tri_count()


def _cloth():
    W = 128
    sleeve = tex.grime(tex.mottle(tex.fill(W, 64, (0.22, 0.26, 0.16)), 711, 0.2, 8), 712, 0.4)
    sleeve = sleeve * (1 - 0.08 * tex.stripes(W, 64, 3, 1, horizontal=True))[:, :, None]
    glove = tex.mottle(tex.fill(W, 64, (0.10, 0.08, 0.06)), 713, 0.25, 16)
    skin = tex.mottle(tex.fill(W, 64, (0.72, 0.55, 0.45)), 714, 0.12, 8)
    cuff = tex.fill(W, 64, (0.12, 0.14, 0.09))
    atlas = np.vstack([sleeve, glove, skin, cuff])
    return core.material("PlayerArms", (0.22, 0.26, 0.16), tex=core.image("player_arms", atlas),
                         rough=0.9)


def bones():
    e_r, w_r = rig.two_bone(S_R, W_R, LA, LB, (-0.6, 0.2, -1))
    e_l, w_l = rig.two_bone(S_L, W_L, LA, LB, (0.6, 0.3, -1))
    k_r = w_r + Vector((0.005, -0.075, 0.02))
    k_l = w_l + Vector((-0.05, -0.05, 0.02))
    return [
        ("Root", (0, 0, 0), (0, -0.1, 0), None),
        ("upperBody", (0, 0.05, -0.30), (0, 0.05, -0.15), "Root"),
        ("Shoulder_R", (-0.04, 0.05, -0.22), tuple(S_R), "upperBody"),
        ("UpperArm_R", tuple(S_R), tuple(e_r), "Shoulder_R"),
        ("LowerArm_R", tuple(e_r), tuple(w_r), "UpperArm_R"),
        ("Hand_R", tuple(w_r), tuple(k_r), "LowerArm_R"),
        ("Shoulder_L", (0.04, 0.05, -0.22), tuple(S_L), "upperBody"),
        ("UpperArm_L", tuple(S_L), tuple(e_l), "Shoulder_L"),
        ("LowerArm_L", tuple(e_l), tuple(w_l), "UpperArm_L"),
        ("Hand_L", tuple(w_l), tuple(k_l), "LowerArm_L"),
    ]


def arms_mesh(bl):
    pos = {n: (Vector(h), Vector(t)) for n, h, t, _ in bl}
    mb = core.Mesh()
    R = lambda k: core.band_rect(k, 4)  # noqa: E731
    for s in ("L", "R"):
        sh, el = pos["UpperArm_" + s]
        _, wr = pos["LowerArm_" + s]
        _, kn = pos["Hand_" + s]
        mb.tube([sh + (sh - el).normalized() * 0.06, sh, sh.lerp(el, 0.5), el, el.lerp(wr, 0.5),
                 wr.lerp(el, 0.12)],
                [0.055, 0.058, 0.052, 0.048, 0.044, 0.04], segs=8, uv=R(0),
                bones=("upperBody", "UpperArm_" + s, "LowerArm_" + s))
        mb.tube([wr.lerp(el, 0.14), wr.lerp(el, 0.06)], [0.046, 0.046], segs=8, uv=R(3),
                bones=("LowerArm_" + s,), caps=(True, True))
        d = (kn - wr)
        mb.tube([wr.lerp(el, 0.06), wr, wr + d * 0.6, kn + d * 0.45],
                [(0.03, 0.026), (0.034, 0.022), (0.042, 0.02), (0.035, 0.016)], segs=6, uv=R(1),
                bones=("LowerArm_" + s, "Hand_" + s))
        side = Vector((-1, 0, 0)) if s == "R" else Vector((1, 0, 0))
        mb.tube([wr + d * 0.25 + side * -0.025, wr + d * 0.8 + side * -0.04 + Vector((0, 0, 0.02))],
                [0.013, 0.011], segs=5, uv=R(1), bones=("Hand_" + s,))
    return mb


def _ik_pose(wrist_l, body_rot=(0, 0, 0), body_loc=(0, 0, 0), right_extra=None):
    """Pose with the left wrist at wrist_l (in the upper body's rest space)."""
    P = {"upperBody": (tuple(body_rot), tuple(body_loc))}
    e_rest, w_rest = rig.two_bone(S_L, W_L, LA, LB, (0.6, 0.3, -1))
    e_new, w_new = rig.two_bone(S_L, wrist_l, LA, LB, (0.7, 0.2, -1))
    u, low = rig.aim_chain(e_rest - S_L, w_rest - e_rest, e_new - S_L, w_new - e_new)
    P["UpperArm_L"] = u
    P["LowerArm_L"] = low
    if right_extra:
        P.update(right_extra)
    return P


def pose(clip, t, L):
    ph = 2 * math.pi * t / L
    if clip == "Idle":
        return _ik_pose(W_L, body_rot=(1.2 * math.sin(ph), 0, 0.8 * math.sin(ph + 1)),
                        body_loc=(0, 0, 0.004 * math.sin(ph)))
    if clip == "Walk":
        bob = -0.012 * abs(math.sin(ph))
        return _ik_pose(W_L, body_rot=(2.0 * math.sin(2 * ph), 1.5 * math.sin(ph), 2.0 * math.sin(ph)),
                        body_loc=(0.008 * math.sin(ph), 0, bob))
    if clip == "Run":
        bob = -0.03 * abs(math.sin(ph))
        return _ik_pose(W_L, body_rot=(22 + 4 * math.sin(2 * ph), 8 * math.sin(ph), 28 + 4 * math.sin(ph)),
                        body_loc=(0.03 + 0.015 * math.sin(ph), 0.02, -0.06 + bob))
    if clip == "ReloadingM4":
        under_mag = MAG + Vector((0.03, 0.02, -0.10))
        away = MAG + Vector((0.12, 0.10, -0.30))
        handle = GRIP + Vector((0.02, 0.10, 0.13))
        keys = [(0.0, W_L, (0, 0, 0)), (0.25, W_L, (-6, 22, 6)), (0.45, under_mag, (-8, 26, 8)),
                (0.7, away, (-8, 26, 8)), (1.0, under_mag, (-8, 26, 8)),
                (1.12, under_mag + Vector((0, 0, 0.03)), (-10, 26, 8)), (1.35, handle, (-4, 12, 4)),
                (1.5, handle + Vector((0, 0.03, 0)), (-3, 8, 3)), (1.8, W_L, (0, 0, 0))]
        for i in range(1, len(keys)):
            if t <= keys[i][0] + 1e-9:
                t0, p0, r0 = keys[i - 1]
                t1, p1, r1 = keys[i]
                k = rig.smooth((t - t0) / (t1 - t0))
                wl = p0.lerp(p1, k)
                br = tuple(a + (b - a) * k for a, b in zip(r0, r1))
                return _ik_pose(wl, body_rot=br)
        return _ik_pose(W_L)
    raise KeyError(clip)


def mag_track(t):
    """The magazine drops out with the left hand and the new one goes in."""
    base = Vector((0, 0, 0))
    if 0.45 <= t < 0.7:
        k = rig.smooth((t - 0.45) / 0.25)
        return tuple(base + Vector((0.12, 0.10, -0.20)) * k), (0, 0, 0)
    if 0.7 <= t < 1.12:
        k = rig.smooth((t - 0.7) / 0.42)
        return tuple(base + Vector((0.12, 0.10, -0.20)) * (1 - k)), (0, 0, 0)
    return tuple(base), (0, 0, 0)


def make_player():
    core.reset()
    bl = bones()
    r = rig.Rig("PlayerArms", bl)
    mb = arms_mesh(bl)
    body = mb.build("PlayerArmsMesh", [_cloth()])
    r.skin(body, mb, falloff=0.02)
    g, mag, muzzle, gt = gun(GRIP)
    # glTF export drops objects nested below a bone-attached object, so the magazine
    # and the muzzle hang from the hand beside the rifle.
    for o in (mag, muzzle):
        mw = o.matrix_world.copy() if o.parent is None else g.matrix_basis @ o.matrix_basis
        o.parent = None
        o.matrix_basis = mw
        r.attach(o, "Hand_R")
    r.attach(g, "Hand_R")
    hand = r.bone_point("Hand_R", 0.5)
    ax, ab = items.axe(hand + Vector((0, 0.0, -0.02)), (0, -0.55, 0.835), blade_dir=(0, -0.835, -0.55))
    r.attach(ax, "Hand_R")
    for clip, length in CLIPS:
        r.clip(clip, length, lambda t, c=clip, ln=length: pose(c, t, ln), moving=("upperBody",))
    # The magazine: its rest is where it sits in the rifle; the reload moves it out and back.
    b = r.obj.data.bones["Hand_R"]
    pm = b.matrix_local @ Matrix.Translation((0, b.length, 0))
    mw0 = pm @ mag.matrix_basis
    rot = [math.degrees(a) for a in mag.matrix_basis.to_euler('XYZ')]

    def mag_at(t):
        basis = pm.inverted() @ Matrix.Translation(mag_track(t)[0]) @ mw0
        return tuple(basis.translation), rot
    rig.object_clip(mag, "ReloadingM4_Magazine", 1.8, mag_at, "ReloadingM4")
    return {"tris": mb.tri_count() + gt + ab.tri_count()}


def make_gun():
    core.reset()
    g, mag, muzzle, gt = gun()
    return {"tris": gt}


def make_axe():
    core.reset()
    ax, ab = items.axe((0, 0, 0), (0, 0, 1), blade_dir=(0, -1, 0))
    return {"tris": ab.tri_count()}


def assets():
    return [("player.glb", make_player), ("gun.glb", make_gun), ("axe.glb", make_axe)]

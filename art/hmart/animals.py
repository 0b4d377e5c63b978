"""Animals: a deer (a stag) and a wild boar on one parametric four-legged rig."""
import math

import numpy as np
from mathutils import Vector

from . import core, rig, tex

CLIPS = [("walk", 1.0), ("run", 0.6), ("idle", 2.0), ("eat", 2.0)]

# Body plans (Blender axes, facing -Y): heights and lengths in metres.
DEER = dict(
    name="Deer", seed=61, hip=(0.10, 0.45, 0.95), shoulder=(0.10, -0.36, 0.95),
    knee_f=0.50, knee_r=(0.52, 0.48), hoof_r_y=0.47, body=(0.55, -0.50, 1.0, 0.17, 0.22),
    neck=((0, -0.42, 1.10), (0, -0.60, 1.42)), head=((0, -0.58, 1.47), (0, -0.86, 1.36)),
    head_r=(0.075, 0.04), leg_r=(0.05, 0.028), coat=(0.50, 0.32, 0.18), belly=(0.85, 0.80, 0.70),
    antlers=True, tail=0.10, ears=0.12, tusks=False)
BOAR = dict(
    name="Boar", seed=67, hip=(0.12, 0.40, 0.52), shoulder=(0.12, -0.30, 0.55),
    knee_f=0.26, knee_r=(0.45, 0.26), hoof_r_y=0.40, body=(0.50, -0.48, 0.56, 0.20, 0.27),
    neck=((0, -0.38, 0.62), (0, -0.52, 0.60)), head=((0, -0.48, 0.60), (0, -0.86, 0.42)),
    head_r=(0.14, 0.055), leg_r=(0.06, 0.04), coat=(0.42, 0.31, 0.22), belly=(0.30, 0.24, 0.18),
    antlers=False, tail=0.12, ears=0.11, tusks=True)


def bones(p):
    hx, hy, hz = p["hip"]
    sx, sy, sz = p["shoulder"]
    (n0, n1), (h0, h1) = p["neck"], p["head"]
    b = [
        ("Root", (0, 0, 0), (0, -0.3, 0), None),
        ("Hips", (0, hy, hz + 0.05), (0, (hy + sy) / 2, (hz + sz) / 2 + 0.07), "Root"),
        ("Spine", (0, (hy + sy) / 2, (hz + sz) / 2 + 0.07), (0, sy, sz + 0.08), "Hips"),
        ("Neck", n0, n1, "Spine"),
        ("Head", h0, h1, "Neck"),
        ("Tail", (0, p["body"][0] - 0.02, hz + 0.1), (0, p["body"][0] + p["tail"], hz), "Hips"),
    ]
    kr_y, kr_z = p["knee_r"]
    for s, side in (("L", 1), ("R", -1)):
        b += [
            ("FrontUpper_" + s, (sx * side, sy, sz), (sx * side, sy - 0.01, p["knee_f"]), "Spine"),
            ("FrontLower_" + s, (sx * side, sy - 0.01, p["knee_f"]), (sx * side, sy, 0.08), "FrontUpper_" + s),
            ("FrontFoot_" + s, (sx * side, sy, 0.08), (sx * side, sy - 0.05, 0.0), "FrontLower_" + s),
            ("RearUpper_" + s, (hx * side, hy, hz), (hx * side, kr_y - 0.12, kr_z + 0.15), "Hips"),
            ("RearMid_" + s, (hx * side, kr_y - 0.12, kr_z + 0.15), (hx * side, kr_y, kr_z), "RearUpper_" + s),
            ("RearLower_" + s, (hx * side, kr_y, kr_z), (hx * side, p["hoof_r_y"], 0.08), "RearMid_" + s),
            ("RearFoot_" + s, (hx * side, p["hoof_r_y"], 0.08), (hx * side, p["hoof_r_y"] - 0.05, 0.0),
             "RearLower_" + s),
        ]
    return b


def paint(p):
    W, Hh = 256, 128
    sd = p["seed"] * 10
    r, c = np.mgrid[0:Hh, 0:W].astype(float)
    u = c / (W - 1)
    coat = tex.mottle(tex.fill(W, Hh, p["coat"]), sd, 0.18, cells=8)
    hairs = tex.fbm(W, Hh, 8, 4, sd + 1, aspect=0.25)
    coat = coat * (0.8 + 0.35 * hairs)[:, :, None]
    # Belly: the underside of the body tube (a tube along -Y starts its u at the bottom,
    # u = 0.5 runs along the back).
    under = tex.smoothstep(0.20, 0.08, np.minimum(u, 1 - u))
    coat = tex.mix(coat, tex.mottle(tex.fill(W, Hh, p["belly"]), sd + 2, 0.1), under)
    if p["tusks"]:
        mane = tex.smoothstep(0.12, 0.0, np.abs(u - 0.5))
        coat = tex.mix(coat, tex.color((0.08, 0.07, 0.06)), mane * 0.8)
        bristle = tex.stripes(W, Hh, 3, 1, wobble=6, seed=sd + 3)
        coat = coat * (1 - 0.25 * bristle)[:, :, None]
    top = coat
    legs = tex.mottle(tex.fill(W, Hh, np.array(p["coat"]) * 0.8), sd + 4, 0.15)
    hoof = (r < 12)
    legs = tex.mix(legs, tex.color((0.08, 0.07, 0.06)), hoof.astype(float))
    head = coat.copy()
    snout = tex.smoothstep(0.8, 0.95, 1 - r / (Hh - 1))
    head = tex.mix(head, tex.color((0.10, 0.08, 0.07) if not p["tusks"] else (0.35, 0.25, 0.24)), snout)
    for ex in (0.30, 0.70):
        d = np.sqrt(((u - ex) / 0.03) ** 2 + (((r / (Hh - 1)) - 0.45) / 0.05) ** 2)
        head = tex.mix(head, tex.color((0.03, 0.02, 0.02)), (d < 1).astype(float))
    horn = tex.mottle(tex.fill(W, Hh, (0.75, 0.68, 0.55) if p["tusks"] else (0.45, 0.36, 0.26)),
                      sd + 5, 0.2, cells=16)
    if p["tusks"]:
        horn[Hh // 2:] = tex.mottle(tex.fill(W, Hh - Hh // 2, (0.10, 0.08, 0.07)), sd + 6, 0.3, cells=32)
    return np.clip(np.vstack([top, legs, head, horn]), 0, 1)


def model(p, bl):
    pos = {n: (Vector(h), Vector(t)) for n, h, t, _ in bl}
    R = lambda k: core.band_rect(k, 4)  # noqa: E731
    mb = core.Mesh()
    y0, y1, zc, rs, rv = p["body"]
    n = 9
    pts, rad = [], []
    for i in range(n):
        k = i / (n - 1)
        y = y0 + (y1 - y0) * k
        prof = math.sin(math.pi * (0.08 + 0.84 * k)) ** 0.6
        chest = 1.0 + 0.15 * k
        pts.append((0, y, zc + 0.04 * math.sin(math.pi * k)))
        rad.append((rs * prof * chest, rv * prof * chest))
    mb.tube(pts, rad, segs=12, uv=R(0), bones=("Hips", "Spine", "Neck"), side=(1, 0, 0))
    (n0, n1), (h0, h1) = p["neck"], p["head"]
    n0, n1, h0, h1 = map(Vector, (n0, n1, h0, h1))
    nr = rv * 0.55
    mb.tube([n0 + (n0 - n1).normalized() * 0.05, n0, n0.lerp(n1, 0.5), n1],
            [nr * 1.1, nr, nr * 0.8, nr * 0.7], segs=10, uv=R(0), bones=("Spine", "Neck", "Head"),
            caps=(False, False))
    hr0, hr1 = p["head_r"]
    hd = (h1 - h0)
    mb.tube([h0 - hd * 0.2, h0, h0 + hd * 0.5, h1, h1 + hd * 0.06],
            [hr0 * 0.8, hr0 * 1.05, (hr0 + hr1) * 0.55, hr1, hr1 * 0.5], segs=10, uv=R(2),
            bones=("Head",))
    side = hd.cross(Vector((0, 0, 1))).normalized()
    for sgn in (1, -1):
        base = h0 + Vector((0, 0.02, hr0 * 0.8)) + side * sgn * hr0 * 0.7
        tip = base + Vector((sgn * p["ears"] * 0.7, 0.05, p["ears"] * 0.6))
        mb.tube([base, tip], [(0.03, 0.012), (0.008, 0.004)], segs=5, uv=R(2), bones=("Head",))
        if p["antlers"]:
            a0 = h0 + Vector((sgn * 0.04, 0.0, hr0 * 0.9))
            a1 = a0 + Vector((sgn * 0.12, 0.05, 0.18))
            a2 = a1 + Vector((sgn * 0.08, 0.02, 0.18))
            mb.tube([a0, a1, a2], [0.018, 0.013, 0.006], segs=5, uv=R(3), bones=("Head",))
            for k, d in ((0.4, Vector((0, -0.1, 0.1))), (0.9, Vector((sgn * 0.04, -0.08, 0.12)))):
                b0 = a0.lerp(a1, k) if k < 1 else a1
                mb.tube([b0, b0 + d], [0.011, 0.004], segs=4, uv=R(3), bones=("Head",))
            mb.tube([a2, a2 + Vector((sgn * 0.02, -0.06, 0.08))], [0.008, 0.003], segs=4, uv=R(3),
                    bones=("Head",))
        if p["tusks"]:
            t0 = h1 + Vector((sgn * 0.05, 0.05, -0.01))
            mb.tube([t0, t0 + Vector((sgn * 0.03, -0.03, 0.07))], [0.012, 0.003], segs=5,
                    uv=(0, 0.14, 1, 0.24),
                    bones=("Head",))
    if p["tusks"]:
        # Snout disc and a bristly ridge along the back.
        mb.tube([h1 - hd.normalized() * 0.01, h1 + hd.normalized() * 0.02], [hr1 * 1.25, hr1 * 1.2],
                segs=8, uv=R(2), bones=("Head",))
        ridge = [(0, y0 + (y1 - y0) * k, zc + rv * 0.92 + 0.05 * math.sin(math.pi * k) + 0.04 * k)
                 for k in (0.15, 0.4, 0.65, 0.9)]
        mb.tube(ridge, [(0.02, 0.05), (0.03, 0.07), (0.035, 0.09), (0.02, 0.06)], segs=4,
                uv=(0, 0.01, 1, 0.11),
                bones=("Hips", "Spine"), side=(1, 0, 0))
    lr0, lr1 = p["leg_r"]
    for s in ("L", "R"):
        fu, fl, ff = (pos["Front%s_%s" % (k, s)] for k in ("Upper", "Lower", "Foot"))
        mb.tube([fu[0] + Vector((0, 0, 0.1)), fu[0], fu[0].lerp(fu[1], 0.6), fu[1], fl[0].lerp(fl[1], 0.5),
                 fl[1], ff[1]],
                [lr0 * 1.6, lr0 * 1.3, lr0, lr1 * 1.2, lr1, lr1 * 1.05, lr1 * 0.9], segs=7, uv=R(1),
                bones=("Spine", "FrontUpper_" + s, "FrontLower_" + s, "FrontFoot_" + s))
        ru, rm, rl, rf = (pos["Rear%s_%s" % (k, s)] for k in ("Upper", "Mid", "Lower", "Foot"))
        mb.tube([ru[0] + Vector((0, 0, 0.08)), ru[0], ru[0].lerp(ru[1], 0.5), ru[1], rm[1],
                 rl[0].lerp(rl[1], 0.5), rl[1], rf[1]],
                [lr0 * 2.0, lr0 * 1.8, lr0 * 1.4, lr0, lr1 * 1.1, lr1, lr1 * 1.05, lr1 * 0.9], segs=7,
                uv=R(1), bones=("Hips", "RearUpper_" + s, "RearMid_" + s, "RearLower_" + s, "RearFoot_" + s))
    t0, t1 = pos["Tail"]
    mb.tube([t0, t0.lerp(t1, 0.5), t1], [0.035, 0.03, 0.01], segs=6, uv=R(0), bones=("Hips", "Tail"))
    return mb


# ---------------------------------------------------------------- clips

def legs(P, phases, swing, lift):
    """phases: per leg (front/rear, side) -> phase in radians."""
    for (fr, s), q in phases.items():
        sw = swing * math.sin(q)
        up = lift * max(0.0, math.cos(q)) ** 2
        if fr == "F":
            P["FrontUpper_" + s] = (-sw, 0, 0)
            P["FrontLower_" + s] = (up * 1.6, 0, 0)
            P["FrontFoot_" + s] = (up * 0.6, 0, 0)
        else:
            P["RearUpper_" + s] = (-sw - up * 0.5, 0, 0)
            P["RearMid_" + s] = (up * 0.6, 0, 0)
            P["RearLower_" + s] = (-up * 1.2, 0, 0)
            P["RearFoot_" + s] = (up * 0.8, 0, 0)
    return P


def pose(clip, t, L, p):
    ph = 2 * math.pi * t / L
    P = {}
    if clip == "walk":
        legs(P, {("R", "L"): ph, ("F", "L"): ph + math.pi / 2, ("R", "R"): ph + math.pi,
                 ("F", "R"): ph + 3 * math.pi / 2}, 18, 35)
        P["Hips"] = ((1.5 * math.sin(2 * ph), 0, 2 * math.sin(ph)), (0, 0, -0.012 * abs(math.cos(ph))))
        P["Neck"] = (3 * math.sin(2 * ph + 1), 0, 0)
        P["Head"] = (-3 * math.sin(2 * ph + 1), 0, 0)
        P["Tail"] = (0, 0, 10 * math.sin(ph))
    elif clip == "run":
        legs(P, {("R", "L"): ph, ("R", "R"): ph + 0.5, ("F", "L"): ph + math.pi,
                 ("F", "R"): ph + math.pi + 0.5}, 38, 70)
        P["Hips"] = ((6 * math.sin(ph), 0, 0), (0, 0, 0.06 * max(0.0, math.sin(ph + 0.8)) - 0.03))
        P["Spine"] = (-5 * math.sin(ph), 0, 0)
        P["Neck"] = (-12 + 6 * math.sin(ph + 1), 0, 0)
        P["Head"] = (8, 0, 0)
        P["Tail"] = (-30, 0, 0)
    elif clip == "idle":
        P["Neck"] = (2 * math.sin(ph), 0, 14 * math.sin(ph))
        P["Head"] = (4 * math.sin(2 * ph), 0, 10 * math.sin(ph))
        P["Hips"] = ((0.8 * math.sin(ph), 0, 0), (0, 0, 0.004 * math.sin(2 * ph)))
        P["Tail"] = (0, 0, 20 * max(0.0, math.sin(3 * ph)) ** 3)
        legs(P, {("R", "L"): 0, ("F", "L"): 0, ("R", "R"): 0, ("F", "R"): 0}, 0, 0)
    elif clip == "eat":
        down = 85 if p["antlers"] else 38
        chew = 4 * math.sin(4 * ph)
        lift = 10 * max(0.0, math.sin(ph)) ** 4
        P["Neck"] = (down - lift, 0, 5 * math.sin(ph))
        P["Head"] = ((30 if p["antlers"] else 20) + chew, 0, 0)
        P["Spine"] = (6, 0, 0)
        P["FrontUpper_L"] = (-8, 0, 0)
        P["FrontUpper_R"] = (6, 0, 0)
        P["Tail"] = (0, 0, 15 * math.sin(2 * ph))
    else:
        raise KeyError(clip)
    return P


def make(p):
    core.reset()
    bl = bones(p)
    r = rig.Rig(p["name"], bl)
    mat = core.material(p["name"] + "Coat", p["coat"], tex=core.image(p["name"], paint(p)), rough=0.9)
    mb = model(p, bl)
    obj = mb.build(p["name"] + "Body", [mat])
    r.skin(obj, mb, falloff=0.03)
    for clip, length in CLIPS:
        r.clip(clip, length, lambda t, c=clip, ln=length: pose(c, t, ln, p))
    return {"tris": mb.tri_count()}


def assets():
    return [("deer.glb", lambda: make(DEER)), ("boar.glb", lambda: make(BOAR))]

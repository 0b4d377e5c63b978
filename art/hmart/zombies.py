"""Zombies: five looks on the one humanoid rig, all carrying the same fifteen clips."""
import math

import numpy as np
from mathutils import Vector

from . import core, humanoid as H, items, rig, tex

W, BH = 256, 64          # atlas width, band height (8 bands -> 256 x 512)

# Look of each zombie. Colours are sRGB. scale is applied on the rig's root node,
# so every zombie shares the skeleton and the clips exactly.
LOOKS = {
    "ZombieWalker": dict(
        seed=11, scale=1.0, build=dict(girth=1.0, limb=1.0),
        skin=(0.50, 0.56, 0.42), shirt=(0.68, 0.72, 0.74), pants=(0.33, 0.24, 0.15),
        shoes=(0.16, 0.12, 0.09), hair=(0.12, 0.09, 0.06), sleeve=0.35, torn=0.55,
        blood=14, shirt_kind="buttons"),
    "ZombieRunner": dict(
        seed=23, scale=1.0, build=dict(girth=0.84, depth=0.9, limb=0.78, shoulders=0.95),
        skin=(0.66, 0.66, 0.56), shirt=(0.66, 0.10, 0.07), pants=(0.12, 0.16, 0.27),
        shoes=(0.80, 0.80, 0.78), hair=(0.30, 0.20, 0.10), sleeve=0.92, torn=0.25,
        blood=8, shirt_kind="hoodie", hood=True),
    "ZombieSledge": dict(
        seed=37, scale=1.12, build=dict(girth=1.22, depth=1.15, limb=1.25, shoulders=1.15, belly=0.03),
        skin=(0.52, 0.46, 0.40), shirt=(0.22, 0.23, 0.25), pants=(0.20, 0.24, 0.30),
        shoes=(0.10, 0.09, 0.08), hair=None, sleeve=0.30, torn=0.3, blood=10,
        shirt_kind="vest", item="sledge"),
    "ZombieBottle": dict(
        seed=41, scale=1.0, build=dict(girth=1.06, limb=1.0, belly=0.05),
        skin=(0.47, 0.52, 0.36), shirt=(0.20, 0.42, 0.20), pants=(0.40, 0.36, 0.26),
        shoes=(0.20, 0.14, 0.10), hair=(0.08, 0.07, 0.06), sleeve=0.62, torn=0.3, blood=8,
        shirt_kind="plaid", item="bottle", cap=(0.75, 0.12, 0.08)),
    "ZombieBig": dict(
        seed=53, scale=3.0, build=dict(girth=1.75, depth=1.6, limb=1.75, shoulders=1.35, belly=0.1,
                                       head=0.86),
        skin=(0.48, 0.42, 0.46), shirt=None, pants=(0.28, 0.27, 0.22),
        shoes=None, hair=None, sleeve=0.0, torn=0.0, blood=18, shirt_kind="bare", shorts=0.55),
}

CLIPS = [("Walk", 1.0), ("WalkAxe", 1.2), ("WalkBottle", 1.0), ("Run", 0.7), ("RunBottle", 0.7),
         ("Attack", 1.1), ("AttackBottle", 1.0), ("Kick", 1.0), ("AttackAxe", 2.0), ("Hit", 1.0),
         ("Idle", 2.0), ("Idle2", 2.0), ("Death01", 2.0), ("Death22", 2.0), ("Death11", 2.0)]
LOOPING = {"Walk", "WalkAxe", "WalkBottle", "Run", "RunBottle", "Idle", "Idle2"}


# ---------------------------------------------------------------- texture

def _band(rgb, seed, mott=0.22):
    return tex.mottle(tex.fill(W, BH, rgb), seed, mott, cells=8)


def _s_grid():
    """s along the part (0 = bottom row of a band = first point of the tube), u around it."""
    r, c = np.mgrid[0:BH, 0:W].astype(float)
    return 1 - r / (BH - 1), c / (W - 1)


def _skin(L, seed):
    img = _band(L["skin"], seed, 0.28)
    veins = np.abs(tex.fbm(W, BH, 6, 4, seed + 1) - 0.5)
    img = tex.mix(img, tex.color(np.array(L["skin"]) * 0.55 + np.array([0.1, 0.0, 0.12])),
                  tex.smoothstep(0.025, 0.0, veins) * 0.6)
    img = tex.grime(img, seed + 2, 0.45)
    return img


def _blood(img, seed, n, rmax=9):
    return tex.splats(img, seed, n, (0.30, 0.02, 0.02), 2, rmax)


def _cloth(rgb, seed, kind="plain"):
    img = _band(rgb, seed, 0.15)
    if kind == "plaid":
        a = tex.stripes(W, BH, 24, 7)
        b = tex.stripes(W, BH, 24, 7, horizontal=True)
        img = tex.mix(img, tex.color((0.55, 0.12, 0.08)), np.maximum(a, b) * 0.55)
        img = tex.mix(img, tex.color((0.05, 0.05, 0.04)), a * b * 0.6)
    weave = tex.stripes(W, BH, 2, 1) * 0.06
    img = img * (1 - weave)[:, :, None]
    return tex.grime(img, seed + 3, 0.55)


def _torn(img, under, seed, amount):
    """Holes and ragged tears showing `under`, edged with dark stains."""
    if amount <= 0:
        return img
    n = tex.fbm(W, BH, 5, 4, seed)
    hole = tex.smoothstep(1 - amount * 0.5, 1 - amount * 0.5 + 0.03, n)
    edge = tex.smoothstep(1 - amount * 0.5 - 0.07, 1 - amount * 0.5, n) - hole
    img = tex.mix(img, tex.color((0.18, 0.06, 0.04)), np.clip(edge, 0, 1) * 0.7)
    return tex.mix(img, under, hole)


def paint(L):
    sd = L["seed"] * 100
    s, u = _s_grid()
    skin = _skin(L, sd + 1)
    ragged = (tex.fbm(W, BH, 16, 2, sd + 4) - 0.5) * 0.12
    # -- skin band (neck, bare parts)
    b_skin = _blood(skin.copy(), sd + 5, 3)
    # -- head: skin, sockets, mouth, hair
    head = _skin(L, sd + 7)
    front = np.minimum(np.abs(u - 0.5), 1 - np.abs(u - 0.5))
    for ex in (0.44, 0.56):
        d = np.sqrt(((u - ex) / 0.05) ** 2 + ((s - 0.56) / 0.09) ** 2)
        head = tex.mix(head, tex.color((0.12, 0.04, 0.04)), tex.smoothstep(1.0, 0.4, d) * 0.85)
    dm = np.sqrt(((u - 0.5) / 0.075) ** 2 + ((s - 0.33) / 0.035) ** 2)
    head = tex.mix(head, tex.color((0.10, 0.02, 0.02)), tex.smoothstep(1.0, 0.6, dm))
    teeth = (tex.stripes(W, BH, 4, 2) * tex.smoothstep(0.9, 0.5, dm) *
             (np.abs(s - 0.335) < 0.012)).astype(float)
    head = tex.mix(head, tex.color((0.75, 0.70, 0.52)), teeth * 0.8)
    drip = tex.smoothstep(0.035, 0.0, np.abs(u - 0.52 + 0.01 * np.sin(s * 40))) * (s < 0.33) * (s > 0.05)
    head = tex.mix(head, tex.color((0.35, 0.02, 0.02)), drip * 0.8)
    if L.get("hair"):
        back = 1 - tex.smoothstep(0.12, 0.3, front)   # 1 at the back of the head
        line = 0.80 - 0.32 * back + ragged
        hair = tex.mottle(tex.fill(W, BH, L["hair"]), sd + 8, 0.35, cells=32)
        head = tex.mix(head, hair, tex.smoothstep(line - 0.02, line + 0.02, s))
    else:
        head = _blood(head, sd + 9, 2, 6)
    # -- torso: pants below the hem, shirt to the collar
    pants = _cloth(L["pants"], sd + 10)
    if L["shirt_kind"] == "bare":
        torso = _skin(L, sd + 11)
        scar = (np.abs(s - 0.55 - 0.15 * (u - 0.5)) < 0.012) & (np.abs(u - 0.45) < 0.12)
        torso = tex.mix(torso, tex.color((0.35, 0.08, 0.08)), scar.astype(float))
        stitch = scar & (tex.stripes(W, BH, 5, 1) > 0)
        torso = tex.mix(torso, tex.color((0.1, 0.08, 0.06)), tex.stripes(W, BH, 6, 1) *
                        (np.abs(s - 0.55 - 0.15 * (u - 0.5)) < 0.03) * (np.abs(u - 0.45) < 0.12))
        del stitch
        hem = 0.2
    else:
        kind = "plaid" if L["shirt_kind"] == "plaid" else "plain"
        torso = _cloth(L["shirt"], sd + 12, kind)
        if L["shirt_kind"] == "buttons":
            placket = np.abs(u - 0.5) < 0.008
            torso = tex.mix(torso, tex.color(np.array(L["shirt"]) * 0.8), placket.astype(float))
            btn = placket & (np.mod(s * 8, 1) < 0.15)
            torso = tex.mix(torso, tex.color((0.9, 0.9, 0.85)), btn.astype(float))
        if L["shirt_kind"] == "hoodie":
            pocket = (np.abs(u - 0.5) < 0.09) & (s > 0.3) & (s < 0.5)
            torso = tex.mix(torso, tex.color(np.array(L["shirt"]) * 0.7), pocket * 0.6)
            cord = (np.abs(np.abs(u - 0.5) - 0.02) < 0.004) & (s > 0.72) & (s < 0.9)
            torso = tex.mix(torso, tex.color((0.9, 0.9, 0.9)), cord.astype(float))
        if L["shirt_kind"] == "vest":
            vest = _cloth((0.95, 0.42, 0.04), sd + 13)
            for sv in (0.42, 0.58):
                band = np.abs(s - sv) < 0.035
                vest = tex.mix(vest, tex.color((0.85, 0.85, 0.75)), band * 0.9)
            opening = np.abs(u - 0.5) < 0.035 + 0.02 * s
            torso = tex.mix(vest, torso, opening.astype(float))
        torso = _torn(torso, skin, sd + 14, L["torn"])
        hem = 0.22
        v_neck = (s > 0.9 - 0.5 * np.maximum(0, 0.06 - np.abs(u - 0.5))) & (np.abs(u - 0.5) < 0.06)
        torso = tex.mix(torso, skin, ((s > 0.93) | v_neck).astype(float))
    belt = (s < hem + ragged * (L["torn"] > 0.4)) & (s > hem - 0.05)
    torso = tex.mix(torso, pants, (s < hem + ragged * (L["torn"] > 0.4)).astype(float))
    torso = tex.mix(torso, tex.color((0.08, 0.06, 0.04)), (belt & (s > hem - 0.03)) * 0.8)
    torso = _blood(torso, sd + 15, L["blood"])
    # -- arms: sleeve from the shoulder
    arm = skin.copy()
    if L["sleeve"] > 0:
        sleeve = _torn(_cloth(L["shirt"], sd + 16, "plaid" if L["shirt_kind"] == "plaid" else "plain"),
                       skin, sd + 17, L["torn"] * 0.7)
        cut = L["sleeve"] + ragged * (1 if L["torn"] > 0.4 else 0.2)
        arm = tex.mix(arm, sleeve, (s < cut).astype(float))
    arm = _blood(arm, sd + 18, 4)
    # -- legs: trousers (or shorts) from the hip
    leg = _torn(pants.copy(), skin, sd + 19, L["torn"] * 0.6)
    if L.get("shorts"):
        leg = tex.mix(leg, skin, (s > L["shorts"] + ragged).astype(float))
    leg = _blood(leg, sd + 20, 5)
    # -- feet
    if L["shoes"] is None:
        foot = tex.grime(skin.copy(), sd + 21, 0.8)
    else:
        foot = tex.grime(_band(L["shoes"], sd + 22, 0.1), sd + 23, 0.5)
        sole = (np.abs(np.cos(u * 2 * np.pi)) > 0.0) & (np.abs(u - 0.5) > 0.3)
        del sole
    # -- hands: dirtier skin, bloody fingertips
    hand = tex.grime(skin.copy(), sd + 24, 0.7)
    hand = tex.mix(hand, tex.color((0.32, 0.03, 0.03)), tex.smoothstep(0.7, 1.0, s) * 0.6)
    # -- misc: cap / hood cloth
    misc = _cloth(L.get("cap") or L["shirt"] or (0.3, 0.3, 0.3), sd + 25)
    atlas = np.vstack([b_skin, head, torso, arm, leg, foot, hand, misc])
    return np.clip(atlas, 0, 1)


# ---------------------------------------------------------------- model

def build_mesh(L):
    p = L["build"]
    mb = core.Mesh()
    H.body(mb, p)
    hs = p.get("head", 1.0)
    R = core.band_rect
    if L.get("shirt_kind") in ("buttons", "plaid", "vest", "hoodie"):
        # A loose, torn shirt tail hanging past the belt.
        g = p.get("girth", 1.0)
        dp = p.get("depth", 1.0)
        belly = p.get("belly", 0.0)
        pts = [(0, 0, 1.02), (0, 0, 0.95), (0, 0, 0.90)]
        rad = [(0.158 * g, (0.107 + belly * 0.6) * dp), (0.170 * g, 0.115 * dp),
               (0.172 * g, 0.117 * dp)]
        tail = core.Mesh()
        tail.tube(pts, rad, segs=12, mat=0, uv=(0, 0.69, 1, 0.70), caps=(False, False),
                  bones=("Hips", "upperBody"))
        # Tear the hem: pull bottom-ring vertices up by a seeded amount (26..38 is that ring,
        # 38 repeating 26 at the UV seam).
        r = tex.rng(L["seed"])
        for i in range(26, 38):
            tail.verts[i].z += r.rand() * 0.07
        tail.verts[38].z = tail.verts[26].z
        mb.merge(tail)
    if L.get("hood"):
        mb.ellipsoid((0, 0.07, 1.47), (0.13 * p.get("girth", 1), 0.08, 0.07), segs=10, rings=5,
                     uv=R(H.B_MISC), bones=("Chest", "Neck"))
    if L.get("cap"):
        mb.ellipsoid((0, -0.012, 1.72), (0.097 * hs, 0.11 * hs, 0.07 * hs), segs=10, rings=4,
                     uv=R(H.B_MISC), bones=("Head",), squash_bottom=0.2)
        mb.box((0, -0.14 * hs, 1.72), (0.15 * hs, 0.09, 0.012), uv=R(H.B_MISC), bones=("Head",))
    eyes = core.Mesh()
    for x in (0.034, -0.034):
        eyes.ellipsoid((x * hs, -0.101 * hs, 1.677), (0.017 * hs, 0.012 * hs, 0.014 * hs),
                       segs=6, rings=3, bones=("Head",))
    return mb, eyes


def make(name):
    L = LOOKS[name]
    core.reset()
    r = rig.Rig(name, H.bones())
    skin_mat = core.material(name + "Skin", L["skin"], tex=core.image(name, paint(L)), rough=0.85)
    eye_mat = core.material("ZombieEyes", (1.0, 0.65, 0.1), rough=0.3,
                            emission=(1.0, 0.55, 0.05), emission_strength=4.0)
    mb, eyes = build_mesh(L)
    body = mb.build(name + "Body", [skin_mat])
    r.skin(body, mb)
    eo = eyes.build(name + "Eyes", [eye_mat])
    r.skin(eo, eyes)
    held = None
    palm = (r.bone_point("Hand_R", 0.45) + Vector((0.0, -0.005, 0)))
    if L.get("item") == "sledge":
        held, hb = items.sledgehammer(palm, (0, -0.55, -0.835))
    elif L.get("item") == "bottle":
        held, hb = items.bottle(palm + Vector((0, 0.05, -0.1)), (0, -0.4, 0.916))
    if held is not None:
        r.attach(held, "Hand_R")
    tris = mb.tri_count() + eyes.tri_count()
    for clip, length in CLIPS:
        r.clip(clip, length, lambda t, c=clip, ln=length: pose(c, t, ln))
    r.obj.scale = (L["scale"],) * 3
    return r, tris


# ---------------------------------------------------------------- clips

THIGH, SHIN = 0.4203, 0.4262


def grounded(P, extra=0.0):
    """Lowers the hips so the longer leg just reaches the ground."""
    ext = []
    hp = P.get("Hips", ((0, 0, 0), (0, 0, 0)))
    hr, hl = rig._split(hp)
    pitch = hr[0]
    for s in ("L", "R"):
        th = P.get("Thigh_" + s, (0, 0, 0))
        sh = P.get("Shin_" + s, (0, 0, 0))
        a = math.radians(th[0] + pitch)
        b = math.radians(th[0] + pitch - sh[0])
        sp = math.cos(math.radians(th[1]))
        ext.append((THIGH * math.cos(a) + SHIN * math.cos(b)) * sp)
    dz = max(ext) - (THIGH + SHIN) + extra
    hl = hl or (0, 0, 0)
    P["Hips"] = (hr, (hl[0], hl[1], hl[2] + dz))
    return P


def stance(P=None, lean=12.0):
    P = P if P is not None else {}
    H.spine(P, lean=lean, neck=-8, head=10, head_tilt=6)
    H.arm(P, "L", raise_=12, spread=4, elbow=22, twist=10)
    H.arm(P, "R", raise_=8, spread=4, elbow=18, twist=10)
    H.leg(P, "L", lift=5, knee=9, foot=-4)
    H.leg(P, "R", lift=3, knee=6, foot=-3)
    H.hips(P, pitch=2)
    return grounded(P)


def hold_sledge(P, swing=0.0):
    H.arm(P, "R", raise_=6 + swing, spread=3, elbow=8, twist=4, hand=0)
    return P


def hold_bottle(P, swing=0.0):
    H.arm(P, "R", raise_=30 + swing, spread=8, elbow=75, twist=20, hand=10)
    return P


def walk(t, L, amp=24.0, lean=16.0, heavy=1.0, arms="zombie"):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=lean, bend=4 * math.sin(ph), twist=7 * math.sin(ph), neck=-10,
            head=12 + 3 * math.sin(2 * ph), head_tilt=10 + 5 * math.sin(ph),
            head_turn=-5 * math.sin(ph))
    for s, off, lim in (("L", 0.0, 1.0), ("R", math.pi, 0.7 * heavy + 0.3 * (1 - heavy))):
        q = ph + off
        lift = amp * math.sin(q) * (0.85 + 0.15 * lim)
        knee = 8 + 34 * lim * max(0.0, math.cos(q)) ** 2 + 6 * max(0.0, -math.sin(q))
        foot = 8 * math.sin(q) - 6 * max(0.0, math.cos(q))
        H.leg(P, s, lift=lift, knee=knee, foot=foot, spread=2, turn=3)
    if arms == "zombie":
        H.arm(P, "L", raise_=72 + 6 * math.sin(ph), spread=8, elbow=18 + 6 * math.sin(ph + 1), twist=5,
              hand=-10)
        H.arm(P, "R", raise_=50 - 8 * math.sin(ph), spread=12, elbow=30, twist=5, hand=-5)
    else:
        H.arm(P, "L", raise_=40 - 14 * math.sin(ph), spread=10, elbow=25, twist=8)
        H.arm(P, "R", raise_=10 + 8 * math.sin(ph), spread=6, elbow=15, twist=8)
    H.hips(P, x=0.015 * math.sin(ph), pitch=3, roll=4 * math.sin(ph), yaw=6 * math.sin(ph))
    return grounded(P)


def run(t, L):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=26, bend=3 * math.sin(ph), twist=10 * math.sin(ph), neck=-22, head=8,
            head_tilt=6 * math.sin(ph))
    for s, off in (("L", 0.0), ("R", math.pi)):
        q = ph + off
        lift = 38 * math.sin(q) + 8
        knee = 22 + 75 * max(0.0, math.cos(q)) ** 1.5 + 15 * max(0.0, -math.sin(q))
        H.leg(P, s, lift=lift, knee=knee, foot=12 * math.sin(q), spread=3)
    H.arm(P, "L", raise_=85 + 18 * math.sin(ph + math.pi), spread=10, elbow=25, twist=5, hand=-15)
    H.arm(P, "R", raise_=70 + 18 * math.sin(ph), spread=12, elbow=30, twist=5, hand=-15)
    H.hips(P, pitch=6, roll=3 * math.sin(ph), yaw=8 * math.sin(ph))
    return grounded(P, extra=0.035 * abs(math.sin(2 * ph)))


def attack(t):
    S = stance()
    wind = {}
    H.spine(wind, lean=-4, neck=-12, head=-8)
    H.arm(wind, "L", raise_=150, spread=22, elbow=35, twist=5)
    H.arm(wind, "R", raise_=145, spread=22, elbow=35, twist=5)
    H.leg(wind, "L", lift=6, knee=12)
    H.leg(wind, "R", lift=-4, knee=8)
    H.hips(wind, y=0.04, pitch=-2)
    strike = {}
    H.spine(strike, lean=38, neck=-20, head=10)
    H.arm(strike, "L", raise_=62, spread=8, elbow=6, twist=5, hand=-20)
    H.arm(strike, "R", raise_=55, spread=8, elbow=6, twist=5, hand=-20)
    H.leg(strike, "L", lift=32, knee=38, foot=-5)
    H.leg(strike, "R", lift=-14, knee=12, foot=8)
    H.hips(strike, y=-0.12, pitch=6)
    hold = rig.blend(strike, S, 0.3)
    keys = [(0.0, S), (0.38, grounded(wind)), (0.55, grounded(strike), rig.ease_in),
            (0.75, grounded(hold)), (1.1, S)]
    return rig.keyed(t, keys)


def attack_bottle(t):
    S = hold_bottle(stance())
    wind = {}
    H.spine(wind, lean=-6, twist=-28, neck=-10, head=0, head_turn=20)
    H.arm(wind, "L", raise_=70, spread=20, elbow=15)
    H.arm(wind, "R", raise_=150, spread=30, elbow=95, twist=-10, hand=-30)
    H.leg(wind, "L", lift=18, knee=14)
    H.leg(wind, "R", lift=-10, knee=10)
    H.hips(wind, y=0.05, yaw=-10)
    release = {}
    H.spine(release, lean=18, twist=12, neck=-15, head=5)
    H.arm(release, "L", raise_=30, spread=15, elbow=30)
    H.arm(release, "R", raise_=110, spread=10, elbow=10, twist=10, hand=20)
    H.leg(release, "L", lift=22, knee=20)
    H.leg(release, "R", lift=-14, knee=10)
    H.hips(release, y=-0.06, yaw=8)
    follow = {}
    H.spine(follow, lean=30, twist=26, neck=-15, head=12)
    H.arm(follow, "L", raise_=15, spread=10, elbow=25)
    H.arm(follow, "R", raise_=45, spread=0, elbow=15, twist=20, hand=10)
    H.leg(follow, "L", lift=20, knee=25)
    H.leg(follow, "R", lift=-10, knee=15)
    H.hips(follow, y=-0.08, yaw=12)
    keys = [(0.0, S), (0.4, grounded(wind)), (0.55, grounded(release), rig.ease_in),
            (0.72, grounded(follow)), (1.0, S)]
    return rig.keyed(t, keys)


def kick(t):
    S = stance()
    chamber = {}
    H.spine(chamber, lean=-4, neck=-10, head=8)
    H.arm(chamber, "L", raise_=45, spread=40, elbow=30)
    H.arm(chamber, "R", raise_=35, spread=45, elbow=30)
    H.leg(chamber, "L", lift=4, knee=14)
    H.leg(chamber, "R", lift=72, knee=95, foot=10)
    extend = {}
    H.spine(extend, lean=-14, neck=-5, head=12)
    H.arm(extend, "L", raise_=50, spread=45, elbow=25)
    H.arm(extend, "R", raise_=25, spread=50, elbow=20)
    H.leg(extend, "L", lift=2, knee=12)
    H.leg(extend, "R", lift=80, knee=8, foot=-25)
    H.hips(extend, y=0.03, pitch=-6)
    back = rig.blend(chamber, S, 0.2)
    keys = [(0.0, S), (0.3, grounded(chamber)), (0.45, grounded(extend), rig.ease_out),
            (0.62, grounded(back)), (1.0, S)]
    return rig.keyed(t, keys)


def attack_axe(t):
    S = hold_sledge(stance())
    lift = {}
    H.spine(lift, lean=4, twist=-15, neck=-10)
    H.arm(lift, "L", raise_=60, spread=10, elbow=40)
    H.arm(lift, "R", raise_=70, spread=10, elbow=50, hand=-40)
    H.leg(lift, "L", lift=10, knee=12)
    H.leg(lift, "R", lift=0, knee=8)
    over = {}
    H.spine(over, lean=-14, twist=-5, neck=-16, head=-6)
    H.arm(over, "L", raise_=160, spread=15, elbow=55)
    H.arm(over, "R", raise_=168, spread=12, elbow=65, hand=-45)
    H.leg(over, "L", lift=16, knee=14)
    H.leg(over, "R", lift=-6, knee=8)
    H.hips(over, y=0.05, pitch=-4)
    slam = {}
    H.spine(slam, lean=42, twist=6, neck=-25, head=8)
    H.arm(slam, "L", raise_=55, spread=8, elbow=10)
    H.arm(slam, "R", raise_=62, spread=4, elbow=5, hand=-35)
    H.leg(slam, "L", lift=38, knee=55, foot=-5)
    H.leg(slam, "R", lift=-18, knee=25, foot=10)
    H.hips(slam, y=-0.16, pitch=8)
    stuck = rig.add(slam, {"upperBody": (4, 0, 0)})
    keys = [(0.0, S), (0.5, grounded(lift)), (0.9, grounded(over)),
            (1.15, grounded(slam), rig.ease_in), (1.5, grounded(stuck)), (2.0, S)]
    return rig.keyed(t, keys)


def hit(t):
    S = stance()
    rec = {}
    H.spine(rec, lean=-22, twist=10, neck=-15, head=-30, head_tilt=-10)
    H.arm(rec, "L", raise_=55, spread=40, elbow=45)
    H.arm(rec, "R", raise_=40, spread=45, elbow=50)
    H.leg(rec, "L", lift=15, knee=20)
    H.leg(rec, "R", lift=-5, knee=12)
    H.hips(rec, y=0.08, pitch=-6)
    sway = stance(lean=20)
    keys = [(0.0, S), (0.12, grounded(rec), rig.ease_out), (0.45, sway), (1.0, S)]
    return rig.keyed(t, keys)


def idle(t, L):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=14 + 2 * math.sin(ph), bend=3 * math.sin(ph), neck=-8,
            head=12 + 4 * math.sin(ph * 2), head_tilt=8 * math.sin(ph), head_turn=6 * math.sin(ph))
    H.arm(P, "L", raise_=14 + 4 * math.sin(ph), spread=4, elbow=24, twist=10)
    H.arm(P, "R", raise_=10 - 4 * math.sin(ph), spread=4, elbow=20, twist=10)
    H.leg(P, "L", lift=5, knee=9 + 4 * (1 + math.sin(ph)), foot=-4)
    H.leg(P, "R", lift=3, knee=6 + 4 * (1 - math.sin(ph)), foot=-3)
    H.hips(P, x=0.025 * math.sin(ph), pitch=2, roll=2.5 * math.sin(ph))
    return grounded(P)


def idle2(t, L):
    ph = 2 * math.pi * t / L
    P = {}
    jitter = 3 * math.sin(5 * ph) * max(0.0, math.sin(ph))
    H.spine(P, lean=8 + 3 * math.sin(2 * ph), twist=14 * math.sin(ph), neck=-4,
            head=6 + 6 * math.sin(2 * ph) + jitter, head_turn=38 * math.sin(ph), head_tilt=-6 * math.sin(ph))
    H.arm(P, "L", raise_=28 + 6 * math.sin(ph) + jitter, spread=10, elbow=35, twist=5, hand=-10)
    H.arm(P, "R", raise_=24 - 6 * math.sin(ph), spread=10, elbow=30, twist=5, hand=-10)
    H.leg(P, "L", lift=4, knee=8, foot=-3)
    H.leg(P, "R", lift=4, knee=8, foot=-3)
    H.hips(P, yaw=6 * math.sin(ph), pitch=1)
    return grounded(P)


def death_back(t):
    S = stance()
    buckle = {}
    H.spine(buckle, lean=-18, neck=-10, head=-25)
    H.arm(buckle, "L", raise_=40, spread=30, elbow=40)
    H.arm(buckle, "R", raise_=30, spread=35, elbow=45)
    H.leg(buckle, "L", lift=25, knee=40)
    H.leg(buckle, "R", lift=15, knee=30)
    H.hips(buckle, y=0.05, pitch=-10)
    fall = {}
    H.spine(fall, lean=-10, neck=-5, head=-20)
    H.arm(fall, "L", raise_=80, spread=50, elbow=30)
    H.arm(fall, "R", raise_=70, spread=55, elbow=35)
    H.leg(fall, "L", lift=40, knee=35)
    H.leg(fall, "R", lift=30, knee=25)
    H.hips(fall, y=0.3, z=-0.55, pitch=-50)
    down = {}
    H.spine(down, lean=4, neck=2, head=-4, head_turn=-30)
    H.arm(down, "L", raise_=165, spread=25, elbow=25)
    H.arm(down, "R", raise_=10, spread=65, elbow=30, twist=-30)
    H.leg(down, "L", lift=12, knee=20, foot=20, spread=8)
    H.leg(down, "R", lift=4, knee=6, foot=25, spread=12)
    H.hips(down, y=0.55, z=-0.83, pitch=-88)
    bounce = rig.add(down, {"Hips": ((4, 0, 0), (0, 0, 0.04))})
    keys = [(0.0, S), (0.3, grounded(buckle)), (0.7, fall, rig.ease_in), (0.95, down, rig.ease_in),
            (1.08, bounce, rig.ease_out), (1.25, down, rig.ease_in), (2.0, down)]
    return rig.keyed(t, keys)


def death_front(t, belly=0.0):
    S = stance()
    knees = {}
    H.spine(knees, lean=25, neck=-10, head=25)
    H.arm(knees, "L", raise_=20, spread=15, elbow=20)
    H.arm(knees, "R", raise_=15, spread=15, elbow=25)
    H.leg(knees, "L", lift=50, knee=100)
    H.leg(knees, "R", lift=45, knee=95)
    H.hips(knees, z=-0.32, y=0.0, pitch=5)
    fall = {}
    H.spine(fall, lean=15, neck=-10, head=10)
    H.arm(fall, "L", raise_=90, spread=25, elbow=30)
    H.arm(fall, "R", raise_=85, spread=25, elbow=30)
    H.leg(fall, "L", lift=20, knee=100)
    H.leg(fall, "R", lift=18, knee=95)
    H.hips(fall, y=-0.2, z=-0.5, pitch=40)
    down = {}
    H.spine(down, lean=-4, neck=-20, head=-15, head_turn=35)
    H.arm(down, "L", raise_=160, spread=30, elbow=20)
    H.arm(down, "R", raise_=-10, spread=20, elbow=10, twist=-20)
    H.leg(down, "L", lift=-4, knee=25, foot=-30, spread=6)
    H.leg(down, "R", lift=-2, knee=8, foot=-35, spread=10)
    H.hips(down, y=-0.55, z=-0.82, pitch=88)
    bounce = rig.add(down, {"Hips": ((-4, 0, 0), (0, 0, 0.04))})
    keys = [(0.0, S), (0.35, knees, rig.ease_in), (0.65, fall, rig.ease_in), (0.9, down, rig.ease_in),
            (1.02, bounce, rig.ease_out), (1.18, down, rig.ease_in), (2.0, down)]
    return rig.keyed(t, keys)


def death_side(t):
    S = stance()
    twist = {}
    H.spine(twist, lean=10, twist=35, bend=12, neck=-10, head=15, head_tilt=20)
    H.arm(twist, "L", raise_=40, spread=40, elbow=50)
    H.arm(twist, "R", raise_=20, spread=20, elbow=40)
    H.leg(twist, "L", lift=20, knee=35)
    H.leg(twist, "R", lift=5, knee=20)
    H.hips(twist, yaw=30, z=-0.05)
    fall = {}
    H.spine(fall, lean=10, twist=20, bend=-10, neck=-5, head=5, head_tilt=15)
    H.arm(fall, "L", raise_=70, spread=70, elbow=30)
    H.arm(fall, "R", raise_=30, spread=10, elbow=40)
    H.leg(fall, "L", lift=35, knee=50)
    H.leg(fall, "R", lift=15, knee=30)
    H.hips(fall, yaw=45, roll=-45, x=0.15, z=-0.45)
    down = {}
    H.spine(down, lean=15, twist=10, bend=-8, neck=-5, head=0, head_tilt=25)
    H.arm(down, "L", raise_=100, spread=10, elbow=40)
    H.arm(down, "R", raise_=40, spread=0, elbow=60)
    H.leg(down, "L", lift=45, knee=60)
    H.leg(down, "R", lift=25, knee=50)
    H.hips(down, yaw=55, roll=-86, x=0.35, z=-0.78)
    bounce = rig.add(down, {"Hips": ((0, 3, 0), (0, 0, 0.035))})
    keys = [(0.0, S), (0.35, twist), (0.75, fall, rig.ease_in), (1.0, down, rig.ease_in),
            (1.12, bounce, rig.ease_out), (1.3, down, rig.ease_in), (2.0, down)]
    return rig.keyed(t, keys)


def pose(clip, t, L):
    if clip == "Walk":
        return walk(t, L)
    if clip == "WalkAxe":
        P = walk(t, L, amp=20, lean=20, heavy=1.6, arms="carry")
        return hold_sledge(P, swing=6 * math.sin(2 * math.pi * t / L))
    if clip == "WalkBottle":
        P = walk(t, L, arms="zombie")
        return hold_bottle(P, swing=5 * math.sin(2 * math.pi * t / L))
    if clip == "Run":
        return run(t, L)
    if clip == "RunBottle":
        P = run(t, L)
        return hold_bottle(P, swing=10 + 8 * math.sin(2 * math.pi * t / L))
    if clip == "Attack":
        return attack(t)
    if clip == "AttackBottle":
        return attack_bottle(t)
    if clip == "Kick":
        return kick(t)
    if clip == "AttackAxe":
        return attack_axe(t)
    if clip == "Hit":
        return hit(t)
    if clip == "Idle":
        return idle(t, L)
    if clip == "Idle2":
        return idle2(t, L)
    if clip == "Death01":
        return death_back(t)
    if clip == "Death22":
        return death_front(t)
    if clip == "Death11":
        return death_side(t)
    raise KeyError(clip)


FILES = {"ZombieWalker": "zombie_walker.glb", "ZombieRunner": "zombie_runner.glb",
         "ZombieSledge": "zombie_sledge.glb", "ZombieBottle": "zombie_bottle.glb",
         "ZombieBig": "zombie_big.glb"}


def assets():
    return [(FILES[n], (lambda n=n: _info(make(n)))) for n in LOOKS]


def _info(made):
    r, tris = made
    return {"tris": tris}

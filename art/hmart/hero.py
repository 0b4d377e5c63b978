"""The third-person hero: a survivor in a blue jacket with a backpack, on the humanoid rig."""
import math

import numpy as np

from . import core, humanoid as H, rig, tex
from .zombies import BH, W, grounded

CLIPS = [("Idle", 2.0), ("Walk", 1.0), ("Run", 0.7), ("Jump", 0.8), ("Fall", 1.0),
         ("Attack", 0.9), ("Ability", 1.5), ("Aim", 1.0)]

SKIN = (0.80, 0.60, 0.47)
JACKET = (0.12, 0.28, 0.55)
PANTS = (0.52, 0.45, 0.32)
BOOTS = (0.28, 0.17, 0.09)
HAIR = (0.22, 0.13, 0.06)


def _grid():
    r, c = np.mgrid[0:BH, 0:W].astype(float)
    return 1 - r / (BH - 1), c / (W - 1)


def _cloth(rgb, seed, mott=0.12):
    img = tex.mottle(tex.fill(W, BH, rgb), seed, mott, cells=8)
    return img * (1 - 0.05 * tex.stripes(W, BH, 2, 1))[:, :, None]


def paint():
    s, u = _grid()
    skin = tex.mottle(tex.fill(W, BH, SKIN), 801, 0.08, cells=8)
    head = skin.copy()
    for ex in (0.44, 0.56):
        d = np.sqrt(((u - ex) / 0.03) ** 2 + ((s - 0.56) / 0.05) ** 2)
        head = tex.mix(head, tex.color((0.95, 0.95, 0.92)), (d < 1).astype(float))
        head = tex.mix(head, tex.color((0.25, 0.35, 0.20)), (d < 0.5).astype(float))
        brow = (np.abs(u - ex) < 0.035) & (np.abs(s - 0.64) < 0.012)
        head = tex.mix(head, tex.color(HAIR), brow.astype(float))
    lips = ((np.abs(u - 0.5) < 0.045) & (np.abs(s - 0.34) < 0.012)).astype(float)
    head = tex.mix(head, tex.color((0.62, 0.32, 0.28)), lips)
    front = np.minimum(np.abs(u - 0.5), 1 - np.abs(u - 0.5))
    back = 1 - tex.smoothstep(0.12, 0.3, front)
    line = 0.74 - 0.34 * back + (tex.fbm(W, BH, 16, 2, 802) - 0.5) * 0.05
    hair = tex.mottle(tex.fill(W, BH, HAIR), 803, 0.3, cells=32)
    head = tex.mix(head, hair, tex.smoothstep(line - 0.02, line + 0.01, s))
    jacket = _cloth(JACKET, 804)
    zip_ = np.abs(u - 0.5) < 0.006
    jacket = tex.mix(jacket, tex.color((0.75, 0.75, 0.72)), zip_.astype(float))
    stripe = np.abs(s - 0.62) < 0.03
    jacket = tex.mix(jacket, tex.color((0.90, 0.55, 0.10)), stripe.astype(float))
    pants = _cloth(PANTS, 805)
    torso = tex.mix(jacket, pants, (s < 0.2).astype(float))
    torso = tex.mix(torso, tex.color((0.1, 0.07, 0.05)), ((s > 0.17) & (s < 0.2)).astype(float))
    torso = tex.mix(torso, skin, (s > 0.95).astype(float))
    arm = tex.mix(_cloth(JACKET, 806), tex.color((0.08, 0.14, 0.3)), (s > 0.88).astype(float))
    leg = _cloth(PANTS, 807)
    pocket = (np.abs(s - 0.42) < 0.06) & ((np.abs(u - 0.25) < 0.07) | (np.abs(u - 0.75) < 0.07))
    leg = tex.mix(leg, tex.color(np.array(PANTS) * 0.8), pocket.astype(float))
    foot = tex.mottle(tex.fill(W, BH, BOOTS), 808, 0.2, cells=16)
    hand = tex.mottle(tex.fill(W, BH, (0.15, 0.12, 0.10)), 809, 0.2, cells=16)   # gloves
    pack = tex.grime(_cloth((0.30, 0.34, 0.20), 810), 811, 0.3)
    return np.clip(np.vstack([skin, head, torso, arm, leg, foot, hand, pack]), 0, 1)


def make():
    core.reset()
    r = rig.Rig("Hero", H.bones())
    mat = core.material("HeroSkin", JACKET, tex=core.image("hero", paint()), rough=0.8)
    mb = core.Mesh()
    H.body(mb, dict(girth=1.02, limb=1.05, shoulders=1.08))
    R = core.band_rect
    # Backpack and its straps, collar.
    mb.box((0, 0.17, 1.27), (0.27, 0.13, 0.34), uv=R(H.B_MISC), bones=("Chest",), taper=0.9)
    mb.box((0, 0.24, 1.16), (0.22, 0.05, 0.14), uv=R(H.B_MISC), bones=("Chest",))
    mb.ellipsoid((0, 0.17, 1.10), (0.14, 0.08, 0.06), segs=8, rings=4, uv=R(H.B_MISC),
                 bones=("Chest", "upperBody"))
    mb.tube([(0, 0, 1.45), (0, 0, 1.52)], [(0.085, 0.075), (0.075, 0.068)], segs=10,
            uv=(0, 0.70, 1, 0.72), caps=(False, False), bones=("Chest", "Neck"))
    body = mb.build("HeroBody", [mat])
    r.skin(body, mb)
    for clip, length in CLIPS:
        r.clip(clip, length, lambda t, c=clip, ln=length: pose(c, t, ln))
    return {"tris": mb.tri_count()}


def stand(P=None):
    P = P if P is not None else {}
    H.spine(P, lean=2, neck=-2, head=2)
    H.arm(P, "L", raise_=4, spread=2, elbow=12, twist=15)
    H.arm(P, "R", raise_=4, spread=2, elbow=12, twist=15)
    H.leg(P, "L", lift=2, knee=4, foot=-2)
    H.leg(P, "R", lift=1, knee=3, foot=-2, spread=3)
    return grounded(P)


def gait(t, L, amp, knee_amp, lean, arm_amp, elbow, bounce=0.0):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=lean, twist=-6 * math.sin(ph), neck=-lean * 0.5, head=lean * 0.2)
    for s, off in (("L", 0.0), ("R", math.pi)):
        q = ph + off
        H.leg(P, s, lift=amp * math.sin(q) + amp * 0.15,
              knee=6 + knee_amp * max(0.0, math.cos(q)) ** 1.5 + knee_amp * 0.2 * max(0.0, -math.sin(q)),
              foot=10 * math.sin(q))
        H.arm(P, s, raise_=-arm_amp * math.sin(q) + arm_amp * 0.2, spread=6, elbow=elbow, twist=15)
    H.hips(P, roll=2 * math.sin(ph), yaw=5 * math.sin(ph))
    return grounded(P, extra=bounce * abs(math.sin(2 * ph)))


def jump(t):
    S = stand()
    crouch = {}
    H.spine(crouch, lean=22, neck=-10, head=5)
    H.arm(crouch, "L", raise_=-30, spread=8, elbow=20)
    H.arm(crouch, "R", raise_=-30, spread=8, elbow=20)
    H.leg(crouch, "L", lift=55, knee=95, foot=25)
    H.leg(crouch, "R", lift=55, knee=95, foot=25)
    H.hips(crouch, pitch=10)
    crouch = grounded(crouch)
    air = {}
    H.spine(air, lean=-4, neck=0, head=-6)
    H.arm(air, "L", raise_=150, spread=15, elbow=25)
    H.arm(air, "R", raise_=150, spread=15, elbow=25)
    H.leg(air, "L", lift=40, knee=70, foot=-10)
    H.leg(air, "R", lift=20, knee=45, foot=-15)
    H.hips(air, z=0.35)
    keys = [(0.0, S), (0.2, crouch), (0.4, air, rig.ease_out), (0.6, air), (0.8, crouch)]
    return rig.keyed(t, keys)


def fall(t, L):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=-6 + 3 * math.sin(ph), neck=-4, head=-10)
    H.arm(P, "L", raise_=110 + 15 * math.sin(ph), spread=50, elbow=30)
    H.arm(P, "R", raise_=110 + 15 * math.sin(ph + math.pi), spread=50, elbow=30)
    H.leg(P, "L", lift=30 + 10 * math.sin(ph), knee=50 + 10 * math.sin(ph))
    H.leg(P, "R", lift=15 - 10 * math.sin(ph), knee=35 - 10 * math.sin(ph))
    H.hips(P, z=0.3)
    return P


def attack(t):
    S = stand()
    wind = {}
    H.spine(wind, lean=6, twist=-35, neck=-4, head_turn=30)
    H.arm(wind, "L", raise_=60, spread=10, elbow=80)
    H.arm(wind, "R", raise_=40, spread=40, elbow=110, twist=-20)
    H.leg(wind, "L", lift=25, knee=25)
    H.leg(wind, "R", lift=-12, knee=15)
    H.hips(wind, yaw=-15)
    hit = {}
    H.spine(hit, lean=12, twist=30, neck=-6, head_turn=-25)
    H.arm(hit, "L", raise_=40, spread=10, elbow=100)
    H.arm(hit, "R", raise_=88, spread=-5, elbow=5, twist=30)
    H.leg(hit, "L", lift=30, knee=30)
    H.leg(hit, "R", lift=-15, knee=15)
    H.hips(hit, y=-0.06, yaw=20)
    keys = [(0.0, S), (0.25, grounded(wind)), (0.38, grounded(hit), rig.ease_in),
            (0.55, grounded(hit)), (0.9, S)]
    return rig.keyed(t, keys)


def ability(t):
    S = stand()
    gather = {}
    H.spine(gather, lean=-12, neck=-6, head=-15)
    H.arm(gather, "L", raise_=170, spread=20, elbow=10)
    H.arm(gather, "R", raise_=170, spread=20, elbow=10)
    H.leg(gather, "L", lift=5, knee=5, spread=8)
    H.leg(gather, "R", lift=5, knee=5, spread=8)
    slam = {}
    H.spine(slam, lean=40, neck=-20, head=10)
    H.arm(slam, "L", raise_=40, spread=10, elbow=5)
    H.arm(slam, "R", raise_=40, spread=10, elbow=5)
    H.leg(slam, "L", lift=60, knee=100, foot=25)
    H.leg(slam, "R", lift=-10, knee=60, foot=20)
    H.hips(slam, pitch=10)
    keys = [(0.0, S), (0.5, grounded(gather)), (0.75, grounded(slam), rig.ease_in),
            (1.05, grounded(slam)), (1.5, S)]
    return rig.keyed(t, keys)


def aim(t, L):
    ph = 2 * math.pi * t / L
    P = {}
    H.spine(P, lean=6 + math.sin(ph), twist=20, neck=-4, head=4, head_turn=-18)
    H.arm(P, "R", raise_=88 + math.sin(ph), spread=-12, elbow=4, twist=10)
    H.arm(P, "L", raise_=80 + math.sin(ph), spread=-28, elbow=30, twist=10)
    H.leg(P, "L", lift=12, knee=12)
    H.leg(P, "R", lift=-8, knee=8, spread=6)
    H.hips(P, yaw=-20)
    return grounded(P, extra=0.003 * math.sin(ph))


def pose(clip, t, L):
    if clip == "Idle":
        ph = 2 * math.pi * t / L
        P = stand()
        P = rig.add(P, {"Chest": (1.5 * math.sin(ph), 0, 0), "Head": (0, 0, 6 * math.sin(ph)),
                        "UpperArm_L": (-2 * math.sin(ph), 0, 0), "UpperArm_R": (-2 * math.sin(ph), 0, 0)})
        return P
    if clip == "Walk":
        return gait(t, L, amp=24, knee_amp=40, lean=4, arm_amp=22, elbow=18)
    if clip == "Run":
        return gait(t, L, amp=42, knee_amp=85, lean=16, arm_amp=50, elbow=85, bounce=0.04)
    if clip == "Jump":
        return jump(t)
    if clip == "Fall":
        return fall(t, L)
    if clip == "Attack":
        return attack(t)
    if clip == "Ability":
        return ability(t)
    if clip == "Aim":
        return aim(t, L)
    raise KeyError(clip)


def assets():
    return [("hero.glb", make)]

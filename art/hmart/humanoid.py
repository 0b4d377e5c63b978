"""The shared humanoid: skeleton, a parametric low-poly body, and limb pose helpers.

Rest pose: standing, arms hanging in a slight A, facing -Y (glTF +Z), feet on z = 0,
about 1.78 m tall. Every humanoid made here has exactly these bones in this order,
so a clip made for one plays on all of them.
"""
from mathutils import Vector

from . import core

# Joint positions for the left side (+X); the right side mirrors x.
HIP = (0.095, 0.0, 0.93)
KNEE = (0.105, -0.012, 0.51)
ANKLE = (0.11, 0.02, 0.085)
TOE = (0.115, -0.13, 0.02)
CLAV = (0.035, 0.0, 1.42)
SHOULDER = (0.185, 0.01, 1.415)
ELBOW = (0.255, 0.025, 1.13)
WRIST = (0.30, 0.0, 0.885)
FINGERS = (0.315, -0.01, 0.78)


def _m(p, side):
    return (p[0] * side, p[1], p[2])


def bones():
    b = [
        ("Root", (0, 0, 0), (0, -0.25, 0), None),
        ("Hips", (0, 0, 0.95), (0, 0, 1.05), "Root"),
        ("upperBody", (0, 0, 1.05), (0, 0, 1.25), "Hips"),
        ("Chest", (0, 0, 1.25), (0, 0, 1.45), "upperBody"),
        ("Neck", (0, 0, 1.45), (0, -0.005, 1.56), "Chest"),
        ("Head", (0, -0.005, 1.56), (0, -0.01, 1.78), "Neck"),
    ]
    for s, side in (("L", 1), ("R", -1)):
        b += [
            ("Shoulder_" + s, _m(CLAV, side), _m(SHOULDER, side), "Chest"),
            ("UpperArm_" + s, _m(SHOULDER, side), _m(ELBOW, side), "Shoulder_" + s),
            ("LowerArm_" + s, _m(ELBOW, side), _m(WRIST, side), "UpperArm_" + s),
            ("Hand_" + s, _m(WRIST, side), _m(FINGERS, side), "LowerArm_" + s),
        ]
    for s, side in (("L", 1), ("R", -1)):
        b += [
            ("Thigh_" + s, _m(HIP, side), _m(KNEE, side), "Hips"),
            ("Shin_" + s, _m(KNEE, side), _m(ANKLE, side), "Thigh_" + s),
            ("Foot_" + s, _m(ANKLE, side), _m(TOE, side), "Shin_" + s),
        ]
    return b


# Atlas bands (of 8, top first) every humanoid texture uses.
B_SKIN, B_HEAD, B_TORSO, B_ARM, B_LEG, B_FOOT, B_HAND, B_MISC = range(8)


def body(mb, p, mat=0):
    """Adds a body to Mesh mb. p: build parameters
    girth (torso width factor), depth (torso front-back factor), belly (m),
    limb (limb thickness factor), shoulders (width factor), head (size factor)."""
    g = p.get("girth", 1.0)
    dp = p.get("depth", 1.0)
    belly = p.get("belly", 0.0)
    lf = p.get("limb", 1.0)
    sh = p.get("shoulders", 1.0)
    hs = p.get("head", 1.0)
    R = core.band_rect
    # Torso: crotch to neck, elliptical rings (side, front-back).
    rings = [
        (0.84, 0.11, 0.085), (0.90, 0.160, 0.105), (0.97, 0.165, 0.11), (1.05, 0.150, 0.10 + belly * 0.6),
        (1.15, 0.155, 0.105 + belly), (1.26, 0.170, 0.115 + belly * 0.5), (1.35, 0.185, 0.115),
        (1.41, 0.19 * sh / g, 0.105), (1.46, 0.12, 0.075), (1.50, 0.058, 0.052),
    ]
    pts = [(0, -(r[2] - 0.105) * 0.35 if i > 2 else 0.0, r[0]) for i, r in enumerate(rings)]
    rad = [(r[1] * g, r[2] * dp) for r in rings]
    mb.tube(pts, rad, segs=12, mat=mat, uv=R(B_TORSO), caps=(True, False),
            bones=("Hips", "upperBody", "Chest", "Neck"))
    # Neck and head.
    mb.tube([(0, 0, 1.47), (0, -0.005, 1.53), (0, -0.01, 1.60)],
            [0.056 * lf ** 0.5, 0.052 * lf ** 0.5, 0.05], segs=8, mat=mat, uv=R(B_SKIN),
            caps=(False, False), bones=("Chest", "Neck", "Head"))
    mb.ellipsoid((0, -0.012, 1.665), (0.092 * hs, 0.105 * hs, 0.122 * hs), segs=12, rings=8,
                 mat=mat, uv=R(B_HEAD), bones=("Head",), squash_bottom=0.9)
    # Nose and brow: two small wedges that give the face a profile.
    mb.box((0, -0.115 * hs, 1.655), (0.028, 0.03, 0.05), mat=mat, uv=(0.45, 0.78, 0.55, 0.80),
           bones=("Head",), taper=0.5)
    mb.box((0, -0.098 * hs, 1.705), (0.13 * hs, 0.03, 0.025), mat=mat,
           uv=(0.40, 0.77, 0.60, 0.78), bones=("Head",))
    for s, side in (("L", 1), ("R", -1)):
        # Arm: one tube from the shoulder cap to the wrist, bending at the elbow.
        sp, el, wr = Vector(_m(SHOULDER, side)), Vector(_m(ELBOW, side)), Vector(_m(WRIST, side))
        cap = sp + Vector((-0.045 * side, 0, 0.025))
        arm_pts = [cap, sp, sp.lerp(el, 0.45), el.lerp(sp, 0.08), el, el.lerp(wr, 0.12),
                   el.lerp(wr, 0.6), wr]
        ar = [0.035, 0.055, 0.05, 0.043, 0.041, 0.04, 0.037, 0.03]
        mb.tube(arm_pts, [(r * lf, r * lf) for r in ar], segs=8, mat=mat, uv=R(B_ARM),
                caps=(True, True),
                bones=("Chest", "Shoulder_" + s, "UpperArm_" + s, "LowerArm_" + s, "Hand_" + s))
        # Hand: a mitten, thin across the palm (x), wide front to back.
        fi = Vector(_m(FINGERS, side))
        mb.tube([wr, wr.lerp(fi, 0.4), fi, fi + (fi - wr) * 0.2],
                [(0.018 * lf, 0.03 * lf), (0.022 * lf, 0.045 * lf), (0.016 * lf, 0.042 * lf),
                 (0.01, 0.025)], segs=6, mat=mat, uv=R(B_HAND), caps=(True, True),
                bones=("LowerArm_" + s, "Hand_" + s))
        # Thumb.
        mb.tube([wr.lerp(fi, 0.2) + Vector((0, -0.035, 0)), wr.lerp(fi, 0.55) + Vector((0, -0.05, 0))],
                [0.012 * lf, 0.01 * lf], segs=5, mat=mat, uv=R(B_HAND), bones=("Hand_" + s,))
        # Leg: hip to ankle.
        hp, kn, an = Vector(_m(HIP, side)), Vector(_m(KNEE, side)), Vector(_m(ANKLE, side))
        top = hp + Vector((-0.01 * side, 0, 0.06))
        leg_pts = [top, hp, hp.lerp(kn, 0.5), kn.lerp(hp, 0.1), kn, kn.lerp(an, 0.15),
                   kn.lerp(an, 0.5), an]
        lr = [(0.09, 0.095), (0.095, 0.095), (0.08, 0.082), (0.06, 0.064), (0.057, 0.062),
              (0.058, 0.064), (0.052, 0.058), (0.04, 0.042)]
        mb.tube(leg_pts, [(a * lf ** 0.8 * (g ** 0.3), b * lf ** 0.8) for a, b in lr], segs=8,
                mat=mat, uv=R(B_LEG), caps=(False, True),
                bones=("Hips", "Thigh_" + s, "Shin_" + s, "Foot_" + s))
        # Foot / shoe: heel to toe.
        toe = Vector(_m(TOE, side))
        mb.tube([Vector((an.x, 0.07, 0.045)), Vector((an.x, 0.0, 0.05)), toe.lerp(an, 0.4) +
                 Vector((0, 0, -0.002)), toe + Vector((0, -0.025, 0.01))],
                [(0.045, 0.04), (0.05, 0.05), (0.05, 0.035), (0.04, 0.022)], segs=8, mat=mat,
                uv=R(B_FOOT), caps=(True, True), bones=("Shin_" + s, "Foot_" + s),
                side=(1, 0, 0))
    return mb


# ---------------------------------------------------------------- limb pose helpers

def leg(P, side, lift=0.0, knee=0.0, foot=0.0, spread=0.0, turn=0.0):
    """lift: thigh forward (deg); knee: flexion; foot: toes up; spread: outward."""
    s = 1 if side == "L" else -1
    P["Thigh_" + side] = (-lift, -spread * s, turn * s)
    P["Shin_" + side] = (knee, 0, 0)
    P["Foot_" + side] = (-foot, 0, 0)
    return P


def arm(P, side, raise_=0.0, spread=0.0, elbow=0.0, twist=0.0, hand=0.0, shrug=0.0,
        hand_side=0.0):
    """raise_: arm forward/up (deg); spread: outward; elbow: flexion; twist: upper arm
    about its length (positive turns the forearm inwards); hand: wrist flexion forward."""
    s = 1 if side == "L" else -1
    P["Shoulder_" + side] = (0, -shrug * s, 0)
    P["UpperArm_" + side] = (-raise_, -spread * s, twist * s)
    P["LowerArm_" + side] = (-elbow, 0, 0)
    P["Hand_" + side] = (-hand, -hand_side * s, 0)
    return P


def spine(P, lean=0.0, bend=0.0, twist=0.0, neck=0.0, head=0.0, head_turn=0.0,
          head_tilt=0.0):
    """lean: forward; bend: towards the rig's left; twist: turns the chest left."""
    P["upperBody"] = (lean * 0.5, -bend * 0.5, twist * 0.5)
    P["Chest"] = (lean * 0.5, -bend * 0.5, twist * 0.5)
    P["Neck"] = (neck, 0, head_turn * 0.4)
    P["Head"] = (head, -head_tilt, head_turn * 0.6)
    return P


def hips(P, x=0.0, y=0.0, z=0.0, pitch=0.0, roll=0.0, yaw=0.0):
    """Moves the pelvis (m, armature axes: y forward is negative) and turns it."""
    P["Hips"] = ((pitch, -roll, yaw), (x, y, z))
    return P

#!/usr/bin/env python3
"""Writes scenes/Level1.scene.json, the zombie level, from one zombie description.

Every zombie of the level shares the same body (clip player, hit volumes, attack volumes, voices),
so the file is generated rather than written by hand: change a zombie here and run

    python3 game/encounter/make_level1.py            # writes scenes/Level1.scene.json

Layout: the player stands at the origin looking down +Z; every zombie group stands on that line,
further out, so a player who faces forward and holds the trigger meets each wave in turn.

Looks: a night street in fog, lit by the moon, a street lamp and the player's flashlight. What is
only seen (meshes, lights, fog, trees, houses) never carries a collider, so the game plays the same.
"""

import argparse
import json
import os
import random

CLIPS = {
    "Walk": (1.0, 1), "WalkAxe": (1.2, 1), "WalkBottle": (1.0, 1), "Run": (0.7, 1), "RunBottle": (0.7, 1),
    "Attack": (1.1, 1), "AttackBottle": (1.0, 1), "Kick": (1.0, 1), "AttackAxe": (2.0, 1), "Hit": (1.0, 0),
    "Idle": (2.0, 1), "Idle2": (2.0, 1), "Death01": (2.0, 3), "Death22": (2.0, 3), "Death11": (2.0, 3),
}
SOUNDS = ["Voice0", "Voice1", "Voice2", "Hurt0", "Hurt1", "Swoosh0", "Swoosh1", "ZombieFoot", "ZombieDead",
          "SledgeImpact", "Stomp", "Shot", "FlyBy0", "FlyBy1", "Click", "LastBullet", "Blood0", "Blood1", "Reload",
          "Music0", "Music1", "Kick", "Step0", "Step1", "Step2", "Step3", "Sting", "Thunder", "EpicAxe", "Ambience"]
LONG = {"Music0": 600, "Music1": 600, "Ambience": 600, "Shot": 0.1}


def assets():
    a = {}
    for s in SOUNDS:
        a["audio:" + s] = {"length": LONG[s]} if s in LONG else {}
    for name, (length, wrap) in CLIPS.items():
        a["clip:Zombie/" + name] = {"length": length, "wrapMode": wrap}
    a.update({
        "clip:Player/Idle": {"length": 2.0, "wrapMode": 1},
        "clip:Player/Walk": {"length": 1.0, "wrapMode": 1},
        "clip:Player/Run": {"length": 0.6, "wrapMode": 1},
        "clip:Player/ReloadingM4": {"length": 1.8, "wrapMode": 0},
        "clip:HitFlash": {"length": 0.5, "wrapMode": 0, "curves": [
            {"path": "Flash", "component": "PlayerHitEffect", "field": "intensity", "keys": [[0, 0.8], [0.5, 0]]}]},
        "clip:DoorOpen": {"length": 2.0},
        "clip:BoardFall": {"length": 1.5},
        "clip:BottlesRoll": {"length": 3.0},
        "controller:Bottles": {"layers": [{"name": "Base", "states": [{"name": "Roll", "clip": "clip:BottlesRoll"}]}]},
        "material:Lamp": {"color": [1, 0.9, 0.6, 1], "emissionColor": [1.6, 1.3, 0.7, 1], "keywords": ["_EMISSION"]},
    })
    a.update(LOOKS)
    return a


# What the level looks like. Every visible thing is a primitive with a shared mesh and material;
# unit meshes are sized by their object's scale. Visual objects carry no colliders and no tags, so
# the physics, the gun's ray and every trigger see the level exactly as before.
def _mat(color, emission=None):
    m = {"color": color}
    if emission:
        m.update({"emissionColor": emission, "keywords": ["_EMISSION"]})
    return m


LOOKS = {
    "mesh:Box": {"shape": 0, "size": [1, 1, 1]},
    "mesh:Sphere": {"shape": 1, "size": [1, 1, 1]},
    "mesh:Capsule": {"shape": 2, "size": [1, 2, 1]},
    "mesh:Cylinder": {"shape": 4, "size": [1, 1, 1]},
    "mesh:Ground": {"shape": 3, "size": [80, 1, 200]},
    "mesh:Wall": {"shape": 0, "size": [80, 4, 1]},
    "mesh:Barrel": {"shape": 4, "size": [0.6, 1, 0.6]},
    "mesh:LampBulb": {"shape": 1, "size": [0.35, 0.3, 0.35]},
    "mesh:Bottle": {"shape": 4, "size": [0.08, 0.28, 0.08]},
    "material:Earth": _mat([0.16, 0.15, 0.13, 1]),
    "material:Road": _mat([0.11, 0.11, 0.12, 1]),
    "material:Gravel": _mat([0.38, 0.37, 0.35, 1]),
    "material:Grass": _mat([0.12, 0.22, 0.09, 1]),
    "material:Planks": _mat([0.27, 0.18, 0.1, 1]),
    "material:Concrete": _mat([0.3, 0.3, 0.31, 1]),
    "material:Brick": _mat([0.3, 0.16, 0.12, 1]),
    "material:Roof": _mat([0.12, 0.1, 0.1, 1]),
    "material:Window": _mat([1, 0.8, 0.4, 1], [0.9, 0.6, 0.25, 1]),
    "material:Bark": _mat([0.16, 0.11, 0.07, 1]),
    "material:Leaves": _mat([0.06, 0.13, 0.07, 1]),
    "material:Metal": _mat([0.22, 0.23, 0.25, 1]),
    "material:GunMetal": _mat([0.16, 0.16, 0.17, 1]),
    "material:Grip": _mat([0.2, 0.14, 0.09, 1]),
    "material:Blade": _mat([0.6, 0.62, 0.65, 1]),
    "material:Rust": _mat([0.45, 0.14, 0.07, 1]),
    "material:Glass": _mat([0.12, 0.38, 0.16, 1]),
    "material:Skin": _mat([0.45, 0.56, 0.38, 1], [0.03, 0.05, 0.025, 1]),
    "material:PaleSkin": _mat([0.55, 0.57, 0.52, 1], [0.04, 0.045, 0.04, 1]),
    "material:Eyes": _mat([1, 0.3, 0.1, 1], [2.5, 0.5, 0.1, 1]),
    "material:Shirt": _mat([0.3, 0.27, 0.22, 1]),
    "material:RedShirt": _mat([0.4, 0.12, 0.1, 1]),
    "material:BlueShirt": _mat([0.16, 0.22, 0.36, 1]),
    "material:Pants": _mat([0.17, 0.18, 0.22, 1]),
    "material:Copter": _mat([0.2, 0.24, 0.2, 1]),
    "material:NavRed": _mat([1, 0.1, 0.1, 1], [8, 0.5, 0.5, 1]),
    "material:NavGreen": _mat([0.1, 1, 0.2, 1], [0.5, 8, 1, 1]),
    "material:SearchLamp": _mat([1, 1, 0.9, 1], [12, 12, 10, 1]),
    "material:Beam": _mat([0.9, 0.9, 0.75, 0.06], [0.5, 0.5, 0.4, 1]),
    "material:Crosshair": _mat([1, 1, 1, 1]),
}


def vis(name, mesh, material, pos=None, scale=None, rot=None, children=None):
    """A visual object: a mesh drawn with one material, placed in its parent's space."""
    o = {"name": name}
    if pos:
        o["position"] = pos
    if rot:
        o["rotation"] = rot
    if scale:
        o["scale"] = scale
    o["components"] = [renderer(mesh, material)]
    if children:
        o["children"] = children
    return o


def renderer(mesh, material):
    return {"type": "MeshRenderer", "fields": {"mesh": "mesh:" + mesh, "materials": ["material:" + material]}}


def group_of(name, pos, children, rot=None):
    o = {"name": name, "position": pos}
    if rot:
        o["rotation"] = rot
    o["children"] = children
    return o


def particles(**fields):
    return {"type": "ParticleSystem", "fields": fields}


def zombie_model(shirt, skin, size=1.0, sledge=False):
    """The body a zombie is drawn with, about 1.8 m tall at size 1, arms out towards its target."""
    parts = [
        vis("LegL", "Capsule", "Pants", [-0.13, 0.45, 0], [0.2, 0.45, 0.2]),
        vis("LegR", "Capsule", "Pants", [0.13, 0.45, 0.05], [0.2, 0.45, 0.2], [-12, 0, 0]),
        vis("Torso", "Box", shirt, [0, 1.22, 0], [0.5, 0.66, 0.28], [8, 0, 0]),
        vis("Head", "Sphere", skin, [0, 1.73, 0.06], [0.28, 0.32, 0.3]),
        vis("EyeL", "Sphere", "Eyes", [-0.06, 1.75, 0.19], [0.05, 0.035, 0.03]),
        vis("EyeR", "Sphere", "Eyes", [0.06, 1.75, 0.19], [0.05, 0.035, 0.03]),
        vis("ArmL", "Capsule", skin, [-0.32, 1.45, 0.28], [0.12, 0.3, 0.12], [80, -10, 0]),
        vis("ArmR", "Capsule", skin, [0.32, 1.4, 0.26], [0.12, 0.3, 0.12], [70, 10, 0]),
    ]
    if sledge:
        parts.append(group_of("Sledge", [0.34, 1.35, 0.55], [
            vis("Handle", "Cylinder", "Grip", [0, -0.25, 0], [0.05, 1.0, 0.05]),
            vis("Head", "Box", "Metal", [0, -0.75, 0], [0.18, 0.18, 0.36])], rot=[-35, 0, 0]))
    o = group_of("Model", [0, 0, 0], parts)
    if size != 1.0:
        o["scale"] = [size, size, size]
    return o


def gun():
    """The rifle in the player's hands, at the lower right of the view."""
    return group_of("Gun", [0.13, -0.14, 0.4], [
        vis("Receiver", "Box", "GunMetal", [0, 0, 0], [0.04, 0.05, 0.26]),
        vis("Barrel", "Cylinder", "GunMetal", [0, 0.008, 0.3], [0.018, 0.3, 0.018], [90, 0, 0]),
        vis("Sight", "Box", "GunMetal", [0, 0.035, 0.02], [0.012, 0.02, 0.07]),
        vis("Magazine", "Box", "GunMetal", [0, -0.07, 0.05], [0.03, 0.1, 0.05], [-10, 0, 0]),
        vis("Grip", "Box", "Grip", [0, -0.06, -0.08], [0.03, 0.08, 0.04], [15, 0, 0]),
        vis("Handguard", "Box", "Grip", [0, -0.004, 0.17], [0.046, 0.044, 0.12])], rot=[0, -5, 0])


def axe_model():
    """The axe drawn at the left of the view; the axe's hit volume stays where it is."""
    return group_of("AxeModel", [-0.85, 0.2, 0.3], [
        vis("Haft", "Cylinder", "Grip", [0, 0, 0], [0.025, 0.5, 0.025]),
        vis("Blade", "Box", "Blade", [-0.05, 0.21, 0], [0.09, 0.08, 0.01]),
        vis("Poll", "Box", "Metal", [0.015, 0.21, 0], [0.04, 0.05, 0.025])], rot=[-20, -30, 25])


def tree(x, z, h):
    return group_of("Tree", [x, 0, z], [
        vis("Trunk", "Cylinder", "Bark", [0, h * 0.35, 0], [0.35, h * 0.7, 0.35]),
        vis("Crown", "Sphere", "Leaves", [0, h * 0.75, 0], [h * 0.45, h * 0.6, h * 0.45])])


def house(x, z, w, d, lit):
    windows = [vis("Window", "Box", "Window" if lit else "Roof", [(-1 if x > 0 else 1) * (w / 2 + 0.02), 2.2, dz],
                   [0.05, 0.9, 0.8]) for dz in (-d / 4, d / 4)]
    return group_of("House", [x, 0, z], [
        vis("Walls", "Box", "Brick", [0, 2, 0], [w, 4, d]),
        vis("Roof", "Box", "Roof", [0, 4.3, 0], [w + 0.6, 0.6, d + 0.6])] + windows)


def scenery():
    """Trees and houses along both sides of the street, fading into the fog."""
    rnd = random.Random(7)  # the same street every time the file is written
    trees = []
    for side in (-1, 1):
        z = -20.0
        while z < 145:
            trees.append(tree(side * rnd.uniform(11, 26), round(z, 1), round(rnd.uniform(5, 9), 1)))
            z += rnd.uniform(7, 14)
    houses = [house(-16, 40, 7, 9, True), house(17, 55, 8, 10, False), house(-18, 85, 8, 8, False),
              house(16, 10, 6, 8, True), house(-15, -14, 7, 8, False)]
    return [
        {"name": "Environment", "components": [
            {"type": "RenderSettings", "fields": {
                "ambientLight": [0.09, 0.1, 0.14, 1], "fog": True, "fogColor": [0.025, 0.03, 0.045, 1],
                "fogMode": 2, "fogDensity": 0.02}}]},
        {"name": "Moon", "rotation": [35, -30, 0], "components": [
            {"type": "Light", "fields": {"type": 0, "intensity": 0.45, "color": [0.55, 0.65, 1, 1]}}]},
        vis("Road", "Box", "Road", [0, 0.005, 60], [5, 0.01, 200]),
        group_of("Trees", [0, 0, 0], trees),
        group_of("Houses", [0, 0, 0], houses),
        # The shed the door opens from.
        group_of("Shed", [-8.6, 0, 20], [
            vis("Walls", "Box", "Planks", [0, 1.5, 0], [4, 3, 6]),
            vis("Roof", "Box", "Roof", [0, 3.15, 0], [4.6, 0.3, 6.6], [0, 0, 6])]),
        # The fence the board hangs on.
        group_of("Fence", [6.7, 0, 25], [
            vis("Post", "Box", "Bark", [0, 0.9, dz], [0.12, 1.8, 0.12]) for dz in (-6, -3, 0, 3, 6)] + [
            vis("Rail", "Box", "Planks", [0, y, 0], [0.06, 0.15, 12.2]) for y in (0.5, 1.5)]),
        {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
            {"name": "CrosshairH", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [16, 2]}},
                {"type": "Image", "fields": {"color": [1, 1, 1, 0.55], "raycastTarget": False}}]},
            {"name": "CrosshairV", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [2, 16]}},
                {"type": "Image", "fields": {"color": [1, 1, 1, 0.55], "raycastTarget": False}}]}]},
    ]


def helicopter_model():
    """The rescue helicopter, nose towards the player, its searchlight on the street."""
    return group_of("Model", [0, 0, 0], [
        vis("Cabin", "Capsule", "Copter", [0, 0, 0], [2.2, 1.4, 2.2], [90, 0, 0]),
        vis("Tail", "Cylinder", "Copter", [0, 0.4, 4.5], [0.45, 5, 0.45], [90, 0, 0]),
        vis("Fin", "Box", "Copter", [0, 1.1, 6.8], [0.1, 1.4, 0.8]),
        vis("Rotor", "Box", "Metal", [0, 1.35, 0], [11, 0.06, 0.35], [0, 30, 0]),
        vis("Rotor2", "Box", "Metal", [0, 1.35, 0], [11, 0.06, 0.35], [0, 120, 0]),
        vis("SkidL", "Box", "Metal", [-0.9, -1.4, 0], [0.08, 0.08, 3.4]),
        vis("SkidR", "Box", "Metal", [0.9, -1.4, 0], [0.08, 0.08, 3.4]),
        vis("NavLeft", "Sphere", "NavRed", [-1.2, 0, 0.4], [0.5, 0.5, 0.5]),
        vis("NavRight", "Sphere", "NavGreen", [1.2, 0, 0.4], [0.5, 0.5, 0.5]),
        {"name": "Searchlight", "position": [0, -0.9, -2.2], "rotation": [22, 0, 0], "components": [
            {"type": "Light", "fields": {"type": 2, "intensity": 6, "range": 200, "spotAngle": 14,
                                         "color": [1, 0.97, 0.85, 1]}}],
         "children": [vis("Lamp", "Sphere", "SearchLamp", [0, 0, 0], [0.7, 0.7, 0.7]),
                      vis("Beam", "Cylinder", "Beam", [0, 0, 37], [3, 74, 3], [90, 0, 0])]},
    ], rot=[0, 180, 0])


def templates():
    return {
        "Blood": {"name": "Blood", "components": [particles(
            duration=0.15, loop=False, emissionRate=300, startLifetime=0.45, startSpeed=2.5, startSize=0.07,
            startColor=[0.45, 0.02, 0.02, 1], gravityModifier=1, coneAngle=70, maxParticles=60)]},
        "Glass": {"name": "Glass", "components": [particles(
            duration=0.1, loop=False, emissionRate=300, startLifetime=0.6, startSpeed=3, startSize=0.04,
            startColor=[0.4, 0.8, 0.45, 1], gravityModifier=1, coneAngle=90, maxParticles=40)]},
        "Explosion": {"name": "Explosion", "components": [particles(
            duration=0.5, loop=False, emissionRate=300, startLifetime=0.9, startSpeed=5, startSize=0.5,
            startColor=[1, 0.55, 0.15, 1], gravityModifier=-0.3, coneAngle=80, maxParticles=200)]},
        # Bottles fly on the "Ignore Raycast" layer so they never swallow a gun shot.
        "ThrownBottle": {"name": "ThrownBottle", "layer": 2, "components": [
            {"type": "Rigidbody", "fields": {"mass": 1}},
            {"type": "SphereCollider", "fields": {"radius": 0.1, "isTrigger": True}},
            {"type": "BottleExplosion", "fields": {"GlassPref": "template:Glass"}},
            renderer("Bottle", "Glass")]},
    }


# A zombie's volumes are solid, never triggers: solid colliders without a dynamic body never pair
# with each other, so a crowd of zombies costs the physics nothing among itself. What must notice
# them is a trigger of its own (the player's hit trigger, the axe, floor zones).
def zombie(zid, name, pos, free=True, first_action=False, pose=0, sledge=False, bottle=False, standing=None,
           big=False, epileptic=False):
    """One zombie root with its body. `standing` is None (no thrower), False (running) or True."""
    thrower = standing is not None
    radius, height = (1.6, 6.0) if big else (0.8, 2.0)
    logic = {
        "free": free, "RandomMoves": not thrower and not big, "IDPose": pose, "SledgeHammer": sledge, "Bottle": bottle,
        "Epileptic": epileptic, "BottleStanding": thrower, "Stopped": bool(standing), "BigZombie": big,
        "BottleMesh": "@%s_bottle" % zid, "LookHolder": "@%s_look" % zid, "HeadHolder": "@%s_head" % zid,
        "ChannelSFX_1": "@ch1", "ChannelSFX_2": "@ch2", "ThunderSource": "@thunder", "EpicAxeSource": "@epicAxe",
        "ZombieVoices": ["audio:Voice0", "audio:Voice1", "audio:Voice2"], "ZombieHurts": ["audio:Hurt0", "audio:Hurt1"],
        "KickColliders": ["@%s_kickL" % zid, "@%s_kickR" % zid], "HitSwooshes": ["audio:Swoosh0", "audio:Swoosh1"],
        "ZombieFoot": "audio:ZombieFoot", "ZombieDead": "audio:ZombieDead", "SledgeImpact": "audio:SledgeImpact",
        "ZombieColliders": ["@%s_body" % zid], "upperBody": "@%s_spine/Transform" % zid,
    }
    if thrower or big:
        logic["target"] = ["@player"]
    volume = lambda: {"type": "ZombieLife", "fields": {"collisions": True, "Zombie": "@" + zid}}
    # Attack volumes come and go with every swing: bodies of their own, so the zombie's body
    # is not rebuilt each time.
    kinematic = lambda: {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}}
    hand = {"id": zid + "_bottle", "name": "BottleMesh", "active": False, "position": [0.3, 1.5, 0.2],
            "components": [renderer("Bottle", "Glass")]}
    children = [
        {"id": zid + "_body", "name": "Body", "tag": "Enemy", "components": [
            {"type": "CapsuleCollider", "fields": {"radius": radius, "height": height, "center": [0, height / 2, 0]}},
            volume()]},
        {"id": zid + "_kickL", "name": "KickL", "tag": "Enemy", "active": False, "position": [-0.3, 1.2, 0.6],
         "components": [kinematic(), {"type": "SphereCollider", "fields": {"radius": 0.3}}, volume()]},
        {"id": zid + "_kickR", "name": "KickR", "tag": "Enemy", "active": False, "position": [0.3, 1.2, 0.6],
         "components": [kinematic(), {"type": "SphereCollider", "fields": {"radius": 0.3}}, volume()]},
        {"id": zid + "_spine", "name": "Spine", "position": [0, 1.1, 0]},
        hand,
        {"id": zid + "_look", "name": "LookHolder"},
        {"id": zid + "_head", "name": "HeadHolder", "position": [0, height * 0.85, 0]},
        zombie_model("RedShirt" if pose == 1 else "BlueShirt" if thrower else "Shirt",
                     "PaleSkin" if epileptic or bottle else "Skin", size=3.0 if big else 1.0, sledge=sledge),
    ]
    if standing is False:
        # The running thrower's hand throws a bottle every 2 s, in step with its throw clip.
        children.append({"name": "Hand", "position": [0.3, 1.6, 0.5], "components": [
            {"type": "BottleSpawner", "fields": {"BottlePref": "template:ThrownBottle", "OnZombie": True,
                                                 "MaxTimeSpawn": 2.0}}]})
    return {
        "id": zid, "name": name, "layer": 2, "position": pos, "rotation": [0, 180, 0], "scale": [1, 1, 1],
        "components": [
            {"type": "NavAgent", "fields": {"stoppingDistance": 2.5, "radius": 0.5}},
            {"type": "ClipPlayer", "fields": {"clips": ["clip:Zombie/" + c for c in CLIPS], "playAutomatically": False}},
            {"type": "AudioSource", "fields": {"clip": "audio:Stomp", "playOnAwake": False, "spatialBlend": 1}},
            # A kinematic body: the body volume below becomes part of it, so an axe or a rocket
            # touching the body reaches ZombieLogic on this object, and the physics moves one
            # object per zombie.
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "ZombieLife", "fields": {"Zombie": "@" + zid, "FirstAction": first_action, "SledgeHammer": sledge,
                                              "BigZombie": big}},
            {"type": "CameraShake", "fields": {"SetDensity": 0.2 if big else 0.05, "SetDecay": 0.01}},
            {"type": "AnimationSpeeds"},
            {"type": "ZombieLogic", "fields": logic},
        ],
        "children": children,
    }


def group(gid, name, zombies):
    return {"id": gid, "name": name, "active": False, "children": zombies}


def audio_object(oid, name, clip=None, loop=False, play=False):
    fields = {"playOnAwake": play, "loop": loop}
    if clip:
        fields["clip"] = "audio:" + clip
    return {"id": oid, "name": name, "components": [{"type": "AudioSource", "fields": fields}]}


def player():
    shooting = {
        "Light": "@muzzleLight", "PlayerAnim": "@cam", "Flashes": "@flashes/ParticleSystem", "MaxTiming": 0.1,
        "LightIntensity": 2, "Spawner": "@muzzle/Transform", "ExploBlood": "template:Blood",
        "ShootSound": "audio:Shot", "ReloadingSound": "audio:Reload", "BulletsFlyBy": ["audio:FlyBy0", "audio:FlyBy1"],
        "EnoughSound": ["audio:Click", "audio:LastBullet"], "BloodHits": ["audio:Blood0", "audio:Blood1"],
        "capacity": 2000,
    }
    control = {
        "speed": 1, "Player": "@player/Transform", "FlashLight": "@flashlight",
        "Footsteps": ["audio:Step0", "audio:Step1", "audio:Step2", "audio:Step3"], "FloorZoneType": 0,
        "AnimatedObject": "@body/Transform", "MusicBackgrounds": ["audio:Music0", "audio:Music1"],
        "PlayerKickSound": "audio:Kick", "MainBackgroundAudio": "@music", "HitEffectObject": "@hitImage",
        "DoorHolder": "@door", "CapBoardHolder": "@board", "Copter": "@copter",
        "ZombieGroupSelection": ["@group%d" % i for i in range(9)],
        "ActionBottles": ["@bottlesDrop", "@bottlesRoll", "@bottlesShelf"],
    }
    return {
        # The player's own volumes sit on "Ignore Raycast": the gun's ray starts inside them.
        "id": "player", "name": "Player", "tag": "Player", "layer": 2, "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}},
            {"type": "AudioSource", "fields": {"clip": "audio:Shot", "playOnAwake": False}},
            {"type": "Shooting", "fields": shooting}],
        "children": [
            {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, 0], "components": [
                {"type": "Camera", "fields": {"nearClipPlane": 0.05, "farClipPlane": 250,
                                              "backgroundColor": [0.025, 0.03, 0.045, 1]}},
                {"type": "AudioSource", "fields": {"playOnAwake": False}},
                {"type": "CameraRotation"},
                {"type": "PlayerControl", "fields": control}],
             "children": [
                 {"id": "muzzle", "name": "Muzzle", "position": [0, -0.2, 0.5]},
                 {"id": "muzzleLight", "name": "MuzzleLight", "components": [
                     {"type": "Light", "fields": {"intensity": 0, "range": 8, "color": [1, 0.7, 0.35, 1]}}]},
                 {"id": "flashes", "name": "Flashes", "components": [
                     {"type": "ParticleSystem", "fields": {
                         "duration": 0.05, "loop": False, "playOnAwake": False, "emissionRate": 300,
                         "startLifetime": 0.06, "startSpeed": 30, "startSize": 0.025,
                         "startColor": [1, 0.8, 0.35, 1], "coneAngle": 3, "maxParticles": 20}}]},
                 {"id": "flashlight", "name": "FlashLight", "active": False, "components": [
                     {"type": "Light", "fields": {"type": 2, "intensity": 3, "range": 60, "spotAngle": 50,
                                                  "color": [1, 0.95, 0.85, 1]}}]},
                 gun(),
                 {"id": "axe", "name": "Axe", "tag": "Axe", "layer": 2, "position": [0.45, -0.6, 0.5], "components": [
                     {"type": "BoxCollider", "fields": {"size": [0.1, 0.6, 0.1], "isTrigger": True}}],
                  "children": [axe_model()]}]},
            {"id": "body", "name": "PlayerBody", "components": [
                {"type": "ClipPlayer", "fields": {
                    "clips": ["clip:Player/Idle", "clip:Player/Walk", "clip:Player/Run", "clip:Player/ReloadingM4"],
                    "clip": "clip:Player/Idle"}}]},
            {"id": "hitTrigger", "name": "HitTrigger", "layer": 2, "position": [0, 1, 0], "components": [
                {"type": "SphereCollider", "fields": {"radius": 0.8, "isTrigger": True}},
                {"type": "PlayerHit"}]}],
    }


def set_pieces():
    zone = lambda zid, z, kind: {
        "id": zid, "name": "FloorZone%d" % kind, "layer": 2, "position": [0, 0, z], "components": [
            {"type": "BoxCollider", "fields": {"size": [6, 2, 4], "isTrigger": True}},
            {"type": "FootStepControls", "fields": {"FloorZoneType": kind}}],
        "children": [vis("Surface", "Box", ("Gravel", "Grass", "Planks")[kind - 1], [0, 0.015, 0], [6, 0.03, 4])]}
    return [
        {"id": "ground", "name": "Ground", "tag": "LevelPart", "position": [0, 0, 60], "components": [
            {"type": "PlaneCollider", "fields": {"size": [80, 200]}},
            {"type": "NavMeshSource", "fields": {"shape": 1, "size": [80, 0, 200]}},
            renderer("Ground", "Earth")]},
        audio_object("sfx", "SFX", "Sting"),
        audio_object("thunder", "Thunder", "Thunder"),
        audio_object("epicAxe", "EpicAxe", "EpicAxe"),
        audio_object("ch1", "ChannelSFX_1"),
        audio_object("ch2", "ChannelSFX_2"),
        audio_object("music", "Music", "Ambience", loop=True, play=True),
        # Its own canvas, over everything: the hit flash covers the whole view.
        {"id": "hitImage", "name": "HitImage", "components": [
            {"type": "Canvas", "fields": {"sortingOrder": 10}},
            {"type": "Image", "fields": {"color": [1, 1, 1, 0], "raycastTarget": False}},
            {"type": "ClipPlayer", "fields": {"clip": "clip:HitFlash", "playAutomatically": False}}],
         "children": [{"name": "Flash", "components": [{"type": "PlayerHitEffect"}]}]},
        {"id": "door", "name": "Door", "position": [-6, 0, 20], "components": [
            {"type": "ClipPlayer", "fields": {"clip": "clip:DoorOpen", "playAutomatically": False}}],
         "children": [vis("DoorFrame", "Box", "Roof", [-0.58, 1.17, 0], [0.06, 2.35, 1.3]),
                      vis("DoorPanel", "Box", "Planks", [-0.54, 1.1, 0], [0.08, 2.2, 1.1])]},
        {"id": "board", "name": "Board", "position": [6, 0, 25], "components": [
            {"type": "ClipPlayer", "fields": {"clip": "clip:BoardFall", "playAutomatically": False}}],
         "children": [vis("Plank", "Box", "Planks", [0.62, 1.2, 0], [0.05, 0.35, 2.4], [12, 0, 0])]},
        {"id": "bottlesDrop", "name": "BottlesDrop", "active": False, "position": [5, 4, 15], "rotation": [0, -90, 0],
         "children": [{"name": "Spawner", "components": [
             {"type": "BottleSpawner", "fields": {"BottlePref": "template:ThrownBottle", "MaxTimeSpawn": 0.5,
                                                  "speed": 300}}]}]},
        {"id": "bottlesRoll", "name": "BottlesRoll", "position": [-5, 0, 15], "components": [
            {"type": "Animator", "enabled": False, "fields": {"controller": "controller:Bottles"}}],
         "children": [vis("Bottle", "Bottle", "Glass", [dx, 0.04, dz], None, [0, ry, 90])
                      for dx, dz, ry in ((0, 0, 0), (0.3, 0.2, 40), (-0.25, 0.35, 75), (0.15, -0.3, 110))]},
        {"id": "bottlesShelf", "name": "BottlesShelf", "active": False, "position": [-5, 1, 16], "children": [
            vis("Crate", "Box", "Planks", [0, -0.5, 0], [1.2, 1, 0.4])] + [
            vis("Bottle", "Bottle", "Glass", [dx, 0.14, 0], None) for dx in (-0.4, -0.15, 0.1, 0.35)]},
        {"id": "copter", "name": "Helicopter", "active": False, "position": [0, 30, 80],
         "children": [helicopter_model()]},
        zone("zone1", -4, 1), zone("zone2", -8, 2), zone("zone3", 4, 3),
        {"name": "Wall", "tag": "Explosions", "position": [0, 2, 150], "components": [
            {"type": "BoxCollider", "fields": {"size": [80, 4, 1]}},
            {"type": "NavMeshSource", "fields": {"shape": 0, "area": 1, "size": [80, 4, 1]}},
            renderer("Wall", "Concrete")]},
        {"id": "lamp", "name": "StreetLamp", "position": [-3, 0, 2], "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True}},
            {"type": "BoxCollider", "fields": {"size": [0.3, 3, 0.3], "center": [0, 1.5, 0], "isTrigger": True}},
            {"type": "DestructibleProps", "fields": {"Lights": True, "Lamp": "@lampLight", "MeshEmmisive": "@lampHead"}}],
         "children": [
             {"id": "lampLight", "name": "LampLight", "position": [0, 3, 0], "components": [
                 {"type": "Light", "fields": {"intensity": 1.5, "range": 12, "color": [1, 0.8, 0.5, 1]}}]},
             {"id": "lampHead", "name": "LampHead", "position": [0, 3, 0], "components": [
                 {"type": "MeshRenderer", "fields": {"mesh": "mesh:LampBulb", "materials": ["material:Lamp"]}}]},
             vis("Post", "Cylinder", "Metal", [0, 1.5, 0], [0.12, 3, 0.12]),
             vis("Shade", "Cylinder", "Metal", [0, 3.2, 0], [0.5, 0.08, 0.5])]},
        {"name": "Barrel", "position": [3, 0.5, 2], "components": [
            {"type": "BoxCollider", "fields": {"size": [0.6, 1, 0.6], "isTrigger": True}},
            {"type": "TriggererExplosion", "fields": {"Explosion": "template:Explosion"}},
            renderer("Barrel", "Rust")]},
    ]


def level():
    groups = [
        group("group0", "Wave1", [zombie("w1", "Walker", [0, 0, 30])]),
        group("group1", "Wave2Runner", [zombie("w2a", "Runner", [0, 0, 30], pose=1)]),
        group("group2", "Wave2Walker", [zombie("w2b", "Walker", [0, 0, 32])]),
        group("group3", "Wave2Sledge", [zombie("w2c", "SledgeHammer", [0, 0, 40], sledge=True)]),
        group("group4", "Wave2Bottle", [zombie("w2d", "BottleCarrier", [0, 0, 48], bottle=True)]),
        group("group5", "Wave2Thrower", [zombie("w2e", "RunningThrower", [0, 0, 56], standing=False)]),
        group("group6", "Wave2Epileptic", [zombie("w2f", "Walker", [0, 0, 64], epileptic=True)]),
        group("group7", "Wave3Front", [zombie("w3a", "StandingThrower", [0, 0, 24], standing=True),
                                       zombie("w3b", "Walker", [0, 0, 34])]),
        group("group8", "Wave3Giant", [zombie("w3c", "BigZombie", [0, 0, 130], sledge=True, big=True),
                                       zombie("w3d", "Runner", [0, 0, 90], pose=1)]),
    ]
    objects = [player()] + set_pieces() + scenery()
    objects.append(zombie("first", "FirstZombie", [0, 0, 12], free=False, first_action=True))
    objects += groups
    return {"scene": "Level1", "content": {"address": "Level1", "labels": ["Scenes"]}, "assets": assets(),
            "templates": templates(), "objects": objects}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "scenes", "Level1.scene.json"))
    args = parser.parse_args()
    doc = level()
    with open(args.out, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes scenes/Level1.scene.json, the zombie level, from one zombie description.

Every zombie of the level shares the same body (clip player, hit volumes, attack volumes, voices),
so the file is generated rather than written by hand: change a zombie here and run

    python3 game/encounter/make_level1.py            # writes scenes/Level1.scene.json

Layout: the player stands at the origin looking down +Z; every zombie group stands on that line,
further out, so a player who faces forward and holds the trigger meets each wave in turn.
"""

import argparse
import json
import os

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
        "material:Lamp": {"color": [1, 0.9, 0.6, 1], "keywords": ["_EMISSION"]},
    })
    return a


def templates():
    return {
        "Blood": {"name": "Blood"},
        "Glass": {"name": "Glass"},
        "Explosion": {"name": "Explosion"},
        # Bottles fly on the "Ignore Raycast" layer so they never swallow a gun shot.
        "ThrownBottle": {"name": "ThrownBottle", "layer": 2, "components": [
            {"type": "Rigidbody", "fields": {"mass": 1}},
            {"type": "SphereCollider", "fields": {"radius": 0.1, "isTrigger": True}},
            {"type": "BottleExplosion", "fields": {"GlassPref": "template:Glass"}}]},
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
    hand = {"id": zid + "_bottle", "name": "BottleMesh", "active": False, "position": [0.3, 1.5, 0.2]}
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
                {"type": "Camera"},
                {"type": "AudioSource", "fields": {"playOnAwake": False}},
                {"type": "CameraRotation"},
                {"type": "PlayerControl", "fields": control}],
             "children": [
                 {"id": "muzzle", "name": "Muzzle", "position": [0, -0.2, 0.5]},
                 {"id": "muzzleLight", "name": "MuzzleLight", "components": [
                     {"type": "Light", "fields": {"intensity": 0}}]},
                 {"id": "flashes", "name": "Flashes", "components": [
                     {"type": "ParticleSystem", "fields": {"duration": 0.05, "loop": False, "playOnAwake": False}}]},
                 {"id": "flashlight", "name": "FlashLight", "active": False, "components": [
                     {"type": "Light", "fields": {"type": 2, "intensity": 3, "range": 25, "spotAngle": 50}}]},
                 {"id": "axe", "name": "Axe", "tag": "Axe", "layer": 2, "position": [0.45, -0.6, 0.5], "components": [
                     {"type": "BoxCollider", "fields": {"size": [0.1, 0.6, 0.1], "isTrigger": True}}]}]},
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
            {"type": "FootStepControls", "fields": {"FloorZoneType": kind}}]}
    return [
        {"id": "ground", "name": "Ground", "tag": "LevelPart", "position": [0, 0, 60], "components": [
            {"type": "PlaneCollider", "fields": {"size": [80, 200]}},
            {"type": "NavMeshSource", "fields": {"shape": 1, "size": [80, 0, 200]}}]},
        audio_object("sfx", "SFX", "Sting"),
        audio_object("thunder", "Thunder", "Thunder"),
        audio_object("epicAxe", "EpicAxe", "EpicAxe"),
        audio_object("ch1", "ChannelSFX_1"),
        audio_object("ch2", "ChannelSFX_2"),
        audio_object("music", "Music", "Ambience", loop=True, play=True),
        {"id": "hitImage", "name": "HitImage", "components": [
            {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
            {"type": "ClipPlayer", "fields": {"clip": "clip:HitFlash", "playAutomatically": False}}],
         "children": [{"name": "Flash", "components": [{"type": "PlayerHitEffect"}]}]},
        {"id": "door", "name": "Door", "position": [-6, 0, 20], "components": [
            {"type": "ClipPlayer", "fields": {"clip": "clip:DoorOpen", "playAutomatically": False}}]},
        {"id": "board", "name": "Board", "position": [6, 0, 25], "components": [
            {"type": "ClipPlayer", "fields": {"clip": "clip:BoardFall", "playAutomatically": False}}]},
        {"id": "bottlesDrop", "name": "BottlesDrop", "active": False, "position": [5, 4, 15], "rotation": [0, -90, 0],
         "children": [{"name": "Spawner", "components": [
             {"type": "BottleSpawner", "fields": {"BottlePref": "template:ThrownBottle", "MaxTimeSpawn": 0.5,
                                                  "speed": 300}}]}]},
        {"id": "bottlesRoll", "name": "BottlesRoll", "position": [-5, 0, 15], "components": [
            {"type": "Animator", "enabled": False, "fields": {"controller": "controller:Bottles"}}]},
        {"id": "bottlesShelf", "name": "BottlesShelf", "active": False, "position": [-5, 1, 16]},
        {"id": "copter", "name": "Helicopter", "active": False, "position": [0, 30, 80]},
        zone("zone1", -4, 1), zone("zone2", -8, 2), zone("zone3", 4, 3),
        {"name": "Wall", "tag": "Explosions", "position": [0, 2, 150], "components": [
            {"type": "BoxCollider", "fields": {"size": [80, 4, 1]}},
            {"type": "NavMeshSource", "fields": {"shape": 0, "area": 1, "size": [80, 4, 1]}}]},
        {"id": "lamp", "name": "StreetLamp", "position": [-3, 0, 2], "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True}},
            {"type": "BoxCollider", "fields": {"size": [0.3, 3, 0.3], "center": [0, 1.5, 0], "isTrigger": True}},
            {"type": "DestructibleProps", "fields": {"Lights": True, "Lamp": "@lampLight", "MeshEmmisive": "@lampHead"}}],
         "children": [
             {"id": "lampLight", "name": "LampLight", "position": [0, 3, 0], "components": [
                 {"type": "Light", "fields": {"intensity": 1.5, "range": 12}}]},
             {"id": "lampHead", "name": "LampHead", "position": [0, 3, 0], "components": [
                 {"type": "MeshRenderer", "fields": {"materials": ["material:Lamp"]}}]}]},
        {"name": "Barrel", "position": [3, 0.5, 2], "components": [
            {"type": "BoxCollider", "fields": {"size": [0.6, 1, 0.6], "isTrigger": True}},
            {"type": "TriggererExplosion", "fields": {"Explosion": "template:Explosion"}}]},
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
    objects = [player()] + set_pieces()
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

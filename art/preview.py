"""Renders previews of built assets by importing the .glb files back into Blender.

    blender -b --factory-startup -P art/preview.py -- OUTDIR PREVIEWDIR [--size N] [FILE ...]

One PNG per asset (a strip of poses for animated ones, each tile labelled nowhere: the
order is the POSES table below) and a contact sheet PREVIEWDIR/sheet.png of the first
tile of every asset. Importing the files back is also a round-trip check of the export.
"""
import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

if not hasattr(np, "bool"):      # Blender 3.4's glTF importer still spells it np.bool
    np.bool = bool

ZOMBIE = [("Idle", 0.5), ("Walk", 0.25), ("Run", 0.18), ("Attack", 0.55), ("Kick", 0.45),
          ("AttackBottle", 0.4), ("AttackAxe", 0.9), ("AttackAxe", 1.15), ("Hit", 0.12),
          ("Death01", 2.0), ("Death22", 2.0), ("Death11", 2.0)]
POSES = {
    "zombie_walker.glb": ZOMBIE, "zombie_runner.glb": ZOMBIE, "zombie_sledge.glb": ZOMBIE,
    "zombie_bottle.glb": ZOMBIE, "zombie_big.glb": ZOMBIE,
    "player.glb": [("Idle", 0.0), ("Walk", 0.25), ("Run", 0.15), ("ReloadingM4", 0.5),
                   ("ReloadingM4", 1.0), ("ReloadingM4", 1.4)],
    "hero.glb": [("Idle", 0.0), ("Walk", 0.25), ("Run", 0.2), ("Jump", 0.3), ("Fall", 0.3),
                 ("Attack", 0.35), ("Ability", 0.7), ("Aim", 0.3)],
    "deer.glb": [("idle", 0.0), ("walk", 0.3), ("run", 0.2), ("eat", 1.0)],
    "boar.glb": [("idle", 0.0), ("walk", 0.3), ("run", 0.2), ("eat", 1.0)],
    "helicopter.glb": [("Fly", 0.0), ("Fly", 0.1)],
}
# Views: direction from the target to the camera (Blender axes; assets face -Y).
VIEW = {"player.glb": Vector((0.9, -0.35, 0.5)), "gun.glb": Vector((1, -0.15, 0.3)),
        "axe.glb": Vector((1, -0.3, 0.3))}


DEFAULT_VIEW = [float(x) for x in os.environ.get("HM_PREVIEW_VIEW", "1,-0.7,0.35").split(",")]


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def setup_render(size):
    sc = bpy.context.scene
    sc.render.engine = 'BLENDER_WORKBENCH'
    sc.display.shading.light = 'STUDIO'
    sc.display.shading.color_type = 'TEXTURE'
    sc.display.shading.show_shadows = True
    sc.display.shading.show_cavity = False
    sc.display.shading.background_type = 'VIEWPORT'
    sc.display.shading.background_color = (0.16, 0.18, 0.22)
    sc.render.resolution_x = size
    sc.render.resolution_y = size
    sc.render.film_transparent = False
    if sc.world is None:
        sc.world = bpy.data.worlds.new("PreviewWorld")
    sc.world.color = (0.16, 0.18, 0.22)
    sc.display.shading.studio_light = 'Default'
    sc.render.image_settings.file_format = 'PNG'
    sc.render.fps = 30
    return sc


def bbox():
    dg = bpy.context.evaluated_depsgraph_get()
    lo = Vector((1e9, 1e9, 1e9))
    hi = -lo
    for o in bpy.context.scene.objects:
        if o.type != 'MESH' or o.name == "PreviewGround":
            continue
        ev = o.evaluated_get(dg)
        me = ev.to_mesh()
        mw = ev.matrix_world
        for v in me.vertices:
            p = mw @ v.co
            lo = Vector(map(min, lo, p))
            hi = Vector(map(max, hi, p))
        ev.to_mesh_clear()
    return lo, hi


def set_pose(clip, t):
    for o in bpy.context.scene.objects:
        ad = o.animation_data
        if ad is None:
            continue
        ad.action = None
        for tr in ad.nla_tracks:
            if tr.name == clip and tr.strips:
                ad.use_nla = False
                ad.action = tr.strips[0].action
    bpy.context.scene.frame_set(int(round(t * 30)))


def render(path):
    bpy.context.scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


def load_px(path):
    img = bpy.data.images.load(path)
    w, h = img.size
    a = np.array(img.pixels[:], dtype=np.float32).reshape(h, w, 4)
    bpy.data.images.remove(img)
    return a


def save_px(a, path):
    h, w = a.shape[:2]
    img = bpy.data.images.new("sheet", w, h, alpha=True)
    img.pixels.foreach_set(a.ravel())
    img.filepath_raw = path
    img.file_format = 'PNG'
    img.save()
    bpy.data.images.remove(img)


def preview(glb, outdir, size):
    name = os.path.basename(glb)
    clear()
    sc = setup_render(size)
    bpy.ops.import_scene.gltf(filepath=glb)
    poses = POSES.get(name, [(None, 0.0)])
    if poses[0][0]:
        set_pose(poses[0][0], poses[0][1])
    lo, hi = bbox()
    ctr = (lo + hi) / 2
    ext = max((hi - lo).x, (hi - lo).y, (hi - lo).z)
    bpy.ops.mesh.primitive_plane_add(size=ext * 20, location=(ctr.x, ctr.y, min(lo.z, 0.0)))
    g = bpy.context.object
    g.name = "PreviewGround"
    cam_data = bpy.data.cameras.new("cam")
    cam_data.type = 'ORTHO'
    cam_data.ortho_scale = ext * 1.3
    cam = bpy.data.objects.new("cam", cam_data)
    sc.collection.objects.link(cam)
    d = VIEW.get(name, Vector(DEFAULT_VIEW)).normalized()
    cam.location = ctr + d * ext * 4
    cam.rotation_euler = (-d).to_track_quat('-Z', 'Y').to_euler()
    cam_data.clip_end = ext * 10
    sc.camera = cam
    tiles = []
    base = os.path.join(outdir, name[:-4])
    for i, (clip, t) in enumerate(poses):
        if clip:
            set_pose(clip, t)
        p = "%s_%02d.png" % (base, i)
        render(p)
        tiles.append(load_px(p))
        os.remove(p)
    strip = np.hstack(tiles)
    save_px(strip, base + ".png")
    return tiles[0]


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    size = 192
    if "--size" in argv:
        i = argv.index("--size")
        size = int(argv[i + 1])
        del argv[i:i + 2]
    outdir, prevdir = argv[0], argv[1]
    files = argv[2:] or sorted(f for f in os.listdir(outdir) if f.endswith(".glb"))
    os.makedirs(prevdir, exist_ok=True)
    firsts = []
    for f in files:
        firsts.append(preview(os.path.join(outdir, f), prevdir, size))
        print("preview: " + f)
    cols = 8
    while len(firsts) % cols:
        blank = np.ones_like(firsts[0])
        blank[:, :, :3] = firsts[0][0, 0, :3]
        firsts.append(blank)
    rows = [np.hstack(firsts[i:i + cols]) for i in range(0, len(firsts), cols)]
    save_px(np.vstack(rows[::-1]), os.path.join(prevdir, "sheet.png"))


main()

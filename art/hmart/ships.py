"""Sailing warships (the player's and the enemy's) with six cannons a side, and a cannon ball.

The ship's origin is on the waterline amidships; the bow points -Y (glTF +Z).
Each cannon is its own node; its local -Y (glTF +Z) is the way it fires, and its
origin sits in the gun port, the barrel reaching 1.3 m out from it.
"""
import math

import numpy as np
from mathutils import Matrix, Vector

from . import core, tex

LOOKS = {
    "player": dict(seed=301, hull=(0.42, 0.27, 0.14), stripe=(0.80, 0.62, 0.18),
                   sail=(0.90, 0.87, 0.78), flag=(0.12, 0.25, 0.65), flag2=(0.95, 0.95, 0.95),
                   tatter=0.0),
    "enemy": dict(seed=307, hull=(0.12, 0.10, 0.09), stripe=(0.60, 0.08, 0.06),
                  sail=(0.35, 0.33, 0.30), flag=(0.05, 0.05, 0.05), flag2=(0.75, 0.10, 0.08),
                  tatter=0.35),
}

DECK = 2.6
BOW, STERN = -16.0, 14.0
CANNON_Y = [-8.5, -5.3, -2.1, 1.1, 4.3, 7.5]


def half_beam(y):
    t = (y - BOW) / (STERN - BOW)
    return 4.1 * math.sin(math.pi * min(0.999, 0.04 + 0.86 * t)) ** 0.55 + (0.6 * t ** 6)


def keel(y):
    t = (y - BOW) / (STERN - BOW)
    return -2.8 * math.sin(math.pi * (0.06 + 0.9 * t)) ** 0.35


def _hull_tex(L):
    W, Hh = 512, 256
    sd = L["seed"]
    img = tex.planks(W, Hh, 16, sd, rgb=L["hull"], vertical=False)
    r = np.mgrid[0:Hh, 0:W][0] / (Hh - 1)      # 0 at the top of the image = deck edge
    stripe = (r > 0.16) & (r < 0.30)
    img = tex.mix(img, tex.color(L["stripe"]) * (0.8 + 0.2 * tex.fbm(W, Hh, 8, 3, sd + 1))[:, :, None],
                  stripe.astype(float))
    water = r > 0.62
    img = tex.mix(img, tex.color((0.16, 0.20, 0.14)), water * 0.7)     # weed below the waterline
    return tex.grime(img, sd + 2, 0.4)


def _sail_tex(L):
    W = 128
    img = tex.mottle(tex.fill(W, W, L["sail"]), L["seed"] + 3, 0.1, cells=8)
    seams = tex.stripes(W, W, 16, 1)
    img = tex.mix(img, tex.color(np.array(L["sail"]) * 0.8), seams)
    return tex.grime(img, L["seed"] + 4, 0.3 + L["tatter"])


def _flag_tex(L):
    img = tex.fill(64, 64, L["flag"])
    a = tex.stripes(64, 64, 64, 10, horizontal=True)
    img = tex.mix(img, tex.color(L["flag2"]), np.roll(a, 27, axis=0))
    return img


def cannon(name, pos, outward, mat):
    mb = core.Mesh()
    mb.tube([(0, 0.35, 0), (0, 0.05, 0), (0, -0.9, 0), (0, -1.2, 0), (0, -1.3, 0)],
            [0.22, 0.24, 0.17, 0.15, 0.18], segs=8, mat=0, caps=(True, True))
    mb.box((0, 0.2, -0.3), (0.55, 0.7, 0.22), mat=0)       # carriage
    obj = mb.build(name, [mat])
    yaw = math.atan2(outward.x, -outward.y)                 # turn -Y onto outward
    obj.rotation_euler = (0, 0, yaw)
    obj.location = pos
    return obj, mb.tri_count()


def make(kind):
    L = LOOKS[kind]
    core.reset()
    hull_m = core.material("Hull_" + kind, L["hull"], tex=core.image("hull_" + kind, _hull_tex(L)),
                           rough=0.85)
    hull_m.use_backface_culling = False
    deck_img = tex.planks(256, 256, 12, L["seed"] + 5, rgb=(0.55, 0.42, 0.28))
    deck_m = core.material("Deck", (0.55, 0.42, 0.28), tex=core.image("deck", deck_img), rough=0.9)
    sail_m = core.material("Sail_" + kind, L["sail"], tex=core.image("sail_" + kind, _sail_tex(L)),
                           rough=1.0)
    sail_m.use_backface_culling = False
    flag_m = core.material("Flag_" + kind, L["flag"], tex=core.image("flag_" + kind, _flag_tex(L)))
    flag_m.use_backface_culling = False
    iron = core.material("Iron", (0.07, 0.07, 0.07), rough=0.5, metal=0.9)
    wood = core.material("Spar", (0.30, 0.20, 0.11), rough=0.9)
    mb = core.Mesh()
    # Hull: U-shaped stations from bow to stern, open at the top (the bulwark rises
    # 0.9 m above the deck).
    ys = [BOW + (STERN - BOW) * k / 15 for k in range(16)]
    rim = DECK + 0.9
    nring = 11
    rings = []
    for i, y in enumerate(ys):
        b = half_beam(y)
        kz = keel(y)
        ring = []
        for j in range(nring):
            th = math.pi * j / (nring - 1)
            x = b * math.cos(th)
            z = rim - (rim - kz) * math.sin(th) ** 0.7
            if y > STERN - 4:      # the stern rises into a castle
                z = z if j not in (0, nring - 1) else z + 1.0 * (y - (STERN - 4)) / 4
            ring.append(mb._v((x, y, z), "x"))
        rings.append(ring)
    for i in range(len(ys) - 1):
        for j in range(nring - 1):
            u0, u1 = j / (nring - 1), (j + 1) / (nring - 1)
            v0, v1 = i / (len(ys) - 1), (i + 1) / (len(ys) - 1)
            mb._face([rings[i][j], rings[i][j + 1], rings[i + 1][j + 1], rings[i + 1][j]],
                     [(v0 * 3, 1 - u0 * 2), (v0 * 3, 1 - u1 * 2), (v1 * 3, 1 - u1 * 2), (v1 * 3, 1 - u0 * 2)],
                     0, True, outward=(0, (ys[i] + ys[i + 1]) / 2, DECK - 0.5))
    # Transom: close the stern.
    last = rings[-1]
    mb._face(list(last), [(0.5 + 0.5 * math.cos(math.pi * j / (nring - 1)), 0.5) for j in range(nring)],
             0, False, outward=(0, STERN - 3, DECK - 0.5))
    # Deck.
    outline = [(half_beam(y) - 0.1, y) for y in ys] + [(-(half_beam(y) - 0.1), y) for y in reversed(ys)]
    di = [mb._v((x, y, DECK), "x") for x, y in outline]
    mb._face(di, [(x / 8 + 0.5, y / 8) for x, y in outline], 1, False, outward=(0, 0, DECK - 5))
    # Stern castle and a cabin.
    mb.box((0, STERN - 2.3, DECK + 1.1), (6.0, 4.4, 2.2), mat=0, uv=(0, 0.7, 0.5, 1.0))
    mb.box((0, STERN - 2.3, DECK + 2.25), (6.2, 4.6, 0.1), mat=1, uv=(0, 0, 1, 1))
    for x in (-1.8, 0, 1.8):
        mb.box((x, STERN + 0.02, DECK + 1.2), (0.8, 0.05, 0.6), mat=4)    # stern windows
    # Bowsprit, masts, yards, sails, flag.
    mb.tube([(0, BOW + 1.5, DECK + 0.8), (0, BOW - 5.0, DECK + 3.2)], [0.25, 0.12], segs=6, mat=3)
    masts = [(-7.5, 18.0), (0.5, 21.0), (8.5, 15.0)]
    for mi, (my, h) in enumerate(masts):
        top = DECK + h
        mb.tube([(0, my, DECK - 0.5), (0, my, top)], [0.35, 0.18], segs=8, mat=3)
        for k, (yz, w) in enumerate(((0.42, 11.0), (0.75, 8.0))):
            z = DECK + h * yz + 1.5
            mb.tube([(-w / 2, my, z), (w / 2, my, z)], [0.12, 0.12], segs=5, mat=3, caps=(True, True))
            # Sail hung below the yard, bellied forward.
            zb = z - (h * 0.3 if k == 0 else h * 0.27)
            grid = []
            nu, nv = 4, 3
            for a in range(nu + 1):
                row = []
                for c in range(nv + 1):
                    fu, fv = a / nu, c / nv
                    x = (fu - 0.5) * w * (1 - 0.08 * fv)
                    zz = z - 0.2 - (z - zb) * fv
                    belly = math.sin(math.pi * fu) * math.sin(math.pi * (0.2 + 0.8 * fv)) * 1.4
                    row.append(mb._v((x, my - 0.3 - belly, zz), "x"))
                grid.append(row)
            for a in range(nu):
                for c in range(nv):
                    mb._face([grid[a][c], grid[a + 1][c], grid[a + 1][c + 1], grid[a][c + 1]],
                             [(a / nu, 1 - c / nv), ((a + 1) / nu, 1 - c / nv),
                              ((a + 1) / nu, 1 - (c + 1) / nv), (a / nu, 1 - (c + 1) / nv)], 2, True)
        if mi == 1:
            z = DECK + h
            mb.quad([(0, my, z - 0.2), (0, my + 2.6, z - 0.3), (0, my + 2.6, z - 1.6), (0, my, z - 1.5)],
                    mat=5, uv=((0, 1), (1, 1), (1, 0), (0, 0)))
    mats = [hull_m, deck_m, sail_m, wood, iron, flag_m]
    ship = mb.build("Ship_" + kind, mats)
    tris = mb.tri_count()
    for side, sx in (("L", 1), ("R", -1)):
        for i, y in enumerate(CANNON_Y):
            b = half_beam(y)
            obj, t = cannon("Cannon_%s%d" % (side, i), (sx * (b - 0.25), y, DECK + 0.55),
                            Vector((sx, 0, 0)), iron)
            obj.parent = ship
            tris += t
    return {"tris": tris}


def make_ball():
    core.reset()
    mb = core.Mesh()
    mb.ellipsoid((0, 0, 0), (0.12, 0.12, 0.12), segs=10, rings=6)
    mb.build("CannonBall", [core.material("CannonBall", (0.06, 0.06, 0.065), rough=0.4, metal=0.9)])
    return {"tris": mb.tri_count()}


def assets():
    return [("ship_player.glb", lambda: make("player")), ("ship_enemy.glb", lambda: make("enemy")),
            ("cannonball.glb", make_ball)]

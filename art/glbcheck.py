"""Reads .glb files and checks them against the art naming contract (see README.md).

Plain Python 3 (no Blender needed):

    python3 art/glbcheck.py OUTDIR            # checks every file art/manifest lists
    python3 art/glbcheck.py OUTDIR FILE ...   # checks only these

Exit status 1 when anything breaks the contract. build.py calls check_dir() itself.
"""
import json
import math
import os
import struct
import sys

ZOMBIE_CLIPS = {"Walk": 1.0, "WalkAxe": 1.2, "WalkBottle": 1.0, "Run": 0.7, "RunBottle": 0.7,
                "Attack": 1.1, "AttackBottle": 1.0, "Kick": 1.0, "AttackAxe": 2.0, "Hit": 1.0,
                "Idle": 2.0, "Idle2": 2.0, "Death01": 2.0, "Death22": 2.0, "Death11": 2.0}
ZOMBIE_LOOPS = ["Walk", "WalkAxe", "WalkBottle", "Run", "RunBottle", "Idle", "Idle2"]
ZOMBIE = dict(clips=ZOMBIE_CLIPS, loops=ZOMBIE_LOOPS, deaths=["Death01", "Death22", "Death11"],
              joints=["Root", "Hips", "upperBody", "Head", "Hand_R"],
              under={"Head": "upperBody", "Hand_R": "upperBody", "Hand_L": "upperBody"},
              materials=["ZombieEyes"], emissive=["ZombieEyes"], max_tris=3000, max_joints=30,
              textured=True)
ANIMAL = dict(clips=None, clip_names=["walk", "run", "idle", "eat"], loops=["walk", "run", "idle", "eat"],
              max_tris=3000, max_joints=30, textured=True)
PROP = dict(max_tris=1500, textured=True)

CONTRACT = {
    "zombie_walker.glb": ZOMBIE,
    "zombie_runner.glb": ZOMBIE,
    "zombie_sledge.glb": dict(ZOMBIE, nodes=["Sledgehammer"]),
    "zombie_bottle.glb": dict(ZOMBIE, nodes=["Bottle"]),
    "zombie_big.glb": ZOMBIE,
    "player.glb": dict(clips={"Idle": 2.0, "Walk": 1.0, "Run": 0.6, "ReloadingM4": 1.8},
                       loops=["Idle", "Walk", "Run"], nodes=["Gun", "Muzzle", "Axe", "Magazine"],
                       under={"Gun": "Hand_R", "Axe": "Hand_R", "Muzzle": "Hand_R"},
                       animated_in={"ReloadingM4": ["Magazine"]},
                       joints=["Hand_R"], max_tris=4000, max_joints=30, textured=True),
    "gun.glb": dict(nodes=["Gun", "Muzzle"], under={"Muzzle": "Gun"}, tip={"Muzzle": "Gun"},
                    max_tris=1500, textured=True),
    "axe.glb": dict(nodes=["Axe"], max_tris=600, textured=True),
    "hero.glb": dict(clips={"Idle": 2.0, "Walk": 1.0, "Run": 0.7, "Jump": 0.8, "Fall": 1.0,
                            "Attack": 0.9, "Ability": 1.5, "Aim": 1.0},
                     loops=["Idle", "Walk", "Run", "Fall", "Aim"],
                     joints=["upperBody", "Head", "Hand_R"], max_tris=3500, max_joints=30,
                     textured=True),
    "deer.glb": ANIMAL,
    "boar.glb": ANIMAL,
    "helicopter.glb": dict(clips={"Fly": 1.0}, loops=["Fly"],
                           nodes=["Rotor", "TailRotor", "Muzzle_L", "Muzzle_R"],
                           animated=["Rotor", "TailRotor"], max_tris=3000, textured=True),
    "ship_player.glb": dict(nodes=["Cannon_L%d" % i for i in range(6)] +
                            ["Cannon_R%d" % i for i in range(6)], max_tris=6000, textured=True),
    "ship_enemy.glb": dict(nodes=["Cannon_L%d" % i for i in range(6)] +
                           ["Cannon_R%d" % i for i in range(6)], max_tris=6000, textured=True),
    "cannonball.glb": dict(max_tris=300, textured=False),
    "house_a.glb": dict(PROP, max_tris=1500),
    "house_b.glb": dict(PROP, max_tris=1500),
    "house_c.glb": dict(PROP, max_tris=1500),
    "tree_oak.glb": dict(PROP, max_tris=1500),
    "tree_pine.glb": dict(PROP, max_tris=1500),
    "street_lamp.glb": dict(PROP, nodes=["LampLight"], emissive=["LampGlass"], textured=False),
    "door.glb": PROP,
    "board.glb": PROP,
    "bottle.glb": dict(PROP, nodes=["Bottle"]),
    "barrel.glb": PROP,
    "fence.glb": PROP,
    "car_wreck.glb": dict(PROP, max_tris=2000),
}

# Stand-alone textures: (width, height) they must have.
TEXTURES = {"tex_asphalt.png": (512, 512), "tex_grass.png": (512, 512),
            "tex_water.png": (512, 512), "tex_water_normal.png": (512, 512)}

COMP = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4),
        5126: ("f", 4)}
NCOMP = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Glb:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        magic, version, length = struct.unpack_from("<4sII", data, 0)
        if magic != b"glTF" or version != 2 or length != len(data):
            raise ValueError("not a glTF 2.0 binary")
        off = 12
        self.json = None
        self.bin = b""
        while off < length:
            clen, ctype = struct.unpack_from("<II", data, off)
            chunk = data[off + 8: off + 8 + clen]
            if ctype == 0x4E4F534A:
                self.json = json.loads(chunk.decode("utf-8"))
            elif ctype == 0x004E4942:
                self.bin = chunk
            off += 8 + clen
        j = self.json
        self.nodes = j.get("nodes", [])
        self.parent = {}
        for i, n in enumerate(self.nodes):
            for c in n.get("children", []):
                self.parent[c] = i
        self.by_name = {n.get("name"): i for i, n in enumerate(self.nodes)}

    def accessor(self, index):
        a = self.json["accessors"][index]
        bv = self.json["bufferViews"][a["bufferView"]]
        fmt, size = COMP[a["componentType"]]
        n = NCOMP[a["type"]]
        stride = bv.get("byteStride", size * n)
        base = bv.get("byteOffset", 0) + a.get("byteOffset", 0)
        out = []
        for k in range(a["count"]):
            vals = struct.unpack_from("<%d%s" % (n, fmt), self.bin, base + k * stride)
            out.append(vals if n > 1 else vals[0])
        return out

    def triangles(self):
        """Triangles drawn once per mesh instance (each node that uses a mesh)."""
        meshes = self.json.get("meshes", [])
        per = []
        for m in meshes:
            t = 0
            for p in m["primitives"]:
                if p.get("mode", 4) != 4:
                    continue
                if "indices" in p:
                    t += self.json["accessors"][p["indices"]]["count"] // 3
                else:
                    t += self.json["accessors"][p["attributes"]["POSITION"]]["count"] // 3
            per.append(t)
        return sum(per[n["mesh"]] for n in self.nodes if "mesh" in n)

    def animations(self):
        return {a.get("name"): a for a in self.json.get("animations", [])}

    def duration(self, anim):
        lo, hi = math.inf, -math.inf
        for s in anim["samplers"]:
            acc = self.json["accessors"][s["input"]]
            lo = min(lo, acc["min"][0])
            hi = max(hi, acc["max"][0])
        return lo, hi

    def ancestors(self, i):
        while i in self.parent:
            i = self.parent[i]
            yield i

    def local_at(self, anim, node, t):
        """A node's local (translation, rotation, scale) at time t of anim (or rest)."""
        n = self.nodes[node]
        trs = {"translation": tuple(n.get("translation", (0, 0, 0))),
               "rotation": tuple(n.get("rotation", (0, 0, 0, 1))),
               "scale": tuple(n.get("scale", (1, 1, 1)))}
        if anim is not None:
            for ch in anim["channels"]:
                if ch["target"].get("node") != node or ch["target"]["path"] not in trs:
                    continue
                s = anim["samplers"][ch["sampler"]]
                times = self.accessor(s["input"])
                vals = self.accessor(s["output"])
                k = min(range(len(times)), key=lambda i: abs(times[i] - t))
                trs[ch["target"]["path"]] = tuple(vals[k])
        return trs

    def world_point(self, anim, node, t):
        """World position of a node's origin at time t."""
        chain = [node] + list(self.ancestors(node))
        p = (0.0, 0.0, 0.0)
        for i in chain:
            trs = self.local_at(anim, i, t)
            p = _add(_rot(trs["rotation"], _mul(p, trs["scale"])), trs["translation"])
        return p


def _mul(a, b):
    return tuple(x * y for x, y in zip(a, b))


def _add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def _rot(q, v):
    x, y, z, w = q
    u = (x, y, z)
    c1 = _cross(u, v)
    c2 = _cross(u, c1)
    return tuple(v[i] + 2 * (w * c1[i] + c2[i]) for i in range(3))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def check_file(path, rule):
    name = os.path.basename(path)
    bad = []
    try:
        g = Glb(path)
    except (OSError, ValueError, struct.error) as e:
        return ["%s: unreadable (%s)" % (name, e)]
    j = g.json
    for n in rule.get("nodes", []):
        if n not in g.by_name:
            bad.append("%s: no node named %s" % (name, n))
    skins = j.get("skins", [])
    joint_names = set()
    for s in skins:
        joint_names |= {g.nodes[i].get("name") for i in s["joints"]}
        if len(s["joints"]) > rule.get("max_joints", 30):
            bad.append("%s: %d joints (at most %d)" % (name, len(s["joints"]), rule["max_joints"]))
    for jn in rule.get("joints", []):
        if jn not in joint_names:
            bad.append("%s: no joint named %s" % (name, jn))
    for child, anc in rule.get("under", {}).items():
        if child in g.by_name and anc in g.by_name:
            if g.by_name[anc] not in g.ancestors(g.by_name[child]):
                bad.append("%s: %s is not under %s" % (name, child, anc))
    mats = {m.get("name"): m for m in j.get("materials", [])}
    for mn in rule.get("materials", []):
        if mn not in mats:
            bad.append("%s: no material named %s" % (name, mn))
    for mn in rule.get("emissive", []):
        if mn in mats and max(mats[mn].get("emissiveFactor", (0, 0, 0))) < 0.5:
            bad.append("%s: material %s does not glow" % (name, mn))
    tris = g.triangles()
    if tris > rule.get("max_tris", 3000):
        bad.append("%s: %d triangles (at most %d)" % (name, tris, rule["max_tris"]))
    if tris == 0:
        bad.append("%s: no triangles" % name)
    imgs = j.get("images", [])
    for im in imgs:
        if "bufferView" not in im or im.get("mimeType") not in ("image/png", "image/jpeg"):
            bad.append("%s: image %s is not embedded PNG/JPEG" % (name, im.get("name")))
    if rule.get("textured") and not imgs:
        bad.append("%s: no textures" % name)
    anims = g.animations()
    want = rule.get("clips")
    names = list(want) if want else rule.get("clip_names", [])
    for cn in names:
        if cn not in anims:
            bad.append("%s: no clip named %s" % (name, cn))
            continue
        lo, hi = g.duration(anims[cn])
        if abs(lo) > 1e-4:
            bad.append("%s: clip %s starts at %.3f s" % (name, cn, lo))
        if want and abs(hi - want[cn]) > 1e-3:
            bad.append("%s: clip %s lasts %.3f s (wants %.3f)" % (name, cn, hi, want[cn]))
    extra = set(anims) - set(names)
    if extra and names:
        bad.append("%s: unexpected clips %s" % (name, sorted(extra)))
    if not names and anims:
        bad.append("%s: unexpected clips %s" % (name, sorted(anims)))
    for cn in rule.get("loops", []):
        if cn in anims:
            bad += ["%s: clip %s %s" % (name, cn, p) for p in _seam(g, anims[cn])]
    for nn in rule.get("animated", []):
        if nn in g.by_name:
            for cn in names:
                if cn in anims and not any(c["target"].get("node") == g.by_name[nn]
                                           for c in anims[cn]["channels"]):
                    bad.append("%s: clip %s does not move %s" % (name, cn, nn))
    for cn, nodes in rule.get("animated_in", {}).items():
        for nn in nodes:
            if cn in anims and nn in g.by_name and not any(
                    c["target"].get("node") == g.by_name[nn] for c in anims[cn]["channels"]):
                bad.append("%s: clip %s does not move %s" % (name, cn, nn))
    # A muzzle sits at the front end (+Z) of its weapon's mesh.
    for tipn, body in rule.get("tip", {}).items():
        if tipn in g.by_name and body in g.by_name and "mesh" in g.nodes[g.by_name[body]]:
            mesh = j["meshes"][g.nodes[g.by_name[body]]["mesh"]]
            zmax = max(j["accessors"][p["attributes"]["POSITION"]]["max"][2] for p in mesh["primitives"])
            z = g.world_point(None, g.by_name[tipn], 0.0)[2]
            if abs(z - zmax) > 0.02:
                bad.append("%s: %s at z=%.2f, but the %s ends at z=%.2f" % (name, tipn, z, body, zmax))
    # Characters: standing at the start of a clip, lying at the end of a death.
    if "Head" in g.by_name and rule.get("clips"):
        head = g.by_name["Head"]
        root = g.by_name.get("Root")
        scale = 1.0
        for i in g.ancestors(root) if root is not None else []:
            scale *= g.nodes[i].get("scale", (1, 1, 1))[1]
        for cn in rule.get("deaths", []):
            if cn in anims:
                lo, hi = g.duration(anims[cn])
                y0 = g.world_point(anims[cn], head, 0.0)[1] / scale
                y1 = g.world_point(anims[cn], head, hi)[1] / scale
                if y0 < 1.3:
                    bad.append("%s: %s starts with the head at %.2f m" % (name, cn, y0))
                if y1 > 0.45:
                    bad.append("%s: %s ends with the head at %.2f m (not lying)" % (name, cn, y1))
    return bad


def _seam(g, anim):
    """Loops must end where they start."""
    out = []
    for ch in anim["channels"]:
        s = anim["samplers"][ch["sampler"]]
        vals = g.accessor(s["output"])
        if s.get("interpolation") == "CUBICSPLINE":
            vals = vals[1::3]
        a, b = vals[0], vals[-1]
        a = a if isinstance(a, tuple) else (a,)
        b = b if isinstance(b, tuple) else (b,)
        if ch["target"]["path"] == "rotation":
            d = 1 - abs(sum(x * y for x, y in zip(a, b)))
            if d > 1e-4:
                out.append("does not loop (%s rotation)" % g.nodes[ch["target"]["node"]].get("name"))
        elif ch["target"]["path"] == "translation":
            if max(abs(x - y) for x, y in zip(a, b)) > 1e-3:
                out.append("does not loop (%s translation)" % g.nodes[ch["target"]["node"]].get("name"))
    return out


def check_png(path, size):
    name = os.path.basename(path)
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError as e:
        return ["%s: unreadable (%s)" % (name, e)]
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return ["%s: not a PNG" % name]
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != size:
        return ["%s: %dx%d, wants %dx%d" % (name, w, h, size[0], size[1])]
    return []


def check_dir(outdir, files=None):
    files = files if files is not None else list(CONTRACT) + list(TEXTURES)
    bad = []
    for f in files:
        p = os.path.join(outdir, f)
        if f in CONTRACT:
            bad += check_file(p, CONTRACT[f])
        elif f in TEXTURES:
            bad += check_png(p, TEXTURES[f])
        else:
            bad.append("%s: not in the contract" % f)
    return bad


if __name__ == "__main__":
    args = sys.argv[1:]
    if "--" in args:
        args = args[args.index("--") + 1:]
    if not args:
        print(__doc__)
        sys.exit(2)
    problems = check_dir(args[0], args[1:] or None)
    for p in problems:
        print(p)
    print("%d problem(s)" % len(problems))
    sys.exit(1 if problems else 0)

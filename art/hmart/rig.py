"""Armatures, skin weights and procedurally keyed clips.

A pose is a dict: bone name -> (rx, ry, rz) in degrees, or -> ((rx, ry, rz), (x, y, z)).
The rotation is expressed in the armature's rest axes (Blender: X = the rig's left,
-Y = forward, Z = up) and turns the bone about its head, on top of whatever its parent
did. So "Thigh_L: (-30, 0, 0)" swings the left thigh 30 degrees forward whatever the
bone's own roll is, and a translation moves the bone in armature axes, in metres.
"""
import math

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

from . import core


class Rig:
    def __init__(self, name, bones):
        """bones: list of (name, head, tail, parent_name_or_None)."""
        arm = bpy.data.armatures.new(name)
        arm.display_type = 'STICK'
        obj = bpy.data.objects.new(name, arm)
        core.link(obj)
        bpy.context.view_layer.objects.active = obj
        obj.select_set(True)
        bpy.ops.object.mode_set(mode='EDIT')
        for bname, head, tail, parent in bones:
            eb = arm.edit_bones.new(bname)
            eb.head = head
            eb.tail = tail
            eb.roll = 0.0
            if parent:
                eb.parent = arm.edit_bones[parent]
        bpy.ops.object.mode_set(mode='OBJECT')
        obj.select_set(False)
        self.obj = obj
        self.names = [b[0] for b in bones]
        self.rest = {}
        self.seg = {}
        for b in arm.bones:
            self.rest[b.name] = b.matrix_local.to_quaternion()
            self.seg[b.name] = (b.head_local.copy(), b.tail_local.copy())
        for pb in obj.pose.bones:
            pb.rotation_mode = 'QUATERNION'

    # ------------------------------------------------------------ skinning

    def skin(self, mesh_obj, builder, falloff=0.025):
        """Weights every vertex among its allowed bones by distance to the bone segments."""
        groups = {}
        for i, (p, allowed) in enumerate(zip(builder.verts, builder.vbones)):
            if not allowed:
                raise ValueError("vertex %d of %s has no bones" % (i, mesh_obj.name))
            if isinstance(allowed, str):
                allowed = (allowed,)
            d = []
            for b in allowed:
                h, t = self.seg[b]
                ab = t - h
                k = max(0.0, min(1.0, (p - h).dot(ab) / ab.length_squared))
                d.append(((p - (h + ab * k)).length, b))
            dmin = min(x for x, _ in d)
            ws = sorted(((math.exp(-(x - dmin) / falloff), b) for x, b in d), reverse=True)[:3]
            ws = [(w, b) for w, b in ws if w > 0.03]
            tot = sum(w for w, _ in ws)
            for w, b in ws:
                groups.setdefault(b, []).append((i, w / tot))
        for b in self.names:
            if b not in groups:
                continue
            vg = mesh_obj.vertex_groups.new(name=b)
            for i, w in groups[b]:
                vg.add([i], w, 'REPLACE')
        mesh_obj.parent = self.obj
        mod = mesh_obj.modifiers.new("Armature", 'ARMATURE')
        mod.object = self.obj
        return mesh_obj

    def attach(self, obj, bone):
        """Parents a finished object to a bone, keeping where it sits in the rest pose."""
        b = self.obj.data.bones[bone]
        pm = self.obj.matrix_world @ b.matrix_local @ Matrix.Translation((0, b.length, 0))
        mw = obj.matrix_basis.copy()
        obj.parent = self.obj
        obj.parent_type = 'BONE'
        obj.parent_bone = bone
        obj.matrix_parent_inverse = Matrix()
        obj.matrix_basis = pm.inverted() @ mw
        return obj

    def bone_point(self, bone, along=1.0):
        h, t = self.seg[bone]
        return h + (t - h) * along

    # ------------------------------------------------------------ clips

    def local(self, bone, rot_deg, loc=None):
        r = self.rest[bone]
        q = Euler([math.radians(a) for a in rot_deg], 'XYZ').to_quaternion()
        ql = r.inverted() @ q @ r
        ll = None
        if loc is not None:
            ll = r.inverted() @ Vector(loc)
        return ql, ll

    def clip(self, name, length, posefn, moving=("Hips",)):
        """Keys posefn(t) on every frame of a clip of `length` seconds (t = 0..length)
        and puts the action on its own NLA track named after the clip."""
        frames = int(round(length * core.FPS))
        act = bpy.data.actions.new(name)
        act.id_root = "OBJECT"
        rot = {b: [] for b in self.names}
        loc = {b: [] for b in moving}
        prev = {}
        for f in range(frames + 1):
            pose = posefn(f / core.FPS)
            for b in self.names:
                v = pose.get(b, (0, 0, 0))
                if len(v) == 2 and not isinstance(v[0], (int, float)):
                    r, l = v
                else:
                    r, l = v, None
                q, lv = self.local(b, r, l)
                if b in prev and prev[b].dot(q) < 0:
                    q.negate()
                prev[b] = q
                rot[b].append(q)
                if b in loc:
                    loc[b].append(lv if lv is not None else Vector())
                elif lv is not None:
                    raise ValueError("clip %s moves %s, which is not listed as moving" % (name, b))
        for b in self.names:
            path = 'pose.bones["%s"].rotation_quaternion' % b
            for i in range(4):
                _curve(act, path, i, b, [q[i] for q in rot[b]])
            if b in loc:
                path = 'pose.bones["%s"].location' % b
                for i in range(3):
                    _curve(act, path, i, b, [v[i] for v in loc[b]])
        act.use_frame_range = True
        act.frame_start = 0
        act.frame_end = frames
        push_track(self.obj, act, name)
        return act


def _curve(act, path, index, group, values):
    fc = act.fcurves.new(path, index=index, action_group=group)
    fc.keyframe_points.add(len(values))
    co = []
    for f, v in enumerate(values):
        co.extend((float(f), float(v)))
    fc.keyframe_points.foreach_set("co", co)
    for kp in fc.keyframe_points:
        kp.interpolation = 'LINEAR'
    fc.update()
    return fc


def push_track(obj, act, track_name):
    ad = obj.animation_data or obj.animation_data_create()
    tr = ad.nla_tracks.new()
    tr.name = track_name
    tr.strips.new(act.name, 0, act)
    ad.action = None
    return tr


def object_clip(obj, name, length, fn, track):
    """Keys an object's own transform: fn(t) -> (location, rotation_euler_degrees)."""
    frames = int(round(length * core.FPS))
    act = bpy.data.actions.new(name)
    act.id_root = "OBJECT"
    locs, rots = [], []
    for f in range(frames + 1):
        l, r = fn(f / core.FPS)
        locs.append(l)
        rots.append([math.radians(a) for a in r])
    for i in range(3):
        _curve(act, "location", i, "Object Transforms", [v[i] for v in locs])
        _curve(act, "rotation_euler", i, "Object Transforms", [v[i] for v in rots])
    act.use_frame_range = True
    act.frame_start = 0
    act.frame_end = frames
    push_track(obj, act, track)
    return act


# ---------------------------------------------------------------- pose helpers

def lerp(a, b, t):
    return a + (b - a) * t


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def blend(pa, pb, t):
    """Pose between pa and pb (bones missing in one count as rest)."""
    out = {}
    for k in set(pa) | set(pb):
        a = pa.get(k, (0, 0, 0))
        b = pb.get(k, (0, 0, 0))
        ar, al = _split(a)
        br, bl = _split(b)
        r = tuple(lerp(x, y, t) for x, y in zip(ar, br))
        if al is None and bl is None:
            out[k] = r
        else:
            al = al or (0, 0, 0)
            bl = bl or (0, 0, 0)
            out[k] = (r, tuple(lerp(x, y, t) for x, y in zip(al, bl)))
    return out


def _split(v):
    if len(v) == 2 and not isinstance(v[0], (int, float)):
        return tuple(v[0]), tuple(v[1])
    return tuple(v), None


def keyed(t, keys, ease=smooth):
    """Pose at time t from [(time, pose), ...] sorted by time, eased between keys.
    A key may be (time, pose, ease_fn) to pick the easing into that key."""
    if t <= keys[0][0]:
        return keys[0][1]
    for i in range(1, len(keys)):
        if t <= keys[i][0]:
            t0, p0 = keys[i - 1][0], keys[i - 1][1]
            t1, p1 = keys[i][0], keys[i][1]
            e = keys[i][2] if len(keys[i]) > 2 else ease
            return blend(p0, p1, e((t - t0) / (t1 - t0)))
    return keys[-1][1]


def add(*poses):
    """Sums poses (rotations and translations add component-wise)."""
    out = {}
    for p in poses:
        for k, v in p.items():
            if k not in out:
                out[k] = v
                continue
            ar, al = _split(out[k])
            br, bl = _split(v)
            r = tuple(x + y for x, y in zip(ar, br))
            if al is None and bl is None:
                out[k] = r
            else:
                al = al or (0, 0, 0)
                bl = bl or (0, 0, 0)
                out[k] = (r, tuple(x + y for x, y in zip(al, bl)))
    return out


def ease_in(t):
    t = max(0.0, min(1.0, t))
    return t * t


def ease_out(t):
    t = max(0.0, min(1.0, t))
    return 1 - (1 - t) * (1 - t)


def two_bone(shoulder, target, la, lb, pole):
    """Elbow position for a two-bone chain of lengths la, lb reaching from shoulder
    towards target, bending towards pole (a direction). The target is clamped to reach."""
    s = Vector(shoulder)
    t = Vector(target)
    d = t - s
    dist = min(d.length, (la + lb) * 0.999)
    d.normalize()
    a = (la * la - lb * lb + dist * dist) / (2 * dist)
    h = math.sqrt(max(0.0, la * la - a * a))
    p = Vector(pole)
    p = (p - d * p.dot(d)).normalized()
    return s + d * a + p * h, s + d * dist


def aim_chain(rest_upper, rest_lower, new_upper, new_lower):
    """Euler degrees (pose format) turning an upper/lower bone pair from its rest
    directions to new directions: the lower bone's turn is given on top of the upper's."""
    q1 = Vector(rest_upper).rotation_difference(Vector(new_upper))
    q2 = Vector(rest_lower).rotation_difference(q1.inverted() @ Vector(new_lower))
    e1 = q1.to_euler('XYZ')
    e2 = q2.to_euler('XYZ')
    return tuple(math.degrees(x) for x in e1), tuple(math.degrees(x) for x in e2)

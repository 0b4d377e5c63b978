"""Blender-side building blocks: an empty scene, images, materials, meshes, export.

Modelling happens in Blender's own axes: metres, +Z up, the asset's front
towards -Y, its left towards +X. The glTF exporter turns that into glTF's
+Y up with the front towards +Z.
"""
import math

import bpy
import numpy as np
from mathutils import Matrix, Vector

FPS = 30


# ---------------------------------------------------------------- scene

def reset():
    """Removes every object and data block, leaving one empty scene."""
    if bpy.context.object and bpy.context.object.mode != 'OBJECT':
        bpy.ops.object.mode_set(mode='OBJECT')
    ids = []
    for coll in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.images,
                 bpy.data.actions, bpy.data.armatures, bpy.data.cameras, bpy.data.lights,
                 bpy.data.curves, bpy.data.textures, bpy.data.worlds):
        ids.extend(coll)
    bpy.data.batch_remove(ids)
    for c in list(bpy.data.collections):
        bpy.data.collections.remove(c)
    sc = bpy.context.scene
    sc.render.fps = FPS
    sc.render.fps_base = 1.0
    sc.frame_start = 0
    sc.frame_end = 250
    sc.frame_set(0)
    return sc


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def empty(name, loc=(0, 0, 0), parent=None, rot=None):
    e = bpy.data.objects.new(name, None)
    e.empty_display_size = 0.05
    link(e)
    if parent is not None:
        e.parent = parent
    e.location = loc
    if rot is not None:
        e.rotation_euler = [math.radians(a) for a in rot]
    return e


# ---------------------------------------------------------------- images / materials

def image(name, arr):
    """A packed 8-bit image from an H x W x 3 (or 4) array, row 0 at the top."""
    h, w = arr.shape[:2]
    if arr.shape[2] == 3:
        arr = np.dstack([arr, np.ones((h, w))])
    img = bpy.data.images.new(name, w, h, alpha=False)
    img.pixels.foreach_set(np.clip(arr[::-1], 0, 1).astype(np.float32).ravel())
    img.pack()
    return img


def save_png(arr, path):
    """Writes an array straight to a PNG file (textures shipped on their own)."""
    img = image("tmp_save", arr)
    img.filepath_raw = path
    img.file_format = 'PNG'
    img.save()
    bpy.data.images.remove(img)


def material(name, rgb=(0.8, 0.8, 0.8), tex=None, rough=0.8, metal=0.0,
             emission=None, emission_strength=1.0, normal=None):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*rgb, 1.0)
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Metallic"].default_value = metal
    if tex is not None:
        t = nt.nodes.new("ShaderNodeTexImage")
        t.image = tex
        nt.links.new(t.outputs["Color"], bsdf.inputs["Base Color"])
    if normal is not None:
        t = nt.nodes.new("ShaderNodeTexImage")
        t.image = normal
        t.image.colorspace_settings.name = 'Non-Color'
        nm = nt.nodes.new("ShaderNodeNormalMap")
        nt.links.new(t.outputs["Color"], nm.inputs["Color"])
        nt.links.new(nm.outputs["Normal"], bsdf.inputs["Normal"])
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (*emission, 1.0)
        bsdf.inputs["Emission Strength"].default_value = emission_strength
    m.diffuse_color = (*rgb, 1.0)
    return m


# ---------------------------------------------------------------- meshes

def band_rect(k, n=8):
    """UV rectangle of band k (0 = top) of an atlas split into n horizontal bands."""
    return (0.0, 1.0 - (k + 1) / n, 1.0, 1.0 - k / n)


def _frame(t, prev_side):
    """Side/forward axes perpendicular to tangent t, carried along from prev_side."""
    side = prev_side - t * prev_side.dot(t)
    if side.length < 1e-6:
        side = Vector((0, 1, 0)) if abs(t.y) < 0.9 else Vector((1, 0, 0))
        side = side - t * side.dot(t)
    side.normalize()
    fwd = t.cross(side)
    return side, fwd


class Mesh:
    """Collects faces from many simple parts, then becomes one Blender mesh object."""

    def __init__(self):
        self.verts = []
        self.faces = []
        self.face_uv = []
        self.face_mat = []
        self.face_smooth = []
        self.vbones = []   # per vertex: allowed bones (tuple) or None

    # -- low level
    def _v(self, p, bones):
        self.verts.append(Vector(p))
        self.vbones.append(bones)
        return len(self.verts) - 1

    def _face(self, idx, uvs, mat, smooth, outward=None):
        """Adds a face; if outward is a point, turns the face to point away from it."""
        if outward is not None:
            pts = [self.verts[i] for i in idx]
            c = sum(pts, Vector()) / len(pts)
            n = Vector()
            for a in range(len(pts)):
                b = (a + 1) % len(pts)
                n += pts[a].cross(pts[b])
            if n.dot(c - Vector(outward)) < 0:
                idx = list(reversed(idx))
                uvs = list(reversed(uvs))
        self.faces.append(tuple(idx))
        self.face_uv.append(list(uvs))
        self.face_mat.append(mat)
        self.face_smooth.append(smooth)

    # -- parts
    def tube(self, points, radii, segs=8, mat=0, uv=(0, 0, 1, 1), caps=(True, True),
             smooth=True, bones=None, side=(1, 0, 0), m=None, twist=0.0):
        """A lofted tube through points with elliptical rings.

        radii: per point a number or (r_side, r_fwd). u runs around the ring (u mid-way
        = the forward side, -Y for a vertical tube), v along the tube.
        """
        m = m or Matrix()
        pts = [m @ Vector(p) for p in points]
        n = len(pts)
        rad = [(r, r) if isinstance(r, (int, float)) else tuple(r) for r in radii]
        side_v = m.to_3x3() @ Vector(side)
        rings = []
        lens = [0.0]
        for i in range(1, n):
            lens.append(lens[-1] + (pts[i] - pts[i - 1]).length)
        total = lens[-1] or 1.0
        u0, v0, u1, v1 = uv
        for i in range(n):
            if i == 0:
                t = pts[1] - pts[0]
            elif i == n - 1:
                t = pts[-1] - pts[-2]
            else:
                t = pts[i + 1] - pts[i - 1]
            t.normalize()
            s, f = _frame(t, side_v)
            side_v = s
            ring = []
            for j in range(segs + 1):
                a = 2 * math.pi * j / segs + twist
                p = pts[i] + s * (rad[i][0] * math.sin(a)) - f * (rad[i][1] * math.cos(a))
                ring.append(self._v(p, bones))
            rings.append(ring)
        for i in range(n - 1):
            c = (pts[i] + pts[i + 1]) * 0.5
            va = v0 + (v1 - v0) * lens[i] / total
            vb = v0 + (v1 - v0) * lens[i + 1] / total
            for j in range(segs):
                ua = u0 + (u1 - u0) * j / segs
                ub = u0 + (u1 - u0) * (j + 1) / segs
                self._face([rings[i][j], rings[i][j + 1], rings[i + 1][j + 1], rings[i + 1][j]],
                           [(ua, va), (ub, va), (ub, vb), (ua, vb)], mat, smooth, outward=c)
        for end, do in ((0, caps[0]), (n - 1, caps[1])):
            if not do:
                continue
            ring = rings[end][:segs]
            inner = pts[1] if end == 0 else pts[-2]
            vc = v0 if end == 0 else v1
            cu = (u0 + u1) * 0.5
            self._face(ring, [(cu + (u1 - u0) * 0.05 * math.sin(2 * math.pi * j / segs), vc)
                              for j in range(segs)], mat, False, outward=inner)
        return self

    def ellipsoid(self, center, radii, segs=10, rings=6, mat=0, uv=(0, 0, 1, 1),
                  bones=None, m=None, smooth=True, squash_bottom=1.0):
        """A UV sphere scaled to radii (x, y, z), built as a tube closed at both poles."""
        cx, cy, cz = center
        rx, ry, rz = radii
        pts, rr = [], []
        for i in range(rings + 1):
            ph = math.pi * (0.02 + 0.96 * i / rings)
            z = -math.cos(ph) * rz
            if z < 0:
                z *= squash_bottom
            pts.append((cx, cy, cz + z))
            rr.append((rx * math.sin(ph), ry * math.sin(ph)))
        return self.tube(pts, rr, segs, mat, uv, (True, True), smooth, bones, m=m)

    def box(self, center, size, mat=0, uv=(0, 0, 1, 1), bones=None, m=None, taper=1.0,
            smooth=False, world_uv=None):
        """An axis-aligned box (before m). taper scales the top face in x and y.
        world_uv: texture repeats per metre (tiling textures), instead of uv."""
        m = m or Matrix()
        cx, cy, cz = center
        sx, sy, sz = (s * 0.5 for s in size)
        corners = []
        for z in (-1, 1):
            k = taper if z > 0 else 1.0
            for y in (-1, 1):
                for x in (-1, 1):
                    corners.append(m @ Vector((cx + x * sx * k, cy + y * sy * k, cz + z * sz)))
        c = m @ Vector(center)
        quads = [(0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)]
        u0, v0, u1, v1 = uv
        luv = [(u0, v0), (u1, v0), (u1, v1), (u0, v1)]
        dims = [(size[0], size[1]), (size[0], size[1]), (size[0], size[2]), (size[0], size[2]),
                 (size[1], size[2]), (size[1], size[2])]
        for q, (da, db) in zip(quads, dims):
            idx = [self._v(corners[i], bones) for i in q]
            if world_uv:
                k = world_uv
                fu = [(0, 0), (da * k, 0), (da * k, db * k), (0, db * k)]
            else:
                fu = luv
            self._face(idx, fu, mat, smooth, outward=c)
        return self

    def prism(self, outline, y0, y1, mat=0, uv=(0, 0, 1, 1), bones=None, m=None,
              smooth=False, uv_scale=1.0):
        """Extrudes a 2-D outline given in the XZ plane from y0 to y1 (flat shaded).

        UVs are planar: x/z for the caps, run length/z for the sides, times uv_scale,
        offset into the rect's origin.
        """
        m = m or Matrix()
        u0, v0, u1, v1 = uv
        pa = [m @ Vector((x, y0, z)) for x, z in outline]
        pb = [m @ Vector((x, y1, z)) for x, z in outline]
        c = m @ Vector((sum(x for x, _ in outline) / len(outline), (y0 + y1) / 2,
                        sum(z for _, z in outline) / len(outline)))
        capuv = [(u0 + x * uv_scale, v0 + z * uv_scale) for x, z in outline]
        ia = [self._v(p, bones) for p in pa]
        ib = [self._v(p, bones) for p in pb]
        # Caps: orient by the outline's own winding, not by a centre point (concave outlines).
        area = sum(outline[i][0] * outline[(i + 1) % len(outline)][1] -
                   outline[(i + 1) % len(outline)][0] * outline[i][1] for i in range(len(outline)))
        ccw = area > 0
        sgn = 1 if y1 > y0 else -1
        # In XZ seen from -Y, a counter-clockwise outline faces -Y.
        if (ccw and sgn > 0) or (not ccw and sgn < 0):
            self._face(ia, capuv, mat, smooth)
            self._face(list(reversed(ib)), list(reversed(capuv)), mat, smooth)
        else:
            self._face(list(reversed(ia)), list(reversed(capuv)), mat, smooth)
            self._face(ib, capuv, mat, smooth)
        run = 0.0
        k = len(outline)
        flip = (ccw and sgn > 0) or (not ccw and sgn < 0)
        for i in range(k):
            j = (i + 1) % k
            seg = (Vector(outline[j]) - Vector(outline[i])).length
            ua = u0 + run * uv_scale
            ub = u0 + (run + seg) * uv_scale
            run += seg
            sv0 = v0
            sv1 = v0 + abs(y1 - y0) * uv_scale
            idx = [ia[i], ia[j], ib[j], ib[i]]
            uvs = [(ua, sv0), (ub, sv0), (ub, sv1), (ua, sv1)]
            if flip:
                idx.reverse()
                uvs.reverse()
            self._face(idx, uvs, mat, smooth)
        return self

    def quad(self, pts, mat=0, uv=((0, 0), (1, 0), (1, 1), (0, 1)), bones=None, smooth=False):
        idx = [self._v(p, bones) for p in pts]
        self._face(idx, list(uv), mat, smooth)
        return self

    def merge(self, other, m=None):
        m = m or Matrix()
        off = len(self.verts)
        for p, b in zip(other.verts, other.vbones):
            self.verts.append(m @ p)
            self.vbones.append(b)
        for f, uv, mt, s in zip(other.faces, other.face_uv, other.face_mat, other.face_smooth):
            self.faces.append(tuple(i + off for i in f))
            self.face_uv.append(uv)
            self.face_mat.append(mt)
            self.face_smooth.append(s)
        return self

    def tri_count(self):
        return sum(len(f) - 2 for f in self.faces)

    # -- output
    def build(self, name, materials, parent=None):
        me = bpy.data.meshes.new(name)
        me.from_pydata([tuple(v) for v in self.verts], [], self.faces)
        uvl = me.uv_layers.new(name="UVMap")
        k = 0
        for fi, poly in enumerate(me.polygons):
            for li, uv in zip(poly.loop_indices, self.face_uv[fi]):
                uvl.data[li].uv = uv
            k += 1
        me.polygons.foreach_set("material_index", self.face_mat)
        me.polygons.foreach_set("use_smooth", self.face_smooth)
        for mt in materials:
            me.materials.append(mt)
        me.validate(clean_customdata=False)
        me.update()
        obj = bpy.data.objects.new(name, me)
        link(obj)
        if parent is not None:
            obj.parent = parent
        return obj


# ---------------------------------------------------------------- export

def export(path, animations=True):
    sc = bpy.context.scene
    sc.frame_set(0)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format='GLB',
        export_image_format='AUTO',
        export_texcoords=True,
        export_normals=True,
        export_tangents=False,
        export_materials='EXPORT',
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_yup=True,
        export_apply=True,
        export_animations=animations,
        export_frame_range=False,
        export_force_sampling=True,
        export_nla_strips=True,
        export_def_bones=False,
        export_optimize_animation_size=True,
        export_anim_single_armature=True,
        export_reset_pose_bones=True,
        export_current_frame=False,
        export_skins=True,
        export_all_influences=False,
        export_morph=False,
    )

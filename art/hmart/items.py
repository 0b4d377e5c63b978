"""Small hand-held items shared by characters and the prop set."""
import numpy as np
from mathutils import Matrix, Vector

from . import core, tex


def frame(origin, z_dir, x_hint=(1, 0, 0)):
    """A matrix whose local +Z points along z_dir, placed at origin."""
    z = Vector(z_dir).normalized()
    x = Vector(x_hint)
    x = (x - z * x.dot(z))
    if x.length < 1e-6:
        x = Vector((0, 1, 0)) - z * z.y
    x.normalize()
    y = z.cross(x)
    m = Matrix((x, y, z)).transposed().to_4x4()
    m.translation = Vector(origin)
    return m


def _get(name, make):
    import bpy
    m = bpy.data.materials.get(name)
    return m if m is not None else make()


def metal_mat():
    def make():
        n = tex.fbm(64, 64, 4, 4, 901)
        img = tex.mix(tex.fill(64, 64, (0.32, 0.33, 0.35)), tex.color((0.35, 0.2, 0.1)),
                      tex.smoothstep(0.55, 0.75, n))
        return core.material("Metal", (0.35, 0.35, 0.37),
                             tex=core.image("metal", tex.mottle(img, 902, 0.2)),
                             rough=0.45, metal=0.9)
    return _get("Metal", make)


def wood_mat():
    def make():
        img = tex.planks(64, 128, 1, 903, rgb=(0.42, 0.28, 0.15))
        return core.material("Wood", (0.42, 0.28, 0.15), tex=core.image("wood", img), rough=0.85)
    return _get("Wood", make)


def glass_mat():
    return _get("Glass", lambda: core.material("Glass", (0.12, 0.42, 0.16), rough=0.12))


def sledgehammer(grip, direction, name="Sledgehammer"):
    """A sledgehammer held at grip, its handle running along direction to the head."""
    m = frame(grip, direction)
    mb = core.Mesh()
    mb.tube([(0, 0, -0.09), (0, 0, 0.0), (0, 0, 0.72), (0, 0, 0.82)],
            [0.017, 0.016, 0.015, 0.017], segs=6, mat=0, uv=(0, 0, 0.25, 1), m=m, bones="x")
    # Head: a steel block across the handle, in the swing plane.
    mb.box((0, 0, 0.80), (0.09, 0.25, 0.09), mat=1, m=m, bones="x")
    mb.box((0, 0, 0.80), (0.105, 0.035, 0.105), mat=1, m=m, bones="x")
    obj = mb.build(name, [wood_mat(), metal_mat()])
    return obj, mb


def bottle(base, direction=(0, 0, 1), name="Bottle"):
    """A glass bottle standing on base (its bottom centre), pointing along direction."""
    m = frame(base, direction)
    mb = core.Mesh()
    prof = [(0.0, 0.030), (0.005, 0.034), (0.15, 0.034), (0.175, 0.028), (0.20, 0.014),
            (0.26, 0.012), (0.27, 0.014), (0.28, 0.012)]
    mb.tube([(0, 0, z) for z, _ in prof], [r for _, r in prof], segs=8, mat=0,
            uv=(0, 0, 1, 1), m=m, bones="x")
    # Paper label.
    mb.tube([(0, 0, 0.05), (0, 0, 0.12)], [0.0345, 0.0345], segs=8, mat=1, caps=(False, False),
            m=m, bones="x")
    lab = tex.mottle(tex.fill(32, 32, (0.85, 0.78, 0.55)), 905, 0.2)
    lab[10:22, :] = lab[10:22, :] * 0.4 + np.array([0.55, 0.08, 0.05]) * 0.6
    label = core.material("BottleLabel", (0.85, 0.78, 0.55),
                          tex=core.image("bottle_label", lab), rough=0.9)
    obj = mb.build(name, [glass_mat(), label])
    return obj, mb


def axe(grip, direction, name="Axe", blade_dir=(0, -1, 0)):
    """A felling axe: handle from grip along direction, blade pointing along blade_dir."""
    m = frame(grip, direction, x_hint=blade_dir)
    mb = core.Mesh()
    mb.tube([(0, 0, -0.10), (0, 0, 0.0), (0, 0, 0.45), (0, 0, 0.56)],
            [0.016, 0.015, 0.014, 0.016], segs=6, mat=0, uv=(0, 0, 0.25, 1), m=m, bones="x")
    # Blade: a wedge in the handle's x direction.
    outline = [(-0.02, 0.50), (0.03, 0.50), (0.14, 0.44), (0.15, 0.60), (0.03, 0.585), (-0.02, 0.585),
               (-0.05, 0.56), (-0.05, 0.52)]
    mb.prism(outline, -0.012, 0.012, mat=1, m=m, bones="x")
    obj = mb.build(name, [wood_mat(), metal_mat()])
    return obj, mb

"""Tiling ground and water textures, written as PNG files of their own (512 x 512)."""
import numpy as np

from . import core, tex

N = 512


def asphalt():
    base = tex.fill(N, N, (0.20, 0.20, 0.21))
    n = tex.fbm(N, N, 8, 5, 601)
    img = base * (0.75 + 0.5 * n)[:, :, None]
    grit = tex.rng(602).rand(N, N)
    img = tex.mix(img, tex.color((0.42, 0.41, 0.40)), (grit > 0.985).astype(float) * 0.7)
    img = tex.mix(img, tex.color((0.06, 0.06, 0.06)), (grit < 0.02).astype(float) * 0.6)
    crack = np.abs(tex.fbm(N, N, 3, 5, 603) - 0.5) < 0.005
    img = tex.mix(img, tex.color((0.04, 0.04, 0.04)), crack.astype(float) * 0.9)
    img = tex.splats(img, 604, 3, (0.08, 0.08, 0.09), 20, 50, ragged=0.6)     # oil stains
    return np.clip(img, 0, 1)


def grass():
    n = tex.fbm(N, N, 6, 4, 611)
    blades = tex.fbm(N, N, 64, 2, 612, aspect=0.25)
    img = tex.mix(tex.color((0.10, 0.20, 0.06)), tex.color((0.22, 0.34, 0.10)), n)
    img = img * (0.65 + 0.6 * blades)[:, :, None]
    dirt = tex.smoothstep(0.62, 0.7, tex.fbm(N, N, 4, 4, 613))
    img = tex.mix(img, tex.mottle(tex.fill(N, N, (0.26, 0.20, 0.12)), 614, 0.3, cells=32), dirt * 0.8)
    return np.clip(img, 0, 1)


def _waves():
    h = np.zeros((N, N))
    for k, (cx, cy, amp) in enumerate(((4, 2, 1.0), (8, 6, 0.5), (16, 10, 0.25), (32, 24, 0.12))):
        h += amp * tex.value_noise(N, N, cx, cy, 621 + k)
    return h / 1.87


def water():
    h = _waves()
    img = tex.mix(tex.color((0.02, 0.08, 0.12)), tex.color((0.06, 0.20, 0.26)), h)
    foam = tex.smoothstep(0.78, 0.86, h)
    img = tex.mix(img, tex.color((0.55, 0.62, 0.65)), foam * 0.5)
    return np.clip(img, 0, 1)


def water_normal():
    return tex.normal_from_height(_waves(), strength=6.0)


def _png(fn):
    def write(path):
        core.save_png(fn(), path)
        return {}
    return write


def assets():
    return [("tex_asphalt.png", _png(asphalt)), ("tex_grass.png", _png(grass)),
            ("tex_water.png", _png(water)), ("tex_water_normal.png", _png(water_normal))]

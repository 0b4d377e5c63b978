"""Procedural texture painting on numpy arrays.

Every image is an H x W x 3 float array in 0..1, row 0 at the TOP (as it is
stored in a PNG). All noise tiles seamlessly in both directions, and every
function takes an explicit seed, so the same call paints the same pixels.
"""
import numpy as np


def rng(seed):
    return np.random.RandomState(seed & 0x7FFFFFFF)


def value_noise(w, h, cells_x, cells_y, seed):
    """Tileable value noise: a random grid of cells_x x cells_y, smoothly interpolated."""
    g = rng(seed).rand(cells_y, cells_x)
    ys = np.arange(h) * (cells_y / h)
    xs = np.arange(w) * (cells_x / w)
    y0 = np.floor(ys).astype(int)
    x0 = np.floor(xs).astype(int)
    fy = ys - y0
    fx = xs - x0
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    y1 = (y0 + 1) % cells_y
    x1 = (x0 + 1) % cells_x
    y0 %= cells_y
    x0 %= cells_x
    a = g[y0][:, x0]
    b = g[y0][:, x1]
    c = g[y1][:, x0]
    d = g[y1][:, x1]
    fx = fx[None, :]
    fy = fy[:, None]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def fbm(w, h, base_cells, octaves, seed, gain=0.5, aspect=1.0):
    """Fractal sum of value noise, normalised to 0..1. aspect stretches cells in x."""
    out = np.zeros((h, w))
    amp = 1.0
    total = 0.0
    cx = max(1, int(round(base_cells * aspect)))
    cy = base_cells
    for o in range(octaves):
        out += amp * value_noise(w, h, cx, cy, seed * 131 + o * 17 + 1)
        total += amp
        amp *= gain
        cx *= 2
        cy *= 2
    return out / total


def color(rgb):
    return np.array(rgb, dtype=float).reshape(1, 1, 3)


def fill(w, h, rgb):
    return np.ones((h, w, 3)) * color(rgb)


def mix(a, b, t):
    """Blend image/colour a towards b by mask t (H x W, or scalar)."""
    if np.ndim(t) == 2:
        t = t[:, :, None]
    return a * (1 - t) + b * t


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def mottle(img, seed, strength=0.25, cells=8, octaves=4):
    """Multiplies in a soft blotchy variation (skin, cloth, stone)."""
    n = fbm(img.shape[1], img.shape[0], cells, octaves, seed)
    return img * (1 - strength + 2 * strength * n)[:, :, None]


def grime(img, seed, amount=0.5, rgb=(0.08, 0.07, 0.05), cells=6):
    """Dark dirt gathered in noisy patches."""
    n = fbm(img.shape[1], img.shape[0], cells, 5, seed)
    m = smoothstep(1 - amount * 0.6 - 0.2, 1 - amount * 0.6 + 0.15, n) * 0.85
    return mix(img, color(rgb), m)


def splats(img, seed, count, rgb, rmin, rmax, ragged=0.5):
    """Irregular round stains (blood, rust, paint)."""
    h, w = img.shape[:2]
    r = rng(seed)
    yy, xx = np.mgrid[0:h, 0:w]
    edge = fbm(w, h, 16, 3, seed + 7)
    mask = np.zeros((h, w))
    for _ in range(count):
        cx, cy = r.rand() * w, r.rand() * h
        rad = rmin + r.rand() * (rmax - rmin)
        dx = np.minimum(np.abs(xx - cx), w - np.abs(xx - cx))
        dy = np.minimum(np.abs(yy - cy), h - np.abs(yy - cy))
        d = np.sqrt(dx * dx + dy * dy) / rad + (edge - 0.5) * ragged * 2
        mask = np.maximum(mask, smoothstep(1.0, 0.7, d))
    return mix(img, color(rgb), mask * 0.9)


def stripes(w, h, period, width, horizontal=False, wobble=0.0, seed=0):
    """1 on stripes, 0 between; period and width in pixels."""
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    coord = yy if horizontal else xx
    if wobble:
        coord = coord + (fbm(w, h, 4, 2, seed) - 0.5) * wobble
    f = np.mod(coord, period)
    return (f < width).astype(float)


def planks(w, h, count, seed, rgb=(0.45, 0.30, 0.17), vertical=True):
    """Wooden planks with grain, gaps and per-plank tint."""
    r = rng(seed)
    img = np.zeros((h, w, 3))
    grain = fbm(w, h, 2, 4, seed + 3, aspect=8.0 if not vertical else 0.125)
    fine = fbm(w, h, 8, 3, seed + 5, aspect=16.0 if not vertical else 1 / 16)
    size = (w if vertical else h) / count
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    coord = xx if vertical else yy
    idx = np.floor(coord / size).astype(int)
    tints = 0.75 + 0.5 * r.rand(count + 1)
    base = color(rgb) * tints[idx][:, :, None]
    wood = base * (0.7 + 0.45 * grain + 0.25 * fine)[:, :, None]
    gap = np.mod(coord, size)
    gapmask = smoothstep(2.0, 0.5, np.minimum(gap, size - gap))
    img = mix(wood, color((0.05, 0.035, 0.02)), gapmask)
    return np.clip(img, 0, 1)


def bricks(w, h, rows, cols, seed, rgb=(0.55, 0.25, 0.18), mortar=(0.55, 0.52, 0.48)):
    r = rng(seed)
    yy, xx = np.mgrid[0:h, 0:w].astype(float)
    bh = h / rows
    bw = w / cols
    row = np.floor(yy / bh).astype(int)
    off = (row % 2) * bw * 0.5
    col = np.floor((xx + off) / bw).astype(int) % cols
    tint = 0.7 + 0.5 * r.rand(rows + 1, cols + 1)
    base = color(rgb) * tint[row, col][:, :, None]
    fy = np.mod(yy, bh)
    fx = np.mod(xx + off, bw)
    m = np.minimum(np.minimum(fy, bh - fy), np.minimum(fx, bw - fx))
    mm = smoothstep(2.5, 1.0, m)
    img = mix(base, color(mortar), mm)
    return mottle(img, seed + 1, 0.2, 16)


def normal_from_height(hgt, strength=2.0):
    """Tangent-space normal map (OpenGL convention, +Y up) from a tileable height field."""
    dx = (np.roll(hgt, -1, axis=1) - np.roll(hgt, 1, axis=1)) * strength
    dy = (np.roll(hgt, 1, axis=0) - np.roll(hgt, -1, axis=0)) * strength
    n = np.dstack([-dx, -dy, np.ones_like(hgt)])
    n /= np.linalg.norm(n, axis=2, keepdims=True)
    return n * 0.5 + 0.5


def bands(w, h, layers):
    """Stacks equally tall horizontal bands (first = top of the image) into one atlas.

    layers: list of H' x W x 3 arrays painted at (w, h // len(layers)).
    """
    return np.vstack(layers)[:h]

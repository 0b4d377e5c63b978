"""Builds every art asset. Run inside Blender:

    blender -b --factory-startup --python-exit-code 1 -P art/build.py -- OUTDIR [NAME ...]

NAMEs (file names from art/manifest, e.g. zombie_walker.glb) limit the build to those.
Writes OUTDIR/<file> for each, OUTDIR/manifest with what was written, then checks the
files against the naming contract (art/glbcheck.py) and fails if any breaks it.
"""
import hashlib
import os
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from hmart import core  # noqa: E402
import glbcheck  # noqa: E402
from hmart import animals, ground, heli, hero, player, props, ships, zombies  # noqa: E402

FAMILIES = [zombies, player, hero, animals, heli, ships, props, ground]


def expected_outputs():
    out = []
    with open(os.path.join(HERE, "manifest")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                out.append(line.split()[0])
    return out


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not argv:
        print("usage: blender -b --factory-startup -P art/build.py -- OUTDIR [NAME ...]")
        sys.exit(2)
    outdir = os.path.abspath(argv[0])
    only = set(argv[1:])
    os.makedirs(outdir, exist_ok=True)
    expected = expected_outputs()
    builders = []
    for fam in FAMILIES:
        builders.extend(fam.assets())
    names = [n for n, _ in builders]
    if sorted(names) != sorted(expected):
        missing = sorted(set(expected) - set(names))
        extra = sorted(set(names) - set(expected))
        print("art/manifest and the builders disagree: missing %s, unlisted %s" % (missing, extra))
        sys.exit(1)
    unknown = only - set(names)
    if unknown:
        print("unknown asset(s): %s" % ", ".join(sorted(unknown)))
        sys.exit(2)
    t_all = time.time()
    rows = []
    for name, fn in builders:
        if only and name not in only:
            continue
        t0 = time.time()
        path = os.path.join(outdir, name)
        if name.endswith(".glb"):
            info = fn() or {}
            core.export(path)
        else:
            info = fn(path) or {}
        with open(path, "rb") as f:
            data = f.read()
        rows.append((name, len(data), hashlib.sha256(data).hexdigest(), info))
        print("art: %-24s %8d bytes  %5.1f s" % (name, len(data), time.time() - t0))
    with open(os.path.join(outdir, "manifest"), "w") as f:
        f.write("# file\tbytes\tsha256\n")
        for name, size, digest, _ in rows:
            f.write("%s\t%d\t%s\n" % (name, size, digest))
    print("art: %d files in %.1f s" % (len(rows), time.time() - t_all))
    problems = glbcheck.check_dir(outdir, [r[0] for r in rows])
    for p in problems:
        print("art: CONTRACT: " + p)
    if problems:
        sys.exit(1)


main()

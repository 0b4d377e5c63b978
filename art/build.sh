#!/usr/bin/env bash
# Builds every art asset into OUTDIR with one headless Blender run:
#   art/build.sh OUTDIR [FILE ...]      (FILE: names from art/manifest, to build only those)
# Needs Debian's blender and python3-numpy. Writes OUTDIR/*.glb, OUTDIR/*.png and
# OUTDIR/manifest, then checks the files against the naming contract.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 OUTDIR [FILE ...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
blender="${BLENDER:-blender}"
if ! command -v "$blender" >/dev/null 2>&1; then
  echo "art: blender not found (apt-get install blender python3-numpy)" >&2
  exit 1
fi
out="$1"
shift
mkdir -p "$out"
log="$out/build.log"
# Blender prints a lot; keep it in the log and show our own lines (and errors).
if ! "$blender" -b --factory-startup --python-exit-code 1 -noaudio \
    -P "$here/build.py" -- "$out" "$@" >"$log" 2>&1; then
  grep -E "^art:|Error|Traceback|  File " "$log" >&2 || true
  echo "art: FAILED (full log: $log)" >&2
  exit 1
fi
grep -E "^art: [0-9]+ files" "$log" || true

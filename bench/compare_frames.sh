#!/usr/bin/env bash
# Compares the frames of two folders picture by picture with frame_diff
# (same names), for example two runs of bench_scenes --scenes_frames=DIR:
# one of the old build and one of the new, and, for the noise that moving
# particles and weather leave, two of the old.
#   bench/compare_frames.sh <frame_diff> <old folder> <new folder> [tolerance]
set -euo pipefail
diff_tool="$1" old="$2" new="$3" tolerance="${4:-8}"
status=0
for picture in "$old"/*.png; do
  name="$(basename "$picture")"
  if [ ! -f "$new/$name" ]; then
    echo "$name: missing from $new"
    status=1
    continue
  fi
  printf '%-32s ' "$name"
  "$diff_tool" --tolerance "$tolerance" "$picture" "$new/$name" || status=1
done
exit "$status"

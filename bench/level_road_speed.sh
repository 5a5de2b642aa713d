#!/usr/bin/env bash
# The headless level road's speed: the game runs tests/e2e/level.txt (which
# presents one frame in ten, "fast 10") under the whole-game driver on a
# fresh per-user folder, as the GameLevelRoad test runs it, and the road's
# game time (10 ms an update, the last update the driver traced) is put
# against the wall time of the whole run, start-up and shutdown included.
# Not part of CI. Measure a Release build.
#   bench/level_road_speed.sh <bin/morvessa> [cores, default 2,3] [runs, default 3]
# Extra environment for the game (SDL_RENDER_DRIVER=software, XE_NO_AVX2=1,
# ...) passes through.
set -euo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
cores="${2:-2,3}"
runs="${3:-3}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/xe_level_road.XXXXXX")"
trap 'rm -rf "$work"' EXIT
for run in $(seq "$runs"); do
  rm -rf "$work/xdg"
  mkdir -p "$work/xdg/Xenthora/MorvessaTn"
  TIMEFORMAT='%R %U %S'
  times="$( { time (cd "$work" && env XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/xdg" \
      SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
      XE_NONINTERACTIVE=1 XE_TEST_USER=Ash XE_TEST_SCRIPT="$root/tests/e2e/level.txt" \
      taskset -c "$cores" "$game" > "$work/out.txt" 2>&1) ; } 2>&1 )" || {
    echo "run $run: the game failed; its output:" >&2
    tail -20 "$work/out.txt" >&2
    exit 1
  }
  read -r wall user sys <<< "$times"
  # The driver numbers its lines by update ("xetest: 10798: ...").
  updates="$(grep -o '^xetest: [0-9]*:' "$work/out.txt" | tr -dc '0-9\n' | sort -n | tail -1)"
  awk -v u="$updates" -v w="$wall" -v us="$user" -v sy="$sys" -v r="$run" 'BEGIN {
    printf "run %d: %d updates = %.1f s of game time in %.2f s wall (%.2f s processor): %.1fx real time\n",
      r, u, u / 100, w, us + sy, u / 100 / w }'
done

#!/usr/bin/env bash
# Replays a shelldemo script in a fresh scratch folder and checks its events:
# the program's own trace lines, without their update numbers and without
# the start-up line (it names folders), must equal the expected file line
# for line. The whole output, the run log and the screenshots are kept in
# outdir.
#
#   tools/shelldemo/check-run.sh [<shelldemo binary> <script> <expected> <outdir> [argument...]]
#
# Without arguments: shelldemo from the path (else build/release/bin, else
# build/test/bin), options.script against options.expected, and outdir
# ${TMPDIR:-/tmp}/shelldemo-check. Relative names are taken in the current
# folder (the program itself runs in outdir). Runs without a display or a
# sound card unless SDL_VIDEODRIVER and SDL_AUDIODRIVER say otherwise.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/../common/check_run_args.sh"
check_run_args shelldemo "$here/options.script" "$here/options.expected" "$@"
# Settings and profiles of an earlier run would change what the panel shows.
rm -rf "$out/data" "$out/config" "$out"/*.png

(cd "$out" &&
    SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    XE_NONINTERACTIVE=1 XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" \
    XDG_RUNTIME_DIR="$out" XE_SHELLDEMO_SCRIPT="$script" \
    "$bin" "${rest[@]}" >"$out/trace.txt" 2>"$out/stderr.txt")
status=$?
if [ $status -ne 0 ] || grep -qE 'runtime error|ERROR: [A-Za-z]*Sanitizer' "$out/stderr.txt"; then
    echo "check-run: shelldemo failed ($status)" >&2
    cat "$out/stderr.txt" >&2
    grep 'FAILED' "$out/trace.txt" >&2
    exit 1
fi

sed -n 's/^shelldemo: \[ *[0-9]*\] //p' "$out/trace.txt" | grep -v '^ready: ' >"$out/events.txt"
if ! diff -u "$expected" "$out/events.txt"; then
    echo "check-run: the events differ from $expected (trace in $out/trace.txt)" >&2
    exit 1
fi
echo "check-run: $(wc -l <"$out/events.txt") events as expected"

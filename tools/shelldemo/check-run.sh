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
repo="$(cd "$here/../.." && pwd)"
if [ $# -ne 0 ] && [ $# -lt 4 ]; then
    echo "usage: check-run.sh [<shelldemo binary> <script> <expected> <outdir> [argument...]]" >&2
    exit 2
fi
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
if [ $# -ge 4 ]; then
    case "$1" in */*) bin="$(absolute "$1")" ;; *) bin="$(command -v "$1")" ;; esac
    script="$(absolute "$2")"
    expected="$(absolute "$3")"
    out="$(absolute "$4")"
    shift 4
else
    bin="$(command -v shelldemo)"
    for candidate in "$repo/build/release/bin/shelldemo" "$repo/build/test/bin/shelldemo"; do
        [ -n "$bin" ] && break
        [ -x "$candidate" ] && bin="$candidate"
    done
    script="$here/options.script"
    expected="$here/options.expected"
    out="${TMPDIR:-/tmp}/shelldemo-check"
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "check-run: no shelldemo program found (build it, or put its folder on the path)" >&2
    exit 2
fi
mkdir -p "$out" || exit 2
# Settings and profiles of an earlier run would change what the panel shows.
rm -rf "$out/data" "$out/config" "$out"/*.png

(cd "$out" &&
    SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    XE_NONINTERACTIVE=1 XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" \
    XDG_RUNTIME_DIR="$out" XE_SHELLDEMO_SCRIPT="$script" \
    "$bin" "$@" >"$out/trace.txt" 2>"$out/stderr.txt")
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

#!/usr/bin/env bash
# Replays a widgetdemo script and checks what the listeners heard: the trace
# lines of button, field, sound and page events, without their update
# numbers, must equal the expected file line for line. The whole trace and
# the screenshots are kept in outdir.
#
#   tools/widgetdemo/check-run.sh [<widgetdemo binary> <script> <expected> <outdir>]
#
# Without arguments: widgetdemo from the path (else build/release/bin, else
# build/test/bin), engine.script against engine.expected, and outdir
# ${TMPDIR:-/tmp}/widgetdemo-check. Relative names are taken in the current
# folder. Runs without a display unless SDL_VIDEODRIVER says otherwise.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
if [ $# -ne 0 ] && [ $# -ne 4 ]; then
    echo "usage: check-run.sh [<widgetdemo binary> <script> <expected> <outdir>]" >&2
    exit 2
fi
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
if [ $# -eq 4 ]; then
    case "$1" in */*) bin="$(absolute "$1")" ;; *) bin="$(command -v "$1")" ;; esac
    script="$(absolute "$2")"
    expected="$(absolute "$3")"
    out="$(absolute "$4")"
else
    bin="$(command -v widgetdemo)"
    for candidate in "$repo/build/release/bin/widgetdemo" "$repo/build/test/bin/widgetdemo"; do
        [ -n "$bin" ] && break
        [ -x "$candidate" ] && bin="$candidate"
    done
    script="$here/engine.script"
    expected="$here/engine.expected"
    out="${TMPDIR:-/tmp}/widgetdemo-check"
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "check-run: no widgetdemo program found (build it, or put its folder on the path)" >&2
    exit 2
fi
mkdir -p "$out" || exit 2

SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" XE_WIDGETDEMO_SCRIPT="$script" \
    "$bin" "$out" >"$out/trace.txt" 2>"$out/stderr.txt"
status=$?
if [ $status -ne 0 ] || grep -qE 'runtime error|ERROR: [A-Za-z]*Sanitizer' "$out/stderr.txt"; then
    echo "check-run: widgetdemo failed ($status)" >&2
    cat "$out/stderr.txt" >&2
    exit 1
fi

sed -n 's/^\[ *[0-9]*\] //p' "$out/trace.txt" |
    grep -E '( (pressed|clicked|hover start|hover end)$|^sound |^engine field [0-9]+ entered |^page [0-9]:|^escape: )' \
        >"$out/events.txt"
if ! diff -u "$expected" "$out/events.txt"; then
    echo "check-run: the events differ from $expected (trace in $out/trace.txt)" >&2
    exit 1
fi
echo "check-run: $(wc -l <"$out/events.txt") events as expected"

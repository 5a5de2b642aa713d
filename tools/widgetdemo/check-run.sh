#!/usr/bin/env bash
# Replays a widgetdemo script and checks what the listeners heard: the trace
# lines of button, field, sound and page events, without their update
# numbers, must equal the expected file line for line. The whole trace and
# the screenshots are kept in outdir.
#
#   tools/widgetdemo/check-run.sh <widgetdemo binary> <script> <expected> <outdir>
#
# Runs without a display unless SDL_VIDEODRIVER says otherwise.
set -u

if [ $# -ne 4 ]; then
    echo "usage: check-run.sh <widgetdemo binary> <script> <expected> <outdir>" >&2
    exit 2
fi
bin="$1"
script="$2"
expected="$3"
out="$4"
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
    grep -E '( (pressed|clicked|hover start|hover end)$|^sound |^engine field [0-9]+ entered |^page [0-9]:)' \
        >"$out/events.txt"
if ! diff -u "$expected" "$out/events.txt"; then
    echo "check-run: the events differ from $expected (trace in $out/trace.txt)" >&2
    exit 1
fi
echo "check-run: $(wc -l <"$out/events.txt") events as expected"

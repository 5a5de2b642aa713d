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
. "$here/../common/check_run_args.sh"
check_run_args widgetdemo "$here/engine.script" "$here/engine.expected" "$@"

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

#!/usr/bin/env bash
# A scripted run of the framework demo, checked from its log:
#   run 1   replays demo.script through the window; while it waits, a second
#           copy starts, raises the first window and exits 0; then Alt+Enter
#           there and back, volume keys, two screenshots, the close button
#   run 2   starts again briefly and must read run 1's window position and
#           volumes from the settings store
#
#   tools/framedemo/scripted-run.sh [outdir] [framedemo binary]
#
# The binary defaults to $XE_FRAMEDEMO_BIN, else build/release/bin/framedemo,
# else build/test/bin/framedemo. Runs under xvfb-run with a 1280x1024 screen;
# XE_FRAMEDEMO_OFFSCREEN=1 (or no xvfb-run) uses SDL's offscreen video
# instead. The user's folders are never touched: XDG_* point into outdir and
# a private runtime folder. Logs, the settings file and the two screenshots
# end up in outdir; the exit status is 0 only when every check passed.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:-${TMPDIR:-/tmp}/framedemo-run}"
bin="${2:-${XE_FRAMEDEMO_BIN:-}}"
if [ -z "$bin" ]; then
    for candidate in "$repo/build/release/bin/framedemo" "$repo/build/test/bin/framedemo"; do
        if [ -x "$candidate" ]; then
            bin="$candidate"
            break
        fi
    done
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "scripted-run: no framedemo binary (build it, or name it as the second argument)" >&2
    exit 2
fi
mkdir -p "$out" || exit 2
out="$(cd "$out" && pwd)"
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"

runtime=""
first=""
cleanup() {
    if [ -n "$first" ] && kill -0 "$first" 2>/dev/null; then
        kill "$first" 2>/dev/null
    fi
    if [ -n "$runtime" ]; then
        rm -rf "$runtime"
    fi
}
trap cleanup EXIT

# The runs themselves, on whatever display the environment gives.
run_all() {
    local failures=0
    local checks=""
    check() { # description, then a command that must succeed
        local what="$1"
        shift
        if "$@" >/dev/null 2>&1; then
            checks+="  ok    $what"$'\n'
        else
            checks+="  MISS  $what"$'\n'
            failures=$((failures + 1))
        fi
    }
    has() { grep -qE -- "$2" "$1"; }
    lacks() { ! grep -qE -- "$1" "${@:2}"; }

    rm -rf "$out/data" "$out/config" "$out/cache"
    rm -f "$out"/run1.* "$out"/second.* "$out"/run2.* "$out"/framedemo-shot-*.png "$out/settings.xml"
    mkdir -p "$out/data" "$out/config" "$out/cache"
    runtime="$(mktemp -d "${TMPDIR:-/tmp}/framedemo-runtime.XXXXXX")" || return 2
    chmod 700 "$runtime"
    # Both copies share the runtime folder: the instance lock lives there.
    export XDG_DATA_HOME="$out/data" XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache"
    export XDG_RUNTIME_DIR="$runtime"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" XE_NONINTERACTIVE=1
    unset XE_FRAMEDEMO_UPDATES XE_FRAMEDEMO_SCRIPT

    # Run 1, in the background until it awaits the second copy.
    XE_FRAMEDEMO_SCRIPT="$here/demo.script" "$bin" >"$out/run1.log" 2>"$out/run1.err" &
    first=$!
    local waited=0
    while ! grep -q "framedemo: awaiting a second copy" "$out/run1.log" 2>/dev/null; do
        if ! kill -0 "$first" 2>/dev/null || [ $waited -ge 600 ]; then
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    check "run 1 awaits a second copy" has "$out/run1.log" "^framedemo: awaiting a second copy"

    # The second copy: raises the first window and ends at once with 0.
    local start end second_rc
    start=$(date +%s%N)
    timeout 60 "$bin" >"$out/second.log" 2>"$out/second.err"
    second_rc=$?
    end=$(date +%s%N)
    local second_ms=$(((end - start) / 1000000))
    check "second copy exits 0 (exit $second_rc)" test "$second_rc" -eq 0
    check "second copy ends within 30 s (${second_ms} ms)" test "$second_ms" -lt 30000
    check "second copy hands over to the first" has "$out/second.log" \
        "^framedemo: another copy is running: asked it to come forward"

    # Run 1 goes on to its close.
    waited=0
    while kill -0 "$first" 2>/dev/null && [ $waited -lt 900 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$first" 2>/dev/null; then
        kill "$first" 2>/dev/null
        echo "scripted-run: run 1 did not end; stopped it" >>"$out/run1.err"
    fi
    wait "$first"
    local first_rc=$?
    check "run 1 exits 0 (exit $first_rc)" test "$first_rc" -eq 0

    local l1="$out/run1.log"
    check "run 1: no settings from an earlier run" has "$l1" "^framedemo: no settings from a previous run"
    check "window 1024x768" has "$l1" "^framedemo: window 1024x768, windowed at"
    check "fixed 10 ms updates" has "$l1" "^framedemo: fixed updates every 10 ms \(100 a second\)"
    check "two groups to load" has "$l1" "^framedemo: 12 images in 2 groups to load on the loading thread"
    check "group Tiles loaded" has "$l1" \
        "^framedemo: loading thread: group Tiles loaded in [0-9]+ ms, progress 0\.50"
    check "group Sprites loaded, progress 1" has "$l1" \
        "^framedemo: loading thread: group Sprites loaded in [0-9]+ ms, progress 1\.00"
    check "progress bar gave way to the tiles" has "$l1" \
        "^framedemo: loading done: 12 of 12 images loaded on the loading thread; the progress bar, drawn at .*, gives way"
    check "custom cursor shown" has "$l1" "^framedemo: custom cursor shown: the display draws the arrow"
    # Told where the display draws it, which is where the next frame shows it.
    local shown_at drawn_at
    shown_at=$(grep -m1 "^framedemo: custom cursor shown: " "$l1" | sed -E 's/.* at \(([^)]*)\)$/\1/')
    drawn_at=$(grep -m1 "^framedemo: custom cursor drawn on the presented screen" "$l1" |
        sed -E 's/.* at \(([^)]*)\)$/\1/')
    # On a loaded machine several updates can run before the next frame, so
    # the script's next move may come first: the frame then shows that place.
    local moves
    moves=$(sed -nE 's/^move ([0-9]+) ([0-9]+)$/\1, \2/p' "$here/demo.script")
    cursor_placed() {
        test -n "$shown_at" || return 1
        test -z "$drawn_at" || test "$shown_at" = "$drawn_at" || grep -qxF -- "$drawn_at" <<<"$moves"
    }
    check "custom cursor told where it is drawn (${shown_at:-?} / ${drawn_at:-no frame})" cursor_placed
    check "sound played on a click" has "$l1" \
        "^framedemo: click at \(520, 400\): sound MvSFX_ButtonClicked played \([1-9][0-9]* playing"
    check "raised by the second copy" has "$l1" \
        "^framedemo: a second copy asked this window to come forward: raised"
    check "window moved by the script" has "$l1" "^framedemo: window position \(200, 150\) noted"
    check "full screen on (Alt+Enter)" has "$l1" "^framedemo: full screen on: the 1024x768 picture on a [0-9]+x[0-9]+ desktop"
    check "windowed again (Alt+Enter)" has "$l1" "^framedemo: windowed again: 1024x768 window at"
    check "volumes changed by keys" has "$l1" "^framedemo: volumes now music 70%, effects 95%"
    check "screenshot image_001.png" has "$l1" "^framedemo: screenshot written: .*/screenshots/image_001\.png"
    check "screenshot image_002.png" has "$l1" "^framedemo: screenshot written: .*/screenshots/image_002\.png"
    check "close button (WM_CLOSE)" has "$l1" "^framedemo: close button \(WM_CLOSE\): closing"
    # The offscreen desktop is only 1024x768: there the window coming back
    # from full screen is pulled inside it, and that place is kept instead.
    local kept="200, 150"
    if [ -n "${SDL_VIDEODRIVER:-}" ]; then
        kept=$(grep -E "^framedemo: windowed again: 1024x768 window at" "$l1" | tail -n 1 |
            sed -E 's/.* at \((-?[0-9]+, -?[0-9]+)\).*/\1/')
    fi
    check "settings written at close (window at ($kept))" has "$l1" \
        "^framedemo: settings written: window at \($kept\), music 70%, effects 95%, windowed"
    local pace
    pace=$(grep -E "^framedemo: 200 updates in [0-9]+ ms" "$l1" | head -n 1 | sed -E 's/^framedemo: 200 updates in ([0-9]+) ms.*/\1/')
    # Never faster than 10 ms an update; on a loaded machine (the test suite
    # runs many sanitised programs at once, CI may have two cores) the
    # offscreen run can fall well behind, so there only a stall fails it.
    local slowest=2500
    [ -n "${SDL_VIDEODRIVER:-}" ] && slowest=15000
    check "200 updates take about 2 s (${pace:-?} ms)" \
        test -n "$pace" -a "${pace:-0}" -ge 1600 -a "${pace:-0}" -le "$slowest"
    check "run 1 closed cleanly" has "$l1" "^framedemo: closed cleanly by the close button; exit 0"
    check "no FAILED line in run 1" lacks "^framedemo: FAILED" "$l1"

    # Exactly the two screenshots of run 1, copied out.
    local shots="$out/data/Xenthora/FrameDemo/screenshots"
    local count=0
    local f
    for f in "$shots"/*.png; do
        [ -f "$f" ] && count=$((count + 1))
    done
    check "exactly two screenshots ($count)" test "$count" -eq 2
    local n=0
    for f in "$shots"/*.png; do
        [ -f "$f" ] || continue
        n=$((n + 1))
        cp "$f" "$out/framedemo-shot-$n.png"
        local size
        size=$(od -An -tu1 -j16 -N8 "$f" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
        check "screenshot $n is a 1024x768 PNG ($size)" test "$size" = "1024x768"
    done

    # Run 2: a short run that reads what run 1 left.
    XE_FRAMEDEMO_UPDATES=50 timeout 60 "$bin" >"$out/run2.log" 2>"$out/run2.err"
    local run2_rc=$?
    check "run 2 exits 0 (exit $run2_rc)" test "$run2_rc" -eq 0
    local written got
    written=$(grep "^framedemo: settings written: " "$l1" | tail -n 1 | sed 's/^framedemo: settings written: //')
    got=$(grep "^framedemo: settings read from a previous run" "$out/run2.log" | sed 's/^[^)]*): //')
    check "run 2 reads the settings of run 1" test -n "$got" -a "$got" = "$written"
    check "run 2 reads position ($kept) and volumes 70%/95%" has "$out/run2.log" \
        "^framedemo: settings read from a previous run .*: window at \($kept\), music 70%, effects 95%, windowed"
    check "run 2's window opens at ($kept)" has "$out/run2.log" \
        "^framedemo: window 1024x768, windowed at \($kept\)"

    # No sanitiser report anywhere; any there is shown.
    local errs=("$out/run1.err" "$out/second.err" "$out/run2.err")
    check "no sanitiser reports" lacks "Sanitizer|runtime error" "${errs[@]}"
    for f in "${errs[@]}"; do
        if grep -qE 'Sanitizer|runtime error' "$f"; then
            echo "=== $f ==="
            cat "$f"
        fi
    done

    cp "$out/config/Xenthora/MorvessaTn/settings.xml" "$out/settings.xml" 2>/dev/null

    echo "=== run 1 (with the script) ==="
    grep "^framedemo: " "$l1" | grep -v "^framedemo: script: "
    echo "=== second copy ==="
    cat "$out/second.log"
    echo "=== run 2 ==="
    grep "^framedemo: " "$out/run2.log"
    echo "=== checks ($video) ==="
    printf "%s" "$checks"
    echo "screenshots: $out/framedemo-shot-1.png $out/framedemo-shot-2.png"
    echo "logs: $out/run1.log $out/second.log $out/run2.log"
    if [ $failures -ne 0 ]; then
        echo "scripted-run: $failures checks missed"
        return 1
    fi
    echo "scripted-run: all checks passed"
    return 0
}

if [ "${XE_FRAMEDEMO_IN_XVFB:-}" = 1 ]; then
    # Under X the renderer is Mesa's OpenGL, and the leak checker of sanitised
    # builds often crashes at exit scanning its thread-local data ("Tracer
    # caught signal 11"). Leaks are checked by the offscreen runs instead.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    video="xvfb, display $DISPLAY; leak check off"
    run_all
    exit $?
fi
if [ "${XE_FRAMEDEMO_OFFSCREEN:-}" = 1 ] || ! command -v xvfb-run >/dev/null 2>&1; then
    export SDL_VIDEODRIVER=offscreen
    video="SDL offscreen video"
    run_all
    exit $?
fi
# Every run on one X server, so that the second copy finds the first.
XE_FRAMEDEMO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$out" "$bin"

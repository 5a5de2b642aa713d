# The arguments both demo check-runs take, sourced by them:
#   check_run_args <program> <default script> <default expected> [<binary> <script> <expected> <outdir> [argument...]]
# sets bin, script, expected and out (relative names taken in the current
# folder, as typed) and rest (the arguments after the four), or exits 2 with
# the usage. Without the four: the program from the path, else
# build/release/bin, else build/test/bin; outdir ${TMPDIR:-/tmp}/<program>-check.
check_run_args() {
    local program="$1" default_script="$2" default_expected="$3"
    shift 3
    local repo
    repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
    if [ $# -ne 0 ] && [ $# -lt 4 ]; then
        echo "usage: check-run.sh [<$program binary> <script> <expected> <outdir> [argument...]]" >&2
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
        bin="$(command -v "$program")"
        for candidate in "$repo/build/release/bin/$program" "$repo/build/test/bin/$program"; do
            [ -n "$bin" ] && break
            [ -x "$candidate" ] && bin="$candidate"
        done
        script="$default_script"
        expected="$default_expected"
        out="${TMPDIR:-/tmp}/$program-check"
    fi
    rest=("$@")
    if [ -z "$bin" ] || [ ! -x "$bin" ]; then
        echo "check-run: no $program program found (build it, or put its folder on the path)" >&2
        exit 2
    fi
    mkdir -p "$out" || exit 2
}

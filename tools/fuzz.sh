#!/usr/bin/env bash
# Fuzzes the file readers with libFuzzer: builds the targets of tests/fuzz with
# clang (build/fuzz, AddressSanitizer and UndefinedBehaviorSanitizer on), runs
# each for the given time, a few at once, and prints per target the
# executions, the coverage and what was found.
#
#   tools/fuzz.sh [options] [seconds] [target...]
#
#   seconds          time per target (default 60); 0 runs nothing, so that
#                    -m alone merges what earlier runs found
#   target...        archive xml properties manifest descriptor font gif tga
#                    png jpeg wav au ogg cursor settings levelsave profile
#                    stage dialogs book credits puzzles scripts strings
#                    emitters video cfg (default: all)
#   -j N             targets run at once (default: 4, at most the cores)
#   -k, --keep-going go on after a crash, out-of-memory or timeout (libFuzzer's
#                    fork mode), collecting every finding
#   -m, --minimise   afterwards, add the new inputs that reach new code (new
#                    edges, not new hit counts, so that it stays small) to the
#                    kept corpus in tests/fuzz/corpus (commit what you keep)
#   --seeds          first rewrite the seed inputs (seed-*) of the kept corpus
#
# New inputs go to a work corpus outside the kept one, build/fuzz/work/<target>
# (XE_FUZZ_WORK overrides the folder); findings to build/fuzz/findings/<target>
# and each run's output to build/fuzz/logs/<target>.log. Each input is allowed
# 2 GB and 10 s, so runaway allocations and hangs are reported. clang and its
# fuzzer runtime are installed here when missing, not by install-deps.sh, so
# the game and test builds do not need them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all_targets=(archive xml properties manifest descriptor font gif tga png jpeg wav au ogg cursor settings
  levelsave profile stage dialogs book credits puzzles scripts strings emitters video cfg)

seconds=60
jobs=4
keep_going=0
minimise=0
seeds=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    -k|--keep-going) keep_going=1; shift ;;
    -m|--minimise|--minimize) minimise=1; shift ;;
    --seeds) seeds=1; shift ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *)
      if [[ "$1" =~ ^[0-9]+$ ]] && [ ${#targets[@]} -eq 0 ]; then
        seconds="$1"
      elif [[ " ${all_targets[*]} " == *" $1 "* ]]; then
        targets+=("$1")
      else
        echo "fuzz.sh: unknown target $1 (${all_targets[*]})" >&2
        exit 2
      fi
      shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
cores="$(nproc)"
[ "$jobs" -le "$cores" ] || jobs="$cores"
[ "$jobs" -ge 1 ] || jobs=1

# clang with libFuzzer's runtime, on demand.
if ! command -v clang++ >/dev/null ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: clang libclang-rt-14-dev"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
fi
bash "$root/tools/install-deps.sh"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXE_FUZZ=ON >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
[ "$seeds" -eq 0 ] || build_targets+=(fuzz_make_corpus)
cmake --build "$build" -j"$jobs" --target "${build_targets[@]}"

kept_root="$root/tests/fuzz/corpus"
if [ "$seeds" -eq 1 ]; then
  "$build/tests/fuzz/fuzz_make_corpus" "$kept_root"
fi

work_root="${XE_FUZZ_WORK:-$build/work}"
findings_root="$build/findings"
logs="$build/logs"
mkdir -p "$work_root" "$findings_root" "$logs"
work_root="$(cd "$work_root" && pwd)"

dictionary() {
  case "$1" in
    font) echo "$root/tests/fuzz/dict/descriptor.dict" ;;
    *) [ -f "$root/tests/fuzz/dict/$1.dict" ] && echo "$root/tests/fuzz/dict/$1.dict" || true ;;
  esac
}

run_target() {
  local t="$1"
  local work="$work_root/$t" findings="$findings_root/$t"
  mkdir -p "$work" "$findings" "$kept_root/$t"
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
    -artifact_prefix="$findings/")
  local dict
  dict="$(dictionary "$t")"
  [ -z "$dict" ] || args+=(-dict="$dict")
  [ "$keep_going" -eq 0 ] || args+=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  # Run from an empty folder: the archive target lists the current folder
  # after the archive's records. The manifest target changes folder itself,
  # so every path given is absolute.
  local scratch="$build/run/$t"
  mkdir -p "$scratch"
  (cd "$scratch" && "$build/tests/fuzz/fuzz_$t" "${args[@]}" "$work" "$kept_root/$t") \
    >"$logs/$t.log" 2>&1 || true
}

# Findings of earlier runs stay in their folders; only this run's are counted.
started="$build/run/.started"
mkdir -p "$build/run"
touch "$started"

if [ "$seconds" -gt 0 ]; then
  echo "Fuzzing ${targets[*]} for ${seconds} s each, $jobs at a time"
  running=0
  for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
  done
  wait
fi

if [ "$minimise" -eq 1 ]; then
  for t in "${targets[@]}"; do
    mkdir -p "$work_root/$t" "$findings_root/$t" "$build/run/$t"
    before=$(find "$kept_root/$t" -type f | wc -l)
    (cd "$build/run/$t" && "$build/tests/fuzz/fuzz_$t" -merge=1 -use_counters=0 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$findings_root/$t/" "$kept_root/$t" "$work_root/$t") \
      >"$logs/$t.merge.log" 2>&1 || echo "$t: merge failed, see $logs/$t.merge.log" >&2
    after=$(find "$kept_root/$t" -type f | wc -l)
    echo "$t: $((after - before)) inputs added to tests/fuzz/corpus/$t"
  done
fi

[ "$seconds" -gt 0 ] || exit 0

# The last status line has the executions and coverage, in either mode.
printf '\n%-11s %12s %8s %7s %8s %8s %9s  %s\n' target executions exec/s cov ft corpus kept findings
for t in "${targets[@]}"; do
  status="$(grep -E '^#[0-9]+.*cov: [0-9]+' "$logs/$t.log" | tail -n 1 || true)"
  execs="$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$status")"
  units="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$logs/$t.log" | tail -n 1)"
  [ -z "$units" ] || execs="$units"
  cov="$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$status")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$status")"
  corpus=$(find "$work_root/$t" -type f | wc -l)
  kept=$(find "$kept_root/$t" -type f | wc -l)
  found=$(find "$findings_root/$t" -type f -newer "$started" \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \
    -o -name 'timeout-*' -o -name 'slow-unit-*' \) | wc -l)
  rate='?'
  [ -z "$execs" ] || rate=$((execs / seconds))
  printf '%-11s %12s %8s %7s %8s %8s %9s  %s\n' "$t" "${execs:-?}" "$rate" "${cov:-?}" "${ft:-?}" \
    "$corpus" "$kept" "$found"
done
echo
echo "Findings: $findings_root/<target>; logs: $logs"

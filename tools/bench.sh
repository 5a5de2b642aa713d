#!/usr/bin/env bash
# Builds the benchmarks optimised (no sanitizers) and runs the named ones, or
# all of them. Not part of CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ $# -eq 0 ]; then
  set -- $(cd "$build/bench" && ls bench_* 2>/dev/null)
fi
for b in "$@"; do
  "$build/bench/$b"
done

#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers on; the
# benchmarks are left to tools/bench.sh, which builds them optimised) and runs
# the whole test suite.
#
# --tsan builds the tests with ThreadSanitizer instead, in build/tsan (no
# AddressSanitizer, no benchmarks), and runs the suite there; arguments after
# it go to ctest (for example -R '^Game' for the whole-game runs alone).
# Reports that lie wholly inside the system's software GL are suppressed
# (src/platform/sanitizer_excuses.h); any other report fails its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tsan=0
if [[ "${1:-}" == "--tsan" ]]; then
  tsan=1
  shift
fi
bash "$root/tools/install-deps.sh"
if ((tsan)); then
  build="$root/build/tsan"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DXE_TESTS=ON -DXE_TSAN=ON >/dev/null
  export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1}"
else
  build="$root/build/test"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DXE_TESTS=ON -DXE_BENCH=OFF -DXE_SANITIZE=ON >/dev/null
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
cmake --build "$build" -j"$(nproc)"
cd "$build"
if ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"; then
  exit 0
fi
# The failures' own output again, last: a log read from its tail shows why.
log="$build/Testing/Temporary/LastTest.log"
for name in $(sed 's/^[0-9]*://' "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null); do
  echo "=== output of the failed test $name (its last 60 lines) ==="
  awk -v name="$name" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " name "$" { inside = 1; next }
    inside && /^<end of output>/ { exit }
    inside' "$log" | tail -n 60
done
exit 1

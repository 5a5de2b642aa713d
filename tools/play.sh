#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it on the
# bundled demo content. Works from any folder.
#   --playthrough: the game plays the demo through by itself in its window
#   (tests/e2e/playthrough.txt, the script the GamePlaythrough test runs) on
#   a fresh per-user folder in /tmp/morvessa-playthrough, where its frames
#   are kept too; under `xvfb-run -s "-screen 0 1024x768x24"` without a display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ "${1:-}" = "--playthrough" ]; then
  shift
  work=/tmp/morvessa-playthrough
  rm -rf "$work"
  mkdir -p "$work"
  cd "$work"
  exec env XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/xdg" XE_TEST_USER=Ash \
    XE_TEST_SCRIPT="$root/tests/e2e/playthrough.txt" "$build/bin/morvessa" "$@"
fi
# The build staged the content beside the program (bin/main.pak and the loose
# files), and the program starts in its own folder.
cd "$build/bin"
exec "$build/bin/morvessa" "$@"

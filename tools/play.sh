#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it on the
# bundled demo content. Works from any folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$root/game"
exec "$build/bin/morvessa" "$@"

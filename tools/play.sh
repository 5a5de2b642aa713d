#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it on the
# bundled demo content. Works from any folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
# The build staged the content beside the program (bin/main.pak and the loose
# files), and the program starts in its own folder.
cd "$build/bin"
exec "$build/bin/morvessa" "$@"

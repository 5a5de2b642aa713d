#!/usr/bin/env bash
# Runs framedemo copied, with its music library, into a fresh folder outside
# the repository, as a build folder placed anywhere would hold it: no game
# folder lies above the program there. Arguments: the framedemo binary, then
# the rest of the environment is the caller's (XE_TEST_SCRIPT, XDG_*). The
# copy goes again afterwards; the exit status is the program's.
#
#   tools/framedemo/copied-run.sh build/test/bin/framedemo
set -u
bin="$1"
dir="$(mktemp -d "${TMPDIR:-/tmp}/framedemo-copy.XXXXXX")" || exit 2
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$(dirname "$bin")/libxemusic.so" "$dir/" || exit 2
cd "$dir" && "$dir/$(basename "$bin")"

#!/usr/bin/env bash
# A short profiles session in a fresh folder, checked step by step:
#   tools/xedata/profiles-session.sh <xedata binary> <work folder>
# Prints each command's output; the last line is "profiles session: ok" only
# when every step did what it should.
set -u
bin="$1"
dir="$2/profiles"
rm -rf "$2" && mkdir -p "$2" || exit 2

fail() { echo "profiles session: FAILED: $*"; exit 1; }
run() { echo "\$ xedata profiles $*"; "$bin" profiles "$dir" "$@"; }

run create Avelin || fail "create Avelin"
run create Borik || fail "create Borik"
run rename Avelin borik && fail "rename onto another player's name was allowed"
run rename Avelin Corra || fail "rename Avelin Corra"
run select Corra || fail "select Corra"
run set Corra "bad key" 1 && fail "an invalid key was accepted"
run set Corra ShowHints 0 || fail "set"
[ "$("$bin" profiles "$dir" get Corra ShowHints | head -1)" = 0 ] || fail "get"
run delete Borik || fail "delete Borik"
[ -f "$dir/Corra.xml" ] || fail "Corra.xml missing"
[ ! -e "$dir/Avelin.xml" ] || fail "Avelin.xml left behind"
[ ! -e "$dir/Borik.xml" ] || fail "Borik.xml left behind"
run list || fail "list"
echo "profiles session: ok"

#!/usr/bin/env bash
# scripts/demo without a display says what to do before it builds or touches anything.
set -u
root=$1
build=$(mktemp -d)/never
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM WG_BUILD_DIR="$build" \
  WG_DEMO_DIR="$build/demo" timeout 60 "$root/scripts/demo" 2>&1)
rc=$?
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
[ "$rc" = 0 ] || fail "exit code $rc"
echo "$out" | grep -q "QT_QPA_PLATFORM=vnc scripts/demo" || fail "no advice"
echo "$out" | grep -q "Nothing was built or changed" || fail "does not say nothing changed"
echo "$out" | grep -q "== Building" && fail "it built"
[ -e "$build" ] && fail "it made $build"
echo "ok"

#!/usr/bin/env bash
# The diagnostics command against the simulator program: readings, a weight changed through the
# control file, tare, and a pulled plug.
set -u
sim=$1 admin=$2
dir=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$dir"' EXIT
echo "w -3.5" > "$dir/control"
"$sim" --protocol 1 --control "$dir/control" < /dev/null > "$dir/out" &
pid=$!
for _ in $(seq 50); do [ -s "$dir/out" ] && break; sleep 0.1; done
dev=$(head -1 "$dir/out")
fail() { echo "FAIL: $*"; exit 1; }
r=$("$admin" scale --device "$dev" --protocol 1 read) || fail "read: $r"
[ "$r" = "weight=-3.500 stable=1" ] || fail "read gave '$r'"
sleep 1.1; echo "w 7.25" > "$dir/control"; sleep 0.3
r=$("$admin" scale --device "$dev" --protocol 1 read) || fail "read after change: $r"
[ "$r" = "weight=7.250 stable=1" ] || fail "changed weight read as '$r'"
r=$("$admin" scale --device "$dev" --protocol 1 tare) || fail "tare: $r"
[ "$r" = "ok" ] || fail "tare gave '$r'"
r=$("$admin" scale --device "$dev" --protocol 4 tare) && fail "a protocol without a tare command reported '$r'"
sleep 1.1; echo "drop" > "$dir/control"
r=$("$admin" scale --device "$dev" --protocol 1 --count 50 watch 2>&1) && fail "watch after the plug was pulled: $r"
echo "$r" | grep -q "Blad portu wagi" || fail "no logged port error: $r"
echo "ok"

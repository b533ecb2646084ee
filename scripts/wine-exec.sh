#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest, in a fixed address layout
# (see WINE_FIXED in wine-env.sh). A failing run says with which exit code and
# after how long, so a process that dies before printing anything is no
# silent failure.
#
# The program writes to files that are followed onto ctest's pipes: a Wine
# service it happens to start (the desktop ends when idle and comes back)
# inherits the files, not the pipes, so ctest never waits for a service that
# outlives the test.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
start=$(date +%s%N)
setarch "$(uname -m)" -R /usr/lib/wine/wine64 "$@" >"$out" 2>"$err" &
program=$!
tail -s 0.1 -n +1 -f --pid="$program" "$out" &
followers=($!)
tail -s 0.1 -n +1 -f --pid="$program" "$err" >&2 &
followers+=($!)
wait "$program"
status=$?
wait "${followers[@]}"
if [ "$status" -ne 0 ]; then
  echo "wine-exec: $(basename "$1") exited with status $status after $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
fi
exit "$status"

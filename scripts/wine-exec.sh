#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest, in a fixed address layout
# (see WINE_FIXED in wine-env.sh). A failing run says with which exit code and
# after how long, so a process that dies before printing anything is no
# silent failure.
start=$(date +%s%N)
setarch "$(uname -m)" -R /usr/lib/wine/wine64 "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "wine-exec: $(basename "$1") exited with status $status after $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
fi
exit "$status"

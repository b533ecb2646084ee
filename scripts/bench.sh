#!/usr/bin/env bash
# Builds and runs every benchmark under Wine; each prints lines "<name> ratio <number>".
set -euo pipefail
source "$(dirname "$0")/session.sh"
for exe in "$BUILD_DIR"/bench/bench_*.exe; do
  [ -e "$exe" ] || continue
  [ $# -gt 0 ] && [[ "$exe" != *"$1"* ]] && continue
  echo "== $(basename "$exe" .exe)"
  (cd "$BUILD_DIR" && tandrel_wine "$exe" </dev/null)
done

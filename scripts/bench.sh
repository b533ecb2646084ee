#!/usr/bin/env bash
# Builds and runs every benchmark under Wine; each prints lines "<name> ratio <number>".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x64
BUILD_DIR="${TANDREL_BUILD_ROOT:-$root/build}/x64"
source "$root/scripts/wine-env.sh"
tandrel_wine_session
for exe in "$BUILD_DIR"/bench/bench_*.exe; do
  [ -e "$exe" ] || continue
  [ $# -gt 0 ] && [[ "$exe" != *"$1"* ]] && continue
  echo "== $(basename "$exe" .exe)"
  (cd "$BUILD_DIR" && tandrel_wine "$exe" </dev/null)
done

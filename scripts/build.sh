#!/usr/bin/env bash
# Configures and builds one target: build.sh [x64|x86] ; prints nothing on success but errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x64}
case "$arch" in
  x64) triple=x86_64-w64-mingw32 ;;
  x86) triple=i686-w64-mingw32 ;;
  *) echo "usage: build.sh [x64|x86]" >&2; exit 2 ;;
esac
dir="${TANDREL_BUILD_ROOT:-$root/build}/$arch"
extra=()
# The 32-bit build is compiled and linked only; its tests cannot run here.
[ "$arch" = x86 ] && extra+=(-DTANDREL_TESTS=OFF)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$triple.cmake" "${extra[@]}" >/dev/null
fi
log=$(mktemp)
status=0
cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory >"$log" 2>&1 || status=$?
grep -v -E '^(\[ *[0-9]+%\]|-- )' "$log" || true
rm -f "$log"
exit $status

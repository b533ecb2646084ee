#!/usr/bin/env bash
# Configures and builds one target: build.sh [x64|x86|x64-clang] ; prints
# nothing on success but errors. x64-clang is the 64-bit target built by Clang
# against the same MinGW-w64 headers and C++ library.
# TANDREL_WARNINGS_AS_ERRORS=ON makes every warning an error and
# TANDREL_THREAD_CHECKS=ON checks window-thread entry points (CI sets both).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x64}
case "$arch" in
  x64) toolchain=x86_64-w64-mingw32 ;;
  x86) toolchain=i686-w64-mingw32 ;;
  x64-clang) toolchain=x86_64-w64-mingw32-clang ;;
  *) echo "usage: build.sh [x64|x86|x64-clang]" >&2; exit 2 ;;
esac
dir="${TANDREL_BUILD_ROOT:-$root/build}/$arch"
extra=()
# The 32-bit build is compiled and linked only; its tests cannot run here.
[ "$arch" = x86 ] && extra+=(-DTANDREL_TESTS=OFF)
settings=0
for name in TANDREL_WARNINGS_AS_ERRORS TANDREL_THREAD_CHECKS; do
  [ -n "${!name:-}" ] && extra+=(-D"$name=${!name}") && settings=1
done
# A configured tree is configured again only to change those settings.
if [ ! -f "$dir/CMakeCache.txt" ] || [ "$settings" = 1 ]; then
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$toolchain.cmake" "${extra[@]}" >/dev/null
fi
log=$(mktemp)
status=0
cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory >"$log" 2>&1 || status=$?
grep -v -E '^(\[ *[0-9]+%\]|-- )' "$log" || true
rm -f "$log"
exit $status

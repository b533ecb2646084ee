#!/usr/bin/env bash
# Packs a release: the window program, the command-line harvester and the
# demo search service, 64-bit and 32-bit, with a sample Tandrel.ini, into
# build/release/Tandrel-<version>.zip (version: git describe, or the date).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x64
"$root/scripts/build.sh" x86

version=$(git -C "$root" describe --always --dirty 2>/dev/null || date +%Y%m%d)
builds="${TANDREL_BUILD_ROOT:-$root/build}"
out="$builds/release"
zip="$out/Tandrel-$version.zip"
mkdir -p "$out"
rm -f "$zip"

# Archive name and file, one pair a line.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for arch in x64 x86; do
  for exe in app/Tandrel.exe tools/harvest-cli/tandrel-harvest.exe tools/search-demo/tandrel-search-demo.exe; do
    file="$builds/$arch/$exe"
    [ -f "$file" ] || { echo "release: $file is missing" >&2; exit 1; }
    printf 'Tandrel/%s/%s\t%s\n' "$arch" "$(basename "$exe")" "$file" >>"$list"
  done
  printf 'Tandrel/%s/Tandrel.ini\t%s\n' "$arch" "$root/assets/Tandrel.ini" >>"$list"
done
printf 'Tandrel/README.md\t%s\n' "$root/README.md" >>"$list"

python3 - "$zip" "$list" <<'PY'
import sys, zipfile
archive, listing = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for line in open(listing, encoding="utf-8"):
        name, path = line.rstrip("\n").split("\t")
        z.write(path, name)
PY
echo "release: $zip"
python3 -m zipfile -l "$zip"

#!/usr/bin/env bash
# Packs a release a person can use: the window program, the command-line
# harvester and the demo search service, 64-bit and 32-bit, stripped, with a
# sample Tandrel.ini, the user's readme 使用说明.txt and SHA256SUMS.txt, into
# build/release/Tandrel-<version>.zip (<version>: VERSION with the commit as
# build metadata, as the programs report it). Then checks the archive: every
# program's version resource read back, sizes, the readme's byte-order mark
# and every sum verified from the unpacked archive.
# TANDREL_RELEASE_SKIP_BUILD=1 packs what build/x64 and build/x86 hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${TANDREL_RELEASE_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" x64
  "$root/scripts/build.sh" x86
fi

builds="${TANDREL_BUILD_ROOT:-$root/build}"
defines="$builds/x64/generated/tandrel_version_defines.h"
[ -f "$defines" ] || { echo "release: $defines is missing; build first" >&2; exit 1; }
version=$(sed -n 's/^#define TANDREL_VERSION_TEXT "\(.*\)"$/\1/p' "$defines")
x86_version=$(sed -n 's/^#define TANDREL_VERSION_TEXT "\(.*\)"$/\1/p' "$builds/x86/generated/tandrel_version_defines.h")
[ -n "$version" ] && [ "$version" = "$x86_version" ] ||
  { echo "release: the 64-bit ($version) and 32-bit ($x86_version) builds differ" >&2; exit 1; }
semantic=${version%%+*}

out="$builds/release"
zip="$out/Tandrel-$version.zip"
stage=$(mktemp -d)
check=$(mktemp -d)
trap 'rm -rf "$stage" "$check"' EXIT
mkdir -p "$out" "$stage/Tandrel"
rm -f "$zip"

programs=(app/Tandrel.exe tools/harvest-cli/tandrel-harvest.exe tools/search-demo/tandrel-search-demo.exe)
declare -A strip_tool=([x64]=x86_64-w64-mingw32-strip [x86]=i686-w64-mingw32-strip)
for arch in x64 x86; do
  mkdir -p "$stage/Tandrel/$arch"
  for exe in "${programs[@]}"; do
    file="$builds/$arch/$exe"
    [ -f "$file" ] || { echo "release: $file is missing" >&2; exit 1; }
    "${strip_tool[$arch]}" -o "$stage/Tandrel/$arch/$(basename "$exe")" "$file"
  done
  cp "$root/assets/Tandrel.ini" "$stage/Tandrel/$arch/Tandrel.ini"
done
cp "$root/assets/使用说明.txt" "$stage/Tandrel/使用说明.txt"
(cd "$stage/Tandrel" && find . -type f ! -name SHA256SUMS.txt -printf '%P\n' | LC_ALL=C sort |
  xargs -d '\n' sha256sum >SHA256SUMS.txt)
# Names in UTF-8 with the flag that says so, as Windows' own unpacker reads
# them; every entry dated by the commit, so that one commit packs one archive.
python3 - "$stage" "$zip" "$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)" <<'PY'
import os, sys, time, zipfile
stage, archive, when = sys.argv[1], sys.argv[2], time.gmtime(int(sys.argv[3]))[:6]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, names in sorted(os.walk(os.path.join(stage, "Tandrel"))):
        for name in sorted(names):
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(os.path.relpath(path, stage), when)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            with open(path, "rb") as f:
                z.writestr(entry, f.read())
PY

# ---- checks, on what the archive holds ----
fail() { echo "release: check failed: $*" >&2; exit 1; }
unzip -q "$zip" -d "$check"
cd "$check/Tandrel"
sha256sum --quiet -c SHA256SUMS.txt || fail "a sum does not match"
listed=$(cut -d' ' -f3- SHA256SUMS.txt | LC_ALL=C sort)
present=$(find . -type f ! -name SHA256SUMS.txt -printf '%P\n' | LC_ALL=C sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS.txt does not list exactly the files of the archive"
[ "$(head -c 3 使用说明.txt | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "使用说明.txt has no UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 使用说明.txt >/dev/null || fail "使用说明.txt is not UTF-8"
for key in address pause parallel retries proxy file encoding new_only qq wangwang site; do
  grep -q "^  $key " 使用说明.txt || fail "使用说明.txt does not describe the key $key"
done
for arch in x64 x86; do
  for exe in "${programs[@]}"; do
    name=$(basename "$exe")
    file="$arch/$name"
    size=$(stat -c %s "$file")
    # Stripped, the programs are a fraction of their unstripped 2 MB.
    [ "$size" -gt 100000 ] && [ "$size" -lt 1800000 ] || fail "$file is $size bytes"
    [ "$size" -lt "$(stat -c %s "$builds/$arch/$exe")" ] || fail "$file is not smaller than the build's"
    case "$arch" in x64) machine=x86-64 ;; x86) machine=80386 ;; esac
    file -b "$file" | grep -q "$machine" || fail "$file is not a $arch program"
    info=$(python3 "$root/scripts/pe_version.py" "$file") || fail "$file has no version resource"
    python3 - "$info" "$version" "$semantic.0" "$name" <<'PY' || fail "$file's version resource"
import json, sys
info, version, numbers, name = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
want = {"ProductName": "Tandrel 标题采集器", "ProductVersion": version, "FileVersion": version,
        "OriginalFilename": name, "FixedFileVersion": numbers, "Language": "080404B0"}
bad = {k: (info.get(k), v) for k, v in want.items() if info.get(k) != v}
if not any("\u4e00" <= c <= "\u9fff" for c in info.get("FileDescription", "")):
    bad["FileDescription"] = (info.get("FileDescription"), "Chinese words")
if "©" not in info.get("LegalCopyright", ""):
    bad["LegalCopyright"] = (info.get("LegalCopyright"), "a copyright")
for key, (got, wanted) in bad.items():
    print(f"  {key}: {got!r}, expected {wanted!r}", file=sys.stderr)
sys.exit(1 if bad else 0)
PY
  done
done
cd - >/dev/null
echo "release: $zip ($(stat -c %s "$zip") bytes), checked"
unzip -l "$zip"

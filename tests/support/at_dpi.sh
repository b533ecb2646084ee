#!/usr/bin/env bash
# Runs a test program while the Wine prefix's screen DPI (LogPixels under
# HKCU\Control Panel\Desktop) is the one given, then puts the prefix's own
# value back. Every Wine program started meanwhile sees that DPI, so the
# test that runs this runs alone. The program reads the DPI it should find
# from TANDREL_TEST_DPI.
#   at_dpi.sh <dpi> <program.exe> [arguments]
# Needs what scripts/test.sh sets up: DISPLAY, WINEPREFIX, a wineserver.
set -euo pipefail
dpi=$1
shift
wine=(setarch "$(uname -m)" -R /usr/lib/wine/wine64)
key='HKCU\Control Panel\Desktop'
reg() { LC_ALL=zh_CN.UTF-8 "${wine[@]}" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }

saved=$(reg query "$key" /v LogPixels | awk '$1 == "LogPixels" { print $3 }' || true)
restore() {
  if [ -n "$saved" ]; then
    reg add "$key" /v LogPixels /t REG_DWORD /d "$((saved))" /f >/dev/null || true
  else
    reg delete "$key" /v LogPixels /f >/dev/null || true
  fi
}
trap restore EXIT
reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
TANDREL_TEST_DPI=$dpi LC_ALL=zh_CN.UTF-8 "${wine[@]}" "$@"

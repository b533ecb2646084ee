# Checks shared by the window program's end-to-end scripts. Sourced after
# scripts/wine-env.sh, with $out set to the script's folder for screenshots.

fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}
wait_for() { tandrel_wait_for "$@"; }
# Non-empty lines of a GBK file (0 when it does not exist).
lines() {
  if [ -f "$1" ]; then iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | grep -c . || true; else echo 0; fi
}
at_least() { [ "$(lines "$1")" -ge "$2" ]; }
more_than() { [ "$(lines "$1")" -gt "$2" ]; }
shot() { tandrel_window_shot "$out/$1.png"; }
# The pixel checksum of a part of a screenshot: crop <name> <geometry>.
crop() { convert "$out/$1.png" -crop "$2" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
status_of() { crop "$1" 300x16+18+295; }
start_of() { crop "$1" 126x54+274+170; }
# The Start button looks as at the start again: enabled, the run is over.
start_enabled() {
  shot poll
  [ "$(start_of poll)" = "$idle_start" ]
}

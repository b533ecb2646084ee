# Sourced by the scripts that run Tandrel's programs: installs what is missing,
# builds the 64-bit target and opens a Wine session (stopped when the script exits).
# TANDREL_TEST_BUILD=x64-clang takes the Clang build instead; both builds
# share one Wine prefix, so it is prepared once.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TANDREL_TEST_BUILD:-x64}
case "$build" in
  x64|x64-clang) ;;
  *) echo "TANDREL_TEST_BUILD: x64 or x64-clang, not $build" >&2; exit 2 ;;
esac
export TANDREL_WINEPREFIX="${TANDREL_WINEPREFIX:-${TANDREL_BUILD_ROOT:-$root/build}/x64/wineprefix}"
# One session per Wine prefix at a time: two would share one Wine server, and
# the first to end would take the other's programs with it (or lend them a
# desktop on its own display). TANDREL_WINEPREFIX gives a session its own.
if [ -z "${TANDREL_SESSION_LOCK:-}" ]; then
  prefix="$TANDREL_WINEPREFIX"
  mkdir -p "$(dirname "$prefix")"
  export TANDREL_SESSION_LOCK="$prefix.lock"
  if ! flock -n "$TANDREL_SESSION_LOCK" true; then
    echo "wine: waiting for another session on $prefix (TANDREL_WINEPREFIX gives this one its own)" >&2
  fi
  # The lock is held by flock itself, so no program of the session inherits it.
  exec flock -o "$TANDREL_SESSION_LOCK" "$0" "$@"
fi
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build"
BUILD_DIR="${TANDREL_BUILD_ROOT:-$root/build}/$build"
source "$root/scripts/wine-env.sh"
tandrel_wine_session

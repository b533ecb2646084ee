# Sourced by the scripts that run Tandrel's programs: installs what is missing,
# builds the 64-bit target and opens a Wine session (stopped when the script exits).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x64
BUILD_DIR="${TANDREL_BUILD_ROOT:-$root/build}/x64"
source "$root/scripts/wine-env.sh"
tandrel_wine_session

#!/usr/bin/env bash
# The main job: builds Tandrel, starts the bundled demo search service and
# harvests from it under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x64
BUILD_DIR="${TANDREL_BUILD_ROOT:-$root/build}/x64"
source "$root/scripts/wine-env.sh"
tandrel_wine_session
echo "run: the harvester and demo search service are not built yet" >&2
exit 1

#!/usr/bin/env bash
# Stress test of the console harvester's ending: runs it many times back to
# back on short crawls against a loopback service (every other run with
# --parallel 8, half of them stopped by Ctrl+C while a page is out) and
# requires exit status 0, or 130 for the stopped ones, every time.
#   scripts/stress-harvest.sh [runs]     (200 by default)
# The test suite runs a dozen of the same runs.
set -euo pipefail
runs="${1:-200}"
source "$(dirname "$0")/session.sh"
export TANDREL_HARVEST_STRESS_RUNS="$runs"
cd "$BUILD_DIR/tests"
status=0
LC_ALL=zh_CN.UTF-8 "$root/scripts/wine-exec.sh" ./app_tests.exe \
  --gtest_filter='HarvestCliTest.ShortRunsBackToBackAlwaysEndWithTheirExitStatus' || status=$?
exit "$status"

#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the 64-bit target and runs
# ctest under Wine on a private X display. Extra arguments go to ctest
# (for example: scripts/test.sh -R Encodings). TANDREL_TEST_BUILD=x64-clang
# runs the same tests on the Clang build.
set -euo pipefail
source "$(dirname "$0")/session.sh"
export LC_ALL=zh_CN.UTF-8
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 300 -j "${TANDREL_TEST_JOBS:-2}" "$@") || status=$?
exit $status

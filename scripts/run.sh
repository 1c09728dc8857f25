#!/usr/bin/env bash
# Sets up, builds the program (only the program: no tests, fuzz target or benchmarks) and
# starts Quorvane.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
BUILD_TARGETS=quorvane "$here/scripts/build.sh"
exec "${BUILD_DIR:-$here/build}/quorvane"

#!/usr/bin/env bash
# Configures and builds into ./build (or $BUILD_DIR): everything the tests need, or only the
# targets named in $BUILD_TARGETS (the run command builds just the program). Extra arguments
# go to the configure step. The benchmarks are built on request: `benchmarks` target.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"

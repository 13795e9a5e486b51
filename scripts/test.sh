#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The network-facing parsers under libFuzzer, a few seconds each (separate clang build).
VELTRA_FUZZ_BUILD_DIR="${VELTRA_FUZZ_BUILD_DIR:-$build-fuzz}" bash "$root/tests/fuzz/run.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each
# for a few seconds on a copy of its seed corpus; fails on any crash or sanitizer report.
#   VELTRA_FUZZ_BUILD_DIR  build folder (default: <repo>/build-fuzz)
#   VELTRA_FUZZ_SECONDS    run time per target (default: 5)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${VELTRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VELTRA_FUZZ_SECONDS:-5}"
targets=(fuzz_packet_channel fuzz_ws_envelope fuzz_ui_document)

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus" "$work/$target-artifacts"
  cp "$here/corpus/$target/"* "$corpus/"
  echo "== $target (${seconds}s)"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target-artifacts/" "$corpus" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    mkdir -p "$build/artifacts"
    cp "$work/$target-artifacts/"* "$build/artifacts/" 2>/dev/null || true
    echo "FAILED: $target (crash inputs copied to $build/artifacts)"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/$target.log" || true
  fi
done
exit "$status"

#!/usr/bin/env bash
# Start-up of Veltra Control against a minimal Qt Quick window started the same way
# (offscreen, first settled frame written as PNG, then exit), and the peak memory of
# Veltra Control over such a start. Targets: time ratio <= 1.5, peak RSS <= 90 MB.
#
#   bench/startup/run.sh            # uses build/ (or $VELTRA_BUILD_DIR)
#   RUNS=50 bench/startup/run.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VELTRA_BUILD_DIR:-$root/build}"
runs="${RUNS:-30}"
veltra="$build/app/veltra"
minimal="$build/bench/startup/startup_minimal_window"

for tool in hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian packages: hyperfine, time, python3)" >&2; exit 1; }
done
if [[ ! -x "$veltra" || ! -x "$minimal" ]]; then
  cmake --build "$build" --target veltra startup_minimal_window
fi

export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

hyperfine --warmup 3 --runs "$runs" --shell=none --export-json "$work/times.json" \
  --command-name minimal "$minimal --screenshot $work/minimal.png" \
  --command-name veltra "$veltra --screenshot $work/veltra.png"

/usr/bin/time -v "$veltra" --screenshot "$work/veltra-rss.png" >/dev/null 2>"$work/time.txt"

python3 - "$work/times.json" "$work/time.txt" <<'PY'
import json, re, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
minimal, veltra = results["minimal"], results["veltra"]
ratio = veltra["mean"] / minimal["mean"]
rss_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(sys.argv[2]).read()).group(1))
rss_mb = rss_kb / 1024
print()
print(f"minimal window  mean {minimal['mean'] * 1000:7.1f} ms  (median {minimal['median'] * 1000:.1f} ms)")
print(f"veltra          mean {veltra['mean'] * 1000:7.1f} ms  (median {veltra['median'] * 1000:.1f} ms)")
print(f"start-up ratio  {ratio:.2f}x   target <= 1.50x   {'ok' if ratio <= 1.5 else 'OVER TARGET'}")
print(f"peak RSS        {rss_mb:.1f} MB   target <= 90 MB   {'ok' if rss_mb <= 90 else 'OVER TARGET'}")
sys.exit(0 if ratio <= 1.5 and rss_mb <= 90 else 1)
PY

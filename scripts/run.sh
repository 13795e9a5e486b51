#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veltra Control against the bundled simulated
# installation (veltra-sim on 127.0.0.1:5947), logged in with its first account's login
# code. Without a display the program draws its first page offscreen and the script prints
# where the picture is. Extra arguments go to the program.
#   VELTRA_SIM=0   start the program alone, without the simulated installation
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" veltra veltra-sim

args=("$@")
if [[ "${VELTRA_SIM:-1}" != 0 ]]; then
  ready="$(mktemp)"
  "$build/sim/veltra-sim" --port "${VELTRA_SIM_PORT:-5947}" --quiet >"$ready" &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true; rm -f "$ready"' EXIT
  for _ in $(seq 100); do
    grep -q '^VELTRA-SIM READY ' "$ready" && break
    kill -0 "$sim" 2>/dev/null || { echo "The simulated installation did not start." >&2; exit 1; }
    sleep 0.1
  done
  line="$(grep -m1 '^VELTRA-SIM READY ' "$ready" || true)"
  [[ -n "$line" ]] || { echo "The simulated installation did not report ready." >&2; exit 1; }
  code="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1].split(" ",2)[2])["users"][0]["qr"])' "$line")"
  echo "Simulated installation: $(python3 -c 'import json,sys; print(json.loads(sys.argv[1].split(" ",2)[2])["local"])' "$line")"
  args=(--qr "$code" --server "127.0.0.1:${VELTRA_SIM_PORT:-5947}" "${args[@]}")
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  "$build/app/veltra" "${args[@]}"
  exit
fi
shot="${VELTRA_SCREENSHOT:-$build/veltra-screenshot.png}"
echo "No display found: drawing the first page offscreen."
"$build/app/veltra" --screenshot "$shot" "${args[@]}"
echo "Screenshot of the running program: $shot"

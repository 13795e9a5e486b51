#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veltra Control. Without a display the
# program draws its first page offscreen and the script prints where the picture is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" veltra
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/app/veltra" "$@"
fi
shot="${VELTRA_SCREENSHOT:-$build/veltra-screenshot.png}"
echo "No display found: drawing the first page offscreen."
"$build/app/veltra" --screenshot "$shot" "$@"
echo "Screenshot of the running program: $shot"

#!/usr/bin/env bash
# Fetches the icon and flag packages the build packs into the application, once, into a
# cache folder (default: assets/.cache). Later runs find them there and work offline.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${1:-$here/.cache}"
mkdir -p "$cache"
fetch() {  # package@version folder
  local package="$1" dir="$cache/$2"
  [[ -f "$dir/package.json" ]] && return 0
  local tmp
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent "$package" >/dev/null)
  mkdir -p "$dir"
  tar -xzf "$tmp"/*.tgz -C "$dir" --strip-components=1
  rm -rf "$tmp"
}
fetch "@mdi/svg@7.4.47" mdi-svg
fetch "flag-icons@7.5.0" flag-icons
echo "icons ready in $cache"

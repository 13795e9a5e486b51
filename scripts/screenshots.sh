#!/usr/bin/env bash
# Takes the README's screenshots with the program itself: starts veltra-sim with the
# sample house on a free loopback port, then runs the program three times offscreen at
# 1280x800, logged in as the house's owner, each time waiting until the page and its
# pictures are ready:
#   docs/screenshots/home.png          the home page: the rooms
#   docs/screenshots/room.png          the living room
#   docs/screenshots/light-detail.png  the living room's LED strip with its detail open
#   VELTRA_BUILD_DIR   build folder (default build/)
#   VELTRA_NO_BUILD=1  use the built programs as they are
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELTRA_BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"
[[ "${VELTRA_NO_BUILD:-0}" == 1 ]] || "$root/scripts/build.sh" veltra veltra-sim
mkdir -p "$out"

# The pages, from the sample's interface document.
read -r room light < <(python3 - "$root/sim/data/interfaces/house-classic.json" <<'PY'
import json, sys
nodes = json.load(open(sys.argv[1]))["widgetNodes"]
room = next(i for i in nodes["ambients"]["children"] if nodes[i]["config"]["label"] == "Living room")
light = next(i for i in nodes[room]["children"] if nodes[i]["widgetConfig"]["renderId"] == "RgbLightWidget")
print(room, light)
PY
)

ready="$(mktemp)"
"$build/sim/veltra-sim" --port 0 --quiet >"$ready" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 100); do
  grep -q '^VELTRA-SIM READY ' "$ready" && break
  kill -0 "$sim" 2>/dev/null || { echo "The simulated installation did not start." >&2; exit 1; }
  sleep 0.1
done
line="$(grep -m1 '^VELTRA-SIM READY ' "$ready" || true)"
[[ -n "$line" ]] || { echo "The simulated installation did not report ready." >&2; exit 1; }
read -r code server < <(python3 - "$line" <<'PY'
import json, sys
info = json.loads(sys.argv[1].split(" ", 2)[2])
owner = next(u for u in info["users"] if u["name"] == "admin")
print(owner["qr"], info["local"].split("/")[2])
PY
)

shoot() {
  local file="$1" route="$2" status=0
  rm -f "$out/$file"
  QT_QPA_PLATFORM=offscreen "$build/app/veltra" --tmp --qr "$code" --server "$server" --size 1280x800 \
    --route "$route" --screenshot "$out/$file" >/dev/null || status=$?
  [[ -s "$out/$file" ]] || { echo "No screenshot of $route (exit status $status)." >&2; exit 1; }
  # The picture is complete once written; a failing end of the program is still reported.
  [[ $status == 0 ]] || echo "warning: the program ended with status $status after writing $file" >&2
  echo "$out/$file"
}
shoot home.png "/ambients"
shoot room.png "/route/$room"
shoot light-detail.png "/route/$room?detail=$light"

#!/usr/bin/env bash
# Sets up the machine, builds the programs and opens Parvo with a simulated
# phone attached as COM1 (through the build's port table) and sample images
# in the program folder: press Start in COM1's row and watch the download end
# in green.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
dir="$top/build"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVO_TESTS=ON >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display to open Parvo on." >&2
  echo "Run it on a virtual X server instead:  xvfb-run -a -s '-screen 0 1280x800x24' scripts/run.sh" >&2
  exit 1
fi

export PARVO_PORT_DIR=${PARVO_PORT_DIR:-$dir/ports}
mkdir -p "$PARVO_PORT_DIR"
rm -f "$PARVO_PORT_DIR/com1"
"$dir/tools/demofolder" "$dir/bin"
"$dir/tests/phonesim" --com COM1 --port-dir "$PARVO_PORT_DIR" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
# The phone is on the table once its link is there.
for _ in $(seq 50); do [ -e "$PARVO_PORT_DIR/com1" ] && break; sleep 0.1; done
"$dir/bin/Parvo"

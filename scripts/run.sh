#!/usr/bin/env bash
# Sets up the machine, builds the programs and opens Parvo with a simulated
# phone attached as COM1 (through the build's port table) and sample images
# in the program folder: press Start in COM1's row and watch the download end
# in green.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
virtual_x="xvfb-run -a -s '-screen 0 1280x800x24' scripts/run.sh"

# Parvo needs a display: say so before minutes of set-up and building.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display to open Parvo on; nothing was set up or built." >&2
  echo "Run it on a virtual X server instead:  $virtual_x" >&2
  if ! command -v xvfb-run >/dev/null; then
    echo "(xvfb-run comes with the Debian package xvfb: scripts/setup.sh installs it.)" >&2
  fi
  exit 1
fi

echo "run.sh: [1/3] setting up the machine (Debian packages)..."
"$top/scripts/setup.sh"

dir="$top/build"
echo "run.sh: [2/3] building into build/ (a few minutes the first time)..."
if ! "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVO_TESTS=ON; then
  echo "run.sh: the build failed; its errors are above." >&2
  exit 1
fi

echo "run.sh: [3/3] starting the simulated phone on COM1 and Parvo..."
export PARVO_PORT_DIR=${PARVO_PORT_DIR:-$dir/ports}
mkdir -p "$PARVO_PORT_DIR"
rm -f "$PARVO_PORT_DIR/com1"
"$dir/tools/demofolder" "$dir/bin"
"$dir/tests/phonesim" --com COM1 --port-dir "$PARVO_PORT_DIR" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
# The phone is on the table once its link is there.
for _ in $(seq 50); do [ -e "$PARVO_PORT_DIR/com1" ] && break; sleep 0.1; done
echo "run.sh: Parvo is open. Closing its window, or Ctrl+C here, ends it and stops the simulated phone."
"$dir/bin/Parvo"

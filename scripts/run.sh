#!/usr/bin/env bash
# Sets up the machine, builds the programs and starts the furthest
# end-to-end demonstration there is: a simulated phone attached as a COM port.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
dir="$top/build"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVO_TESTS=ON >/dev/null

export PARVO_PORT_DIR=${PARVO_PORT_DIR:-$dir/ports}
echo "Simulated phone on the port table in $PARVO_PORT_DIR (Ctrl-C ends it):"
exec "$dir/tests/phonesim" --com COM1 --port-dir "$PARVO_PORT_DIR"

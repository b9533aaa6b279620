#!/usr/bin/env bash
# run.sh on a machine without a display: it says so at once, with the command
# that works (the one README gives), and sets up and builds nothing. The
# tools the set-up and the build would call are stand-ins that leave a mark.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for tool in apt-get dpkg-query sudo cmake ninja; do
  printf '#!/bin/sh\necho %s >>"%s/ran"\nexit 99\n' "$tool" "$stubs" >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done

if out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$stubs:$PATH" bash "$top/scripts/run.sh" 2>&1 </dev/null); then
  echo "run.sh ended successfully without a display:"; echo "$out"; exit 1
fi
if [ -e "$stubs/ran" ]; then
  echo "run.sh set up or built before it looked for a display; it ran: $(tr '\n' ' ' <"$stubs/ran")"; exit 1
fi
command="xvfb-run -a -s '-screen 0 1280x800x24' scripts/run.sh"
grep -qF "there is no display" <<<"$out" || { echo "no reason given:"; echo "$out"; exit 1; }
grep -qF "$command" <<<"$out" || { echo "not the command that works:"; echo "$out"; exit 1; }
grep -qF "$command" "$top/README.md" || { echo "README gives another command than run.sh"; exit 1; }
echo "run.sh without a display: it said so and built nothing"

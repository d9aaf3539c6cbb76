#!/usr/bin/env bash
# Starts the window. With no display (a headless machine) it starts a virtual X server
# and a small window manager so that the window can be used through a VNC-less screenshot
# or a remote X connection; on a desktop it just runs the program.
set -euo pipefail
program=${1:?usage: run-window.sh PATH-TO-vantello}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
echo "run-window: no display; starting the window under xvfb-run (install a desktop session to see it)" >&2
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c 'jwm >/dev/null 2>&1 & exec "$0"' "$program"

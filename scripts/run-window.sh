#!/usr/bin/env bash
# Starts the window. On a desktop it just runs the program; with no display (a headless
# machine) it runs it on a virtual X server with a small window manager, which shows that it
# starts but puts nothing on a screen.
set -euo pipefail
program=${1:?usage: run-window.sh PATH-TO-vantello}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
echo "run-window: no display; starting the window under xvfb-run (install a desktop session to see it)" >&2
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c 'jwm >/dev/null 2>&1 & exec "$0"' "$program"

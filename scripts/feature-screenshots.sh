#!/usr/bin/env bash
# Draws the README's screenshots of the tester's features on a real X server: under xvfb-run
# (1280x800) with jwm as window manager when there is no display.
#
#   scripts/feature-screenshots.sh [PATH-TO-vantello-screenshot] [FOLDER]
set -euo pipefail
program=$(realpath "${1:-build/app/vantello-screenshot}")
folder=$(realpath -m "${2:-docs}")
if [ -z "${DISPLAY:-}" ] && [ -z "${FEATURE_SHOTS_INNER:-}" ]; then
  exec env FEATURE_SHOTS_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$program" "$folder"
fi
mkdir -p "$folder"
if [ -n "${FEATURE_SHOTS_INNER:-}" ]; then
  jwm >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm' EXIT
  sleep 1
fi
"$program" "$folder/screenshot.png" example
for scene in highlights options error replace menu history \
  details-explication details-pieges details-code details-aide details-correspondances; do
  "$program" "$folder/feature-$scene.png" "$scene"
  echo "$folder/feature-$scene.png"
done

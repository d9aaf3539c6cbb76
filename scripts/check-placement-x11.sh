#!/usr/bin/env bash
# Checks the window on a real X server, as a new user would meet it: first start, move and
# resize, close, start again, maximise, close and start again; closing while minimised; Enter on
# a focused button; a new run after the list was scrolled; the splitter bars; and, on a display
# without window manager, that the first-show placement does not come back after a move.
# Prints what it measured (client rectangle from xwininfo, frame from _NET_FRAME_EXTENTS, the
# stored values) and ends with status 1 when something differs from what is expected. Takes
# screenshots of the steps whose outcome is seen rather than measured. For people, not CI.
#
#   scripts/check-placement-x11.sh [PATH-TO-vantello] [SCREENSHOT-FOLDER]
#
# Without a display it runs itself under xvfb-run (1280x800), first without and then with jwm as
# window manager. Needs xwininfo/xprop (x11-utils), xdotool and wmctrl (scripts/install-deps.sh
# x11check); screenshots are taken by build/tests/app/vantello-grab-screen (GRAB=... to choose).
# The settings go to a temporary XDG_CONFIG_HOME: the user's own settings are never touched.
set -uo pipefail

program=$(realpath "${1:-build/app/vantello}")
shots=$(realpath -m "${2:-placement-shots}")
grab=${GRAB:-$(dirname "$program")/../tests/app/vantello-grab-screen}

if [ -z "${DISPLAY:-}" ] && [ -z "${CHECK_PLACEMENT_INNER:-}" ]; then
  echo "no display: running under xvfb-run -s '-screen 0 1280x800x24' with jwm"
  exec env CHECK_PLACEMENT_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$0" "$program" "$shots"
fi
for tool in xwininfo xprop xdotool wmctrl; do
  command -v $tool >/dev/null || { echo "missing: $tool"; exit 2; }
done
mkdir -p "$shots"
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
store="$XDG_CONFIG_HOME/Korvath/Vantello.conf"
failures=0
app=""
win=""

check() {  # check DESCRIPTION ACTUAL EXPECTED
  if [ "$2" == "$3" ]; then
    echo "  ok    $1: $2"
  else
    echo "  FAIL  $1: got $2, expected $3"
    failures=$((failures + 1))
  fi
}

start() {  # start [now]: "now" returns as soon as the window is visible
  "$program" >/dev/null 2>&1 &
  app=$!
  win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Vantello$' | head -1)
  [ -n "$win" ] || { echo "the window did not appear"; exit 2; }
  [ "${1:-}" == "now" ] && return
  sleep 1.5  # the window manager frames the window; let the form settle on it
}

# Sets CLIENT (x y w h), FRAME (left right top bottom), OUTER (x y w h) and STATE.
measure() {
  local info
  info=$(xwininfo -id "$win")
  local cx cy cw ch
  cx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  cy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  cw=$(awk '/^  Width:/ {print $2}' <<<"$info")
  ch=$(awk '/^  Height:/ {print $2}' <<<"$info")
  local extents
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r fl fr ft fb <<<"${extents:-0,0,0,0}"
  CLIENT="$cx $cy $cw $ch"
  FRAME="$fl $fr $ft $fb"
  OUTER="$((cx - fl)) $((cy - ft)) $((cw + fl + fr)) $((ch + ft + fb))"
  STATE=$(xprop -id "$win" _NET_WM_STATE | sed -n 's/.*= //p')
  echo "  measured: client $CLIENT  frame(l r t b) $FRAME  outer $OUTER  state ${STATE:-none}"
}

stop() {  # stop HOW: closes the window as the user would and waits for the program to end
  case "$1" in
    alt-f4) xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 ;;
    *) wmctrl -i -c "$win" ;;  # the close box: the window manager asks the window to close
  esac
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    echo "  FAIL  the program did not end after closing its window"
    failures=$((failures + 1))
    kill "$app"
  fi
  wait "$app" 2>/dev/null
}

stored() {  # stored NAME: one value of the store, "" when missing
  sed -n "s/^$1=//p" "$store" 2>/dev/null
}

stored_outer() {
  echo "$(stored WindowLeft) $(stored WindowTop) $(stored WindowWidth) $(stored WindowHeight)"
}

shot() {
  if [ -x "$grab" ]; then
    "$grab" "$shots/$1.png" && echo "  screenshot: $shots/$1.png"
  else
    echo "  (no screenshot: $grab is not built)"
  fi
}

ended() {  # ended: 1 when the program has ended within 5 s
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || { echo 1; return; }; sleep 0.1; done
  echo 0
}

keys() {  # keys KEY...: typed into the window, which has the focus
  xdotool key --delay 80 "$@"
}

click() {  # click X Y: a left click at client coordinates
  read -r cx cy _ _ <<<"$CLIENT"
  xdotool mousemove --sync $((cx + $1)) $((cy + $2)) click 1
  sleep 0.3
}

drag() {  # drag X Y DY: presses the left button at client coordinates and moves it by DY
  read -r cx cy _ _ <<<"$CLIENT"
  xdotool mousemove --sync $((cx + $1)) $((cy + $2)) mousedown 1
  for step in 1 2 3 4 5; do
    xdotool mousemove --sync $((cx + $1)) $((cy + $2 + $3 * step / 5))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.3
}

read -r _ _ screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print 0, 0, w, h}')
echo "program: $program"
echo "screen: ${screen_w}x${screen_h}; settings: $store"

if [ -n "${CHECK_PLACEMENT_INNER:-}" ]; then
  echo "0. no window manager: moved and resized at once, the first-show placement does not return"
  start now  # the move comes well within the 2 s the form waits for a frame
  xdotool windowmove "$win" 70 50 windowsize "$win" 620 450
  sleep 0.3
  measure
  moved="$CLIENT"
  sleep 3  # the form stops waiting for a frame 2 s after the show
  measure
  check "client rectangle 3 s later" "$CLIENT" "$moved"
  shot no-wm-moved
  echo "   closed with Tab Tab Tab Enter (Quitter has the focus)"
  xdotool windowfocus --sync "$win"
  keys Tab Tab Tab Return
  check "the program ended on Enter" "$(ended)" "1"
  wait "$app" 2>/dev/null
  rm -f "$store"

  jwm >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null' EXIT
  sleep 1
fi

echo "1. first start"
start
measure
shot first-start
read -r _ _ cw ch <<<"$CLIENT"
read -r ox oy ow oh <<<"$OUTER"
check "client size" "${cw}x${ch}" "492x373"
check "outer position (centred)" "$ox,$oy" "$(((screen_w - ow) / 2)),$(((screen_h - oh) / 2))"

echo "2. too small: resized to 100x100"
xdotool windowsize "$win" 100 100
sleep 0.5
measure
read -r _ _ ow oh <<<"$OUTER"
check "outer size not below 500x400" "$((ow >= 500 && oh >= 400))" "1"

echo "3. moved and resized, closed with the close box"
xdotool windowsize "$win" 640 480
xdotool windowmove "$win" 120 90
sleep 0.5
measure
shot moved
before="$OUTER"
stop closebox
echo "  stored: state $(stored WindowState), outer $(stored_outer)"
check "stored state" "$(stored WindowState)" "Normal"
check "stored outer rectangle" "$(stored_outer)" "$before"

echo "4. started again"
start
measure
check "outer rectangle after the restart" "$OUTER" "$before"

echo "5. maximised, closed with Alt+F4"
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
sleep 0.8
measure
shot maximised
maximised="$OUTER"
stop alt-f4
echo "  stored: state $(stored WindowState), outer $(stored_outer)"
check "stored state" "$(stored WindowState)" "Maximized"
check "stored outer rectangle (the maximised one)" "$(stored_outer)" "$maximised"

echo "6. started again"
start
measure
check "maximised after the restart" "$(grep -c MAXIMIZED_HORZ <<<"$STATE")$(grep -c MAXIMIZED_VERT <<<"$STATE")" "11"
check "outer rectangle after the restart" "$OUTER" "$maximised"
shot maximised-again

echo "7. minimised while maximised, closed from the taskbar"
xdotool windowminimize --sync "$win"
sleep 0.5
echo "  window state: $(xprop -id "$win" WM_STATE | sed -n 's/.*window state: //p')"
stop closebox
check "stored state" "$(stored WindowState)" "Maximized"

echo "8. normal, moved, minimised, closed from the taskbar"
start
wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
sleep 0.5
xdotool windowsize "$win" 600 460 windowmove "$win" 150 100
sleep 0.5
measure
before="$OUTER"
xdotool windowminimize --sync "$win"
sleep 0.5
stop closebox
echo "  stored: state $(stored WindowState), outer $(stored_outer)"
check "stored state" "$(stored WindowState)" "Normal"
check "stored outer rectangle (the one before minimising)" "$(stored_outer)" "$before"
start
measure
check "normal after the restart" "$(grep -c -e MAXIMIZED -e HIDDEN <<<"$STATE")" "0"
check "outer rectangle after the restart" "$OUTER" "$before"

echo "9. Enter on a focused Tester lists the matches (screenshot), on Quitter ends the program"
xdotool windowactivate --sync "$win"
keys Tab Tab Return
sleep 0.5
shot enter-on-tester
keys Tab Return
check "the program ended on Enter" "$(ended)" "1"
wait "$app" 2>/dev/null

echo "10. a new run after the list was scrolled to its end opens at its first line (screenshots)"
start
measure
read -r _ _ cw _ <<<"$CLIENT"
xdotool windowactivate --sync "$win"
keys ctrl+a
xdotool type --delay 40 '.'
click $((cw - 45)) 141  # Tester
click 150 140           # a line of the list
keys End
sleep 0.3
shot list-scrolled-to-end
click 200 12  # the pattern field
keys ctrl+a
xdotool type --delay 40 '(.)(.)'
click $((cw - 45)) 141
shot new-run-first-line

echo "11. the splitter bars: each moves its band and the result band only (screenshots)"
read -r _ _ _ ch <<<"$CLIENT"
drag 250 125 100                  # the upper bar down: subject band 200
shot subject-band-200
drag 250 $((ch - 52)) -600        # the lower bar far up: stops at the result band's minimum
shot lower-bar-far-up
drag 250 225 600                  # the upper bar far down: stops at the result band's minimum
shot upper-bar-far-down
stop closebox

echo "store at the end:"
sed 's/^/  /' "$store"
rm -rf "$XDG_CONFIG_HOME"
if [ "$failures" -eq 0 ]; then echo "all checks passed"; else echo "$failures check(s) failed"; fi
[ "$failures" -eq 0 ]

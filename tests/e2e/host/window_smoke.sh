#!/usr/bin/env bash
# Runs the game in a real window on a private X server, clicks into it and
# presses Escape, and checks that it keeps running and draws.
#   window_smoke.sh ROSALUME_BINARY OUT_DIR [SCENE]
set -u
bin="$1"; out="$2"; scene="${3:-render-demo}"
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb missing: skipped"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "xdotool missing: skipped"; exit 77; }
mkdir -p "$out"
# X and GL drivers are loaded and unloaded at run time; their leftovers show as
# leaks of unknown modules. Leaks of our own code are watched by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rm -f "$out/window.png"

# The server picks a display nobody uses and writes its number when it is
# ready, so two runs started at once never share one.
rm -f "$out/display"
Xvfb -displayfd 5 -screen 0 1600x900x24 -nolisten tcp 5>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
game=""
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 200); do [ -s "$out/display" ] && break; sleep 0.1; done
if [ ! -s "$out/display" ]; then echo "Xvfb did not start"; cat "$out/xvfb.log"; exit 1; fi
disp=":$(head -n1 "$out/display")"

DISPLAY="$disp" "$bin" --scene "$scene" --seconds 4 --quiet --data-dir "$out/data" \
  --screenshot-at "3:$out/window.png" >"$out/game.log" 2>&1 &
game=$!

# Wait for the window, then click in it and press the back key. A sanitizer
# build on a busy machine can take well over five seconds to open it; the
# test's own time-out still bounds the wait.
win=""
for _ in $(seq 400); do
  win=$(DISPLAY="$disp" xdotool search --name '^Rosalume$' 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.05
done
if [ -z "$win" ]; then echo "no window titled Rosalume appeared"; cat "$out/game.log"; exit 1; fi
DISPLAY="$disp" xdotool mousemove --window "$win" 640 360 click 1 mousemove --window "$win" 300 300 click 1 key Escape
wait $game
status=$?
cat "$out/game.log"
if [ $status -ne 0 ]; then echo "the game exited with status $status"; exit 1; fi
if [ ! -s "$out/window.png" ]; then echo "no screenshot was written"; exit 1; fi
echo "window smoke test passed"

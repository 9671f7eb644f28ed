# Shared by the desktop tests: a virtual X display, starting the game in it, pressing its
# keys, reading its pixels, asking its window to close, and counting passed checks.
# Source it after setting `close_tool` (the x_close_window helper); it sets `work`. The
# screen positions assume a 1920 x 1080 display, where the game is 1440 x 900.

work=$(mktemp -d)
passed=0
failed=0
game_pid=
window=

display_number=$((90 + RANDOM % 500))
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The X server can take seconds to come up on a busy machine; a game started before it
# would quietly pick another video driver and open no window here.
display_up=no
for _ in $(seq 600); do
  if xdotool getdisplaygeometry >/dev/null 2>&1; then
    display_up=yes
    break
  fi
  sleep 0.1
done
[ "$display_up" = yes ] || { echo "the virtual X display $DISPLAY did not start" >&2; exit 1; }

check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}

start_game() {  # start_game PROGRAM [ARGUMENTS...]: runs it, waits (up to 30 s) for its window
  # Only the X server of these tests will do, never a fallback driver.
  SDL_VIDEODRIVER=x11 "$@" >"$work/out.txt" 2>"$work/err.txt" &
  game_pid=$!
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --pid "$game_pid" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "the game opened no window; its standard error:" >&2
    cat "$work/err.txt" >&2
  fi
  sleep 0.5
}

wait_exit() {  # wait_exit SECONDS: sets `status` to the exit status, or to "timeout"
  local limit=$1 waited=0
  while kill -0 "$game_pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge $((limit * 10)) ]; then
      status=timeout
      return 1
    fi
  done
  wait "$game_pid" && status=0 || status=$?
  game_pid=
}

close_game() {  # the window's close button, then wait up to SECONDS
  if [ -z "$window" ]; then
    kill "$game_pid" 2>/dev/null || true
  else
    "$close_tool" "$window"
  fi
  wait_exit "${1:-2}" || true
}

# Without a window these do nothing: ImageMagick would wait for a click to pick one.
press() { [ -n "$window" ] && xdotool key --window "$window" "$1"; }

pixel_at() {  # pixel_at X Y -> "r,g,b" of the window's drawing surface
  [ -n "$window" ] || return 0
  import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# Frames come slower than 60 a second on a busy machine, so the toast can outlast its
# 1.2 s; rather than sleeping, wait until the screen shows what the next key needs.
wait_for() {  # wait_for is|not X Y COLOUR: false after about 15 seconds
  local mode=$1 x=$2 y=$3 colour=$4 pixel
  for _ in $(seq 300); do
    pixel=$(pixel_at "$x" "$y")
    if { [ "$mode" = is ] && [ "$pixel" = "$colour" ]; } ||
      { [ "$mode" = not ] && [ -n "$pixel" ] && [ "$pixel" != "$colour" ]; }; then
      return 0
    fi
    sleep 0.05
  done
  echo "gave up waiting for ($x, $y) $mode $colour" >&2
  return 1
}

eventually() {  # eventually COMMAND...: true once COMMAND is, false after about 15 seconds
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

resize_to() {  # resize_to WIDTH HEIGHT: resizes the window and waits until X reports the size
  [ -n "$window" ] || return 0
  xdotool windowsize "$window" "$1" "$2"
  eventually test_size "$1x$2" || echo "the window did not become $1 x $2" >&2
}
test_size() { [ "$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')" = "$1" ]; }

background=248,252,249
white=255,255,255
# Between the two option columns lies background on a question, the white board on the
# medicine list; under the toast's text lies its white background while it shows.
on_question() { wait_for is 720 499 "$background"; }
on_study() { wait_for is 720 499 "$white"; }
# The menu shows background there too: after Escape on a medicine list, it is the menu.
on_menu() { wait_for is 720 499 "$background"; }
answer() {  # answers the focused option and waits out its toast
  press space
  wait_for is 720 890 "$white"
  wait_for not 720 890 "$white"
}

records() {  # records FILE: the number of session records in a session file
  if [ -f "$1" ]; then grep -c '^vantel_55_medication_prospective,' "$1" || true; else echo 0; fi
}

finish_checks() {  # finish_checks NAME
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

#!/usr/bin/env bash
# Runs the piece as a person would: on a screen of its own (Xvfb), in a working folder,
# with keys and mouse driven by xdotool once its window is on the screen; then types
# Escape and waits for it to end.
#
# usage: run_piece.sh PROGRAM WORKDIR WIDTHxHEIGHT [xdotool command words...]
# Leaves in WORKDIR: output (the program's stdout and stderr), status (its exit status,
# or "timeout"), peak_kb (its peak resident memory just before Escape, when it still ran).
# When it ends, neither the program nor Xvfb still runs.
set -u
program=$1 workdir=$2 screen=$3
shift 3

# -displayfd picks a free display number itself, so parallel runs never collide.
# -noreset: by default an X server resets when its last client disconnects and refuses
# connections while it does, so an xdotool that ends just as the program connects would
# keep the program from opening its display.
: > "$workdir/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3> "$workdir/display" >/dev/null 2>&1 &
xvfb=$!
pid=""
stopAll() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap stopAll EXIT
for _ in $(seq 200); do
  [ -s "$workdir/display" ] && break
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$workdir/display")"

(cd "$workdir" && exec "$program" > output 2>&1) &
pid=$!

# Keys and clicks reach only a window that is there: wait (up to 60 s) for the piece's
# window to be mapped, or for the piece to end, before typing anything. Keys typed from
# then on are queued until the piece's first frame.
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool search --onlyvisible --name '^VESKA$' >/dev/null 2>&1 && break
  sleep 0.1
done

if [ $# -gt 0 ] && kill -0 "$pid" 2>/dev/null; then
  timeout 120 xdotool "$@"
fi
if kill -0 "$pid" 2>/dev/null; then
  awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" > "$workdir/peak_kb" 2>/dev/null
  xdotool key Escape
fi

for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo timeout > "$workdir/status"
else
  wait "$pid"
  echo $? > "$workdir/status"
  pid=""
fi

#!/usr/bin/env bash
# Runs a program as a person would: on a screen of its own (Xvfb), in a working folder,
# with keys and mouse driven by xdotool; then types Escape and waits for it to end.
#
# usage: run_piece.sh PROGRAM WORKDIR WIDTHxHEIGHT [xdotool command words...]
# Leaves in WORKDIR: output (the program's stdout and stderr), status (its exit status,
# or "timeout"), peak_kb (its peak resident memory just before Escape, when it still ran).
set -u
program=$1 workdir=$2 screen=$3
shift 3

# -displayfd picks a free display number itself, so parallel runs never collide.
: > "$workdir/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3> "$workdir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 200); do
  [ -s "$workdir/display" ] && break
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$workdir/display")"

(cd "$workdir" && exec "$program" > output 2>&1) &
pid=$!

if [ $# -gt 0 ]; then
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
  kill "$pid"
  echo timeout > "$workdir/status"
else
  wait "$pid"
  echo $? > "$workdir/status"
fi

#!/usr/bin/env bash
# Usage: window_class.sh PROGRAM
#
# Starts PROGRAM on a private virtual X display, with a home and settings of its own, and prints
# the WM_CLASS of every window it shows once its first window is up, one xprop line each, e.g.
#     WM_CLASS(STRING) = "scrivelander", "Scrivelander"
# Exits 77 when the display cannot be had.
set -euo pipefail
program=$1
work=$(mktemp -d /tmp/scrivelander-wmclass-XXXXXX)
server=
app=
# Ends the program and the server and keeps the script's own exit status.
finish() {
  local status=$?
  for p in $app $server; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "the virtual X server did not start"; exit 77; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"

mkdir -p "$work/config" "$work/run"
chmod 700 "$work/run"
env -u WAYLAND_DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
app=$!
windows=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app") || {
  echo "the program showed no window"
  exit 1
}
for w in $windows; do
  xprop -id "$w" WM_CLASS
done

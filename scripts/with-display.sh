#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the openbox window manager, then ends both.
set -euo pipefail
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display < "$fifo"
rm -f "$fifo"
export DISPLAY=":$display"
# No session bus here: GTK keeps its settings in memory instead of warning at every change.
export GSETTINGS_BACKEND=memory
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$xvfb" 2>/dev/null || true' EXIT
sleep 0.5
"$@"

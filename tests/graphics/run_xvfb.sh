#!/usr/bin/env bash
# Runs a command under its own X server (Xvfb) with a fixed 24-bit screen, for
# tests that open real windows. The server picks a free display number itself
# (-displayfd), so tests running in parallel never race for one; it is not
# reset when its last client leaves, so a test may close one window and open
# the next at once. Usage: run_xvfb.sh COMMAND [ARGUMENTS...]
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
if ! read -r -t 30 display <"$fifo"; then
  echo "run_xvfb.sh: the X server did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
